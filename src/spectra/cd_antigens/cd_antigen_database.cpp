/*
 * Implements the CD-antigen database: rows of text items with an ID and an optional picture,
 * tables that own their rows, and link lists that join a cell-row ID to a CD-row ID with a level.
 * Links refer to rows by ID, not by position, so rows can be moved or inserted without touching
 * the links, and deleting a row removes its links first. TCellCDdb saves its four parts in a fixed
 * order and reads them back in that same order into a fresh instance, swapping them in only once
 * all four have loaded. The name searches look only at the first three items of a row.
 */
#include "spectra/cd_antigens/cd_antigen_database.h"

#include "common/ansi_codepage.h"
#include "common/ascii_text.h"
#include "common/common_helpers.h"
#include "common/delimited_text.h"
#include "common/error.h"
#include "common/image/png_stream.h"
#include "common/stream_tools.h"
#include "common/text_helpers.h"
#include "common/whole_file_writer.h"

#include <QFile>
#include <QRegularExpression>
#include <QtEndian>
#include <algorithm>
#include <limits>
#include <unordered_set>

namespace lumora::spectra {

namespace {

// Every count is checked against the bytes left (common/stream_tools), and every value must
// arrive whole.
using common::ReadCount;
using common::ReadExactly;
using common::ReadInt64;
using common::WriteInt64;

int32_t ReadInt(QIODevice& st) {
    return common::ReadWholeInt32(st);
}

QString ReadItem(QIODevice& st) {
    // A zero or negative count yields the empty text and reads no further bytes, so an empty item
    // is stored as its Int32 count alone.
    const int32_t count = ReadInt(st);
    if (count <= 0)
        return {};
    // ReadExactly raises when fewer bytes arrive than the count promises; the bytes are then
    // decoded as Windows-1252.
    return common::FromAnsi(ReadExactly(st, count));
}

QImage DecodePicture(const QByteArray& png) {
    // A null image means the bytes did not decode; the raised error aborts the whole load, which
    // TCellCDdb::LoadFromStream turns into no change at all.
    QImage image = QImage::fromData(png);
    if (image.isNull())
        throw lumora::Error("Bitmap loading failed.");
    return image;
}

const TRow* FirstRowNamed(const std::vector<std::unique_ptr<TRow>>& rows, const QString& name) {
    // Compares item 0 only; Add uses this to reject a duplicate name when unique is set.
    for (const auto& row : rows)
        if (common::AsciiSameText(row->GetItems(0), name))
            return row.get();
    return nullptr;
}

[[noreturn]] void RaiseArgumentOutOfRange() {
    throw lumora::Error("Argument out of range");
}

[[noreturn]] void RaiseListIndex(int i) {
    throw lumora::Error(QStringLiteral("List index out of bounds (%1)").arg(i));
}

} // namespace

QString LevelText(int level) {
    static const char* const texts[] = {"-",    "+",     "++",  "+++",  "-/+",
                                        "-/++", "-/+++", "+/-", "++/-", "+++/-"};
    // Level 1 maps to texts[0] "-" and level 4 to texts[3] "+++"; 0, 11 or a negative code gives
    // "?".
    if (level >= 1 && level <= 10)
        return QString::fromLatin1(texts[level - 1]);
    return QStringLiteral("?");
}

// ---------------------------------------------------------------- TIDLinkList

void TIDLinkList::AddLink(int32_t id1, int32_t id2, int32_t level) {
    // Only the first link with the pair is updated; a list read from a stream is not
    // de-duplicated, so a later duplicate keeps its own level.
    for (TIDLink& link : links_) {
        if (link.ID1 == id1 && link.ID2 == id2) {
            link.Level = level;
            return;
        }
    }
    // Brace order follows the struct fields (ID1, Level, ID2), not this method's argument order.
    links_.push_back({id1, level, id2});
}

TIDLinkVector TIDLinkList::GetID1(int32_t id1) const {
    TIDLinkVector out;
    // Returns copies in list order, so changing them does not change the list.
    for (const TIDLink& link : links_)
        if (link.ID1 == id1)
            out.push_back(link);
    return out;
}

TIDLinkVector TIDLinkList::GetID2(int32_t id2) const {
    TIDLinkVector out;
    for (const TIDLink& link : links_)
        if (link.ID2 == id2)
            out.push_back(link);
    return out;
}

int32_t TIDLinkList::GetLevel(int32_t id1, int32_t id2) const {
    for (const TIDLink& link : links_)
        if (link.ID1 == id1 && link.ID2 == id2)
            return link.Level;
    return 0;
}

void TIDLinkList::DeleteID1(int32_t id1) {
    // Removes every link with this ID1, duplicates included.
    std::erase_if(links_, [id1](const TIDLink& l) { return l.ID1 == id1; });
}

void TIDLinkList::DeleteID2(int32_t id2) {
    std::erase_if(links_, [id2](const TIDLink& l) { return l.ID2 == id2; });
}

void TIDLinkList::Delete(int32_t id1, int32_t id2) {
    std::erase_if(links_, [id1, id2](const TIDLink& l) { return l.ID1 == id1 && l.ID2 == id2; });
}

void TIDLinkList::SaveToStream(QIODevice& st) const {
    // Always version 2, so a version-1 list read in is written back in the new level coding and is
    // not converted again on the next load.
    common::WriteInt32(st, 2);
    common::WriteInt32(st, int32_t(links_.size()));
    for (const TIDLink& link : links_) {
        common::WriteInt32(st, link.ID1);
        common::WriteInt32(st, link.Level);
        common::WriteInt32(st, link.ID2);
    }
}

void TIDLinkList::LoadFromStream(QIODevice& st) {
    links_.clear();
    const int32_t version = ReadInt(st);
    // The count is checked against the bytes left at 12 bytes per link before the reserve.
    const int32_t count = ReadCount(st, 12);
    links_.reserve(size_t(count));
    for (int32_t k = 0; k < count; ++k) {
        TIDLink link;
        link.ID1 = ReadInt(st);
        link.Level = ReadInt(st);
        // The fields arrive in the same order SaveToStream writes them.
        link.ID2 = ReadInt(st);
        // The older coding: negative meant absent, levels counted from 0. The highest level
        // stays the highest rather than overflowing.
        if (version == 1)
            link.Level = link.Level < 0                                      ? 1
                         : link.Level == std::numeric_limits<int32_t>::max() ? link.Level
                         : link.Level > 0                                    ? link.Level + 1
                                                                             : 0;
        // In version 1, for example, an old 2 becomes 3, an old -5 becomes 1 and an old 0 stays 0.
        links_.push_back(link);
    }
}

// ---------------------------------------------------------------- TRow

int TRow::Add(const QString& str) {
    items_.append(str);
    return int(items_.size()) - 1;
}

void TRow::Delete(int i) {
    // Unlike GetItems, an index outside the items raises instead of being ignored.
    if (i < 0 || i >= Count())
        RaiseListIndex(i);
    items_.removeAt(i);
}

void TRow::SetCount(int count) {
    // A negative count is clamped, so it clears the row.
    count = std::max(count, 0);
    while (Count() < count)
        items_.append(QString());
    while (Count() > count)
        items_.removeLast();
}

QString TRow::GetItems(int i) const {
    // Returning the empty text out of range lets the searches probe items 1 and 2 of short rows.
    return (i >= 0 && i < Count()) ? items_[i] : QString();
}

QString TRow::GetCompactedItems(int i) const {
    return common::CompactString(GetItems(i));
}

void TRow::SetItems(int i, const QString& value) {
    if (i < 0)
        return;
    const QString trimmed = common::TrimControl(value);
    if (i >= Count())
        SetCount(i + 1);
    items_[i] = trimmed;
    // For ["CD4"], SetItems(3, "x") gives ["CD4", "", "", "x"]; SetItems(3, "") pads the same way
    // and is then trimmed back to ["CD4"].
    TrimTrailingEmpty();
}

void TRow::TrimTrailingEmpty() {
    while (!items_.isEmpty() && items_.last().isEmpty())
        items_.removeLast();
}

QString TRow::CommaText() const {
    return common::ToDelimitedText(items_, u',', u'"', true);
}

void TRow::SetCommaText(QStringView text) {
    items_ = common::FromDelimitedText(text, u',', u'"', true);
}

QString TRow::Find(const QString& str) const {
    // Without this check an empty str would be contained in every name and match every row.
    if (str.isEmpty())
        return {};
    // For a CD row the first three items are the molecule, the NCBI name and the other names;
    // workshop and year are not searched.
    for (int j = 0; j < NameCount(); ++j)
        if (items_[j].contains(str, Qt::CaseInsensitive))
            return items_[0];
    return {};
}

void TRow::SaveToStream(QIODevice& st) const {
    // Version 4 is always written, so a reload always finds PosX, PosY and a length before the
    // PNG.
    common::WriteInt32(st, 4);
    common::WriteInt32(st, ID);
    common::WriteInt32(st, PosX);
    common::WriteInt32(st, PosY);
    if (Image.isNull()) {
        common::WriteInt32(st, 0);
    } else {
        // The picture is encoded again as PNG on each save; the Int64 length lets the reader check
        // it against the bytes left.
        const QByteArray png = common::EncodePng(Image);
        common::WriteInt32(st, 1);
        WriteInt64(st, png.size());
        if (st.write(png) != png.size())
            throw lumora::Error("Stream write error");
    }
    common::WriteInt32(st, int32_t(items_.size()));
    for (const QString& item : items_)
        common::WriteAnsiString(st, common::ToAnsi(item));
}

void TRow::LoadFromStream(QIODevice& st) {
    // The version decides which fields follow: version 1 has no PosX or PosY, and versions 1 and 2
    // carry a PNG without a length.
    const int32_t version = ReadInt(st);
    ID = ReadInt(st);
    // A version-1 row keeps the PosX and PosY it already had; a fresh row from
    // TCDTable::LoadFromStream has 0.
    if (version >= 2) {
        PosX = ReadInt(st);
        PosY = ReadInt(st);
    }
    // Cleared first, so a row without a picture flag drops any picture it held before.
    Image = QImage();
    if (ReadInt(st) > 0) {
        if (version >= 3) {
            Image = DecodePicture(ReadExactly(st, ReadInt64(st)));
        } else {
            Image = DecodePicture(common::ReadBarePng(st)); // older rows: no length
        }
    }
    items_.clear();
    // Each item needs at least its four-byte count, which bounds the item count.
    const int32_t count = ReadCount(st, 4);
    for (int32_t k = 0; k < count; ++k)
        items_.append(ReadItem(st));
}

// ---------------------------------------------------------------- TCDTable

int32_t TCDTable::NextFreeID() const {
    // IDs {1, 2, 4} give 3 and an empty table gives 1, so freed IDs are reused.
    std::unordered_set<int32_t> used;
    for (const auto& row : rows_)
        used.insert(row->ID);
    int32_t id = 1;
    while (used.count(id))
        ++id;
    return id;
}

int TCDTable::Add(const QString& s, bool unique) {
    if (s.isEmpty())
        return -1;
    auto row = std::make_unique<TRow>();
    row->SetCommaText(s);
    if (unique && FirstRowNamed(rows_, row->GetItems(0)))
        return -1;
    row->ID = NextFreeID();
    rows_.push_back(std::move(row));
    return Count() - 1;
}

void TCDTable::Delete(int i) {
    // Silently ignoring -1 lets DeleteCell pass IndexOf's result for a row that is not in the
    // table.
    if (i >= 0 && i < Count())
        rows_.erase(rows_.begin() + i);
}

void TCDTable::InsertEmptyRow(int ind) {
    // ind == Count() is allowed and appends the row.
    if (ind < 0 || ind > Count())
        RaiseListIndex(ind);
    const int32_t id = NextFreeID();
    rows_.insert(rows_.begin() + ind, std::make_unique<TRow>(id));
}

void TCDTable::Move(int fromIndex, int toIndex) {
    if (fromIndex < 0 || fromIndex >= Count())
        RaiseListIndex(fromIndex);
    if (toIndex < 0 || toIndex >= Count())
        RaiseListIndex(toIndex);
    // toIndex is a position in the final order: moving 0 to 2 in [A, B, C] gives [B, C, A].
    auto row = std::move(rows_[size_t(fromIndex)]);
    rows_.erase(rows_.begin() + fromIndex);
    rows_.insert(rows_.begin() + toIndex, std::move(row));
}

int TCDTable::IndexOf(const TRow* row) const {
    for (int i = 0; i < Count(); ++i)
        if (rows_[size_t(i)].get() == row)
            return i;
    return -1;
}

int TCDTable::IndexOf(const QString& s) const {
    // The first match wins; Add without unique can create rows with the same name.
    for (int i = 0; i < Count(); ++i)
        if (common::AsciiSameText(rows_[size_t(i)]->GetItems(0), s))
            return i;
    return -1;
}

int TCDTable::IndexOfID(int32_t id) const {
    for (int i = 0; i < Count(); ++i)
        if (rows_[size_t(i)]->ID == id)
            return i;
    return -1;
}

int32_t TCDTable::IDOf(const QString& s) const {
    const int i = IndexOf(s);
    return i < 0 ? -1 : rows_[size_t(i)]->ID;
}

// Returns a mutable row from a const method, because the table owns its rows through pointers.
TRow& TCDTable::GetRows(int i) const {
    if (i < 0 || i >= Count())
        RaiseArgumentOutOfRange();
    return *rows_[size_t(i)];
}

TRow* TCDTable::GetRowByID(int32_t id) const {
    const int i = IndexOfID(id);
    return i < 0 ? nullptr : rows_[size_t(i)].get();
}

QString TCDTable::GetNames(int i) const {
    return GetRows(i).GetItems(0);
}

QString TCDTable::GetNameByID(int32_t id) const {
    const TRow* row = GetRowByID(id);
    return row ? row->GetItems(0) : QString();
}

void TCDTable::SetNameByID(int32_t id, const QString& value) {
    if (TRow* row = GetRowByID(id))
        row->SetItems(0, value);
}

QString TCDTable::GetItems(int i, int j) const {
    return GetRows(i).GetItems(j);
}

void TCDTable::SetItems(int i, int j, const QString& value) {
    if (i < 0)
        RaiseArgumentOutOfRange();
    // Padding rows get ID 0, not NextFreeID. With 2 rows, SetItems(4, 0, "x") adds rows 2 to 4;
    // TidyRows then drops the empty rows 2 and 3, leaving "x" at index 2 with ID 0.
    while (Count() <= i)
        rows_.push_back(std::make_unique<TRow>(0));
    rows_[size_t(i)]->SetItems(j, value);
    TidyRows();
}

void TCDTable::TidyRows() {
    // The loop runs backwards so that erasing a row does not skip the one after it.
    for (int i = Count() - 1; i >= 0; --i) {
        TRow& row = *rows_[size_t(i)];
        if (row.Count() == 0) {
            rows_.erase(rows_.begin() + i);
        } else {
            while (row.Count() > 0 && row.GetItems(row.Count() - 1).isEmpty())
                row.SetCount(row.Count() - 1);
        }
    }
}

int TCDTable::MaxColCount() const {
    int most = 0;
    for (const auto& row : rows_)
        most = std::max(most, row->Count());
    return most;
}

QStringList TCDTable::Find(const QString& str, int maxCount) const {
    QStringList found;
    for (const auto& row : rows_) {
        // maxCount 0 or less means no limit.
        if (maxCount > 0 && found.size() >= maxCount)
            break;
        const QString name = row->Find(str);
        if (!name.isEmpty())
            found.append(name);
    }
    return found;
}

int TCDTable::AliasOf(const QString& s) const {
    const int direct = IndexOf(s);
    if (direct >= 0)
        return direct;
    const QString wanted = common::AsciiUpperCase(s);
    if (wanted.isEmpty())
        return -1;
    // Only items 1 and 2 are searched; when no row has a second item the loop does not run.
    const int lastItem = std::min(MaxColCount() - 1, 2);
    for (int i = 0; i < Count(); ++i)
        for (int j = 1; j <= lastItem; ++j)
            if (common::AsciiUpperCase(rows_[size_t(i)]->GetItems(j)).contains(wanted))
                return i;
    return -1;
}

int TCDTable::GetClosestInd(const QString& str) const {
    const int items = std::min(MaxColCount(), 3);
    int best = -1;
    // Needs a strictly greater score, so on a tie the earlier row and item keep their place.
    int bestScore = 2; // at least three characters in common
    for (int i = 0; i < Count(); ++i) {
        for (int j = 0; j < items; ++j) {
            const QString item = rows_[size_t(i)]->GetItems(j);
            if (item.isEmpty())
                continue;
            // "CD45RA" against "CD45" scores 4, which beats the starting 2.
            const int score = common::LongestCommonSubstring(str, item);
            if (score > bestScore) {
                bestScore = score;
                best = i;
            }
        }
    }
    return best;
}

QString TCDTable::FindClosest(const QStringList& str, double& distance) const {
    distance = 1;
    QString result;
    const uint16_t options = common::StringDistanceOptions(true, true);
    for (const QString& s : str) {
        for (const auto& row : rows_) {
            for (int j = 0; j < row->NameCount(); ++j) {
                const double d = common::JaroWinklerDistance(s, row->GetItems(j), options, 0.1);
                // A result needs a distance below 1; otherwise the result is empty and distance
                // stays 1. The query text s is returned, not the row's name.
                if (d < distance) {
                    distance = d;
                    result = s;
                }
            }
        }
    }
    return result;
}

QString TCDTable::FindContainsCompacted(const QString& str) const {
    return FindContainsCompacted(QStringList{str});
}

QString TCDTable::FindContainsCompacted(const QStringList& str) const {
    QStringList queries;
    for (const QString& s : str)
        queries.append(common::CompactString(s));
    QString best;
    for (const auto& row : rows_) {
        for (int j = 0; j < row->NameCount(); ++j) {
            for (const QString& part : common::SplitTrimmed(row->GetItems(j))) {
                const QString compact = common::CompactString(part);
                if (compact.isEmpty())
                    continue;
                for (const QString& q : queries) {
                    // Longer parts win by their uncompacted length; an equal length keeps the
                    // earlier part. The break stops checking further queries for this part.
                    if (q.contains(compact, Qt::CaseInsensitive) && part.size() > best.size()) {
                        best = part;
                        break;
                    }
                }
            }
        }
    }
    return best;
}

QString TCDTable::GerInitials(int i) const {
    // The capture runs from "(" up to the next ")" or the end of the name, so "Name (TNF" also
    // gives "TNF"; "()" does not match, and the name is returned.
    static const QRegularExpression paren(QStringLiteral("\\(([^\\)]+)"));
    const QString name = GetRows(i).GetItems(0);
    const QRegularExpressionMatch m = paren.match(name);
    if (!m.hasMatch())
        return name;
    // captured(0) includes the "(", which mid(1) removes; the result is capped at 100 characters.
    return common::TrimControl(m.captured(0)).mid(1).left(100);
}

void TCDTable::SaveToStream(QIODevice& st) const {
    common::WriteInt32(st, 1);
    common::WriteInt32(st, Count());
    for (const auto& row : rows_)
        row->SaveToStream(st);
}

void TCDTable::LoadFromStream(QIODevice& st) {
    rows_.clear();
    ReadInt(st);                             // version, not used
    const int32_t count = ReadCount(st, 16); // the smallest row: version, ID, flag, item count
    rows_.reserve(size_t(count));
    for (int32_t k = 0; k < count; ++k) {
        auto row = std::make_unique<TRow>();
        row->LoadFromStream(st);
        rows_.push_back(std::move(row));
    }
}

// ---------------------------------------------------------------- TCellCDdb

void TCellCDdb::LoadFromStream(QIODevice& st) {
    // Read into a fresh database first, so that a damaged file changes nothing.
    TCellCDdb loaded;
    ReadInt(st); // version, not used
    // The parts must be read in the order SaveToStream writes them, since nothing in the stream
    // marks where one ends.
    loaded.Cells.LoadFromStream(st);
    loaded.CDs.LoadFromStream(st);
    loaded.CellCD.LoadFromStream(st);
    loaded.Pedigree.LoadFromStream(st);
    // Swapping only after all four loads succeed leaves the database untouched on any error; the
    // old contents leave with loaded. Modified is not changed.
    std::swap(Cells, loaded.Cells);
    std::swap(CDs, loaded.CDs);
    std::swap(CellCD, loaded.CellCD);
    std::swap(Pedigree, loaded.Pedigree);
}

void TCellCDdb::SaveToStream(QIODevice& st) const {
    common::WriteInt32(st, 1);
    Cells.SaveToStream(st);
    CDs.SaveToStream(st);
    CellCD.SaveToStream(st);
    Pedigree.SaveToStream(st);
}

void TCellCDdb::LoadFromFile(const QString& fname) {
    QFile file(fname);
    if (!file.open(QIODevice::ReadOnly))
        throw lumora::Error(
            QStringLiteral("Cannot open file \"%1\". %2").arg(fname, file.errorString()));
    LoadFromStream(file);
}

void TCellCDdb::SaveToFile(const QString& fname) const {
    common::WholeFileWriter file(fname);
    file.Open();
    SaveToStream(file.Device());
    file.Commit();
}

void TCellCDdb::DeleteCell(TRow* cell) {
    if (!cell)
        return;
    // The links go first, while cell->ID can still be read; after the next line the row is
    // destroyed and the pointer must not be used.
    CellCD.DeleteID1(cell->ID);
    // A row that is not in Cells still has the links with its ID removed.
    Cells.Delete(Cells.IndexOf(cell));
}

void TCellCDdb::DeleteCD(TRow* cd) {
    if (!cd)
        return;
    CellCD.DeleteID2(cd->ID);
    CDs.Delete(CDs.IndexOf(cd));
}

void TCellCDdb::SortLinks() {
    auto& links = CellCD.Links();
    // The stable sort keeps the relative order of links with equal keys. An ID without a row
    // counts as -1 and sorts first, and each comparison scans the tables linearly.
    std::stable_sort(links.begin(), links.end(), [this](const TIDLink& a, const TIDLink& b) {
        const int ca = Cells.IndexOfID(a.ID1), cb = Cells.IndexOfID(b.ID1);
        if (ca != cb)
            return ca < cb;
        return CDs.IndexOfID(a.ID2) < CDs.IndexOfID(b.ID2);
    });
}

} // namespace lumora::spectra
