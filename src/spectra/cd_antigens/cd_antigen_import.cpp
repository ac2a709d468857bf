// Import of the CD-antigen database from its three CSV files, its two CSV exports and the
// level tests of cell types.
#include "spectra/cd_antigens/cd_antigen_database.h"

#include "common/ansi_codepage.h"
#include "common/error.h"
#include "common/whole_file_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lumora::spectra {

// Names that ImportFromFolder looks for in the chosen folder; if any one of them is absent, the
// import returns false without a message.
const char* const TCellCDdb::kAlternateNamesFile = "CD groups alternate names_update_QV.csv";
const char* const TCellCDdb::kMarkersFile = "CD groups indiv_markers.csv";
const char* const TCellCDdb::kIntracellularFile = "CD groups IC_antigens.csv";

namespace {

// CRLF line ends, Windows-1252 text, written whole.
void WriteLines(const QString& filename, const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += common::ToAnsi(line);
        bytes += "\r\n";
    }
    common::WriteWholeFile(filename, bytes);
}

// Texts 0 to 3 become levels 1 to 4. Anything else, an empty cell included, becomes 0, and the
// link is still stored with that level.
int32_t ImportedLevel(const QString& text) {
    if (text == u"0")
        return 1;
    if (text == u"1")
        return 2;
    if (text == u"2")
        return 3;
    if (text == u"3")
        return 4;
    return 0;
}

// Cell levels 0 and 1 meet only a wanted 1. Levels 2 to 4 meet themselves when strict, and any of
// 2 to 4 otherwise. Levels 5 to 10 meet anything when not strict; when strict, each meets 1 and
// one more, e.g. 6 or 9 meets 1 or 3. Other levels never fit.
bool Fits(int32_t wanted, int32_t cell, bool strict) {
    switch (cell) {
    case 0:
    case 1:
        return wanted == 1;
    case 2:
    case 3:
    case 4:
        return strict ? wanted == cell : (wanted >= 2 && wanted <= 4);
    case 5:
    case 8:
        return !strict || wanted == 1 || wanted == 2;
    case 6:
    case 9:
        return !strict || wanted == 1 || wanted == 3;
    case 7:
    case 10:
        return !strict || wanted == 1 || wanted == 4;
    default:
        return false;
    }
}

} // namespace

void ReadCsvTable(const QString& fileName, TCDTable& table) {
    const QStringList lines = common::ReadTextLines(fileName);
    table.Clear();
    for (const QString& line : lines)
        table.Add(line, false);
}

// Cells come from row 0 of the marker file, one per even column, as each cell takes a name column
// and a level column. CDs are the alternate-names rows without their heading, then every
// even-column name below the intracellular file's heading. Links are rebuilt from both marker
// tables afterwards.
bool TCellCDdb::ImportFromFolder(const QString& folder, const MessageSink& showMessage) {
    const QDir dir(folder.trimmed());
    const QString alternate = dir.filePath(QString::fromLatin1(kAlternateNamesFile));
    const QString markers = dir.filePath(QString::fromLatin1(kMarkersFile));
    const QString intracellular = dir.filePath(QString::fromLatin1(kIntracellularFile));
    if (!QFileInfo::exists(alternate) || !QFileInfo::exists(markers) ||
        !QFileInfo::exists(intracellular))
        return false;

    // Everything is read and checked before the tables change, so that a failed import leaves
    // the links pointing at the rows they were made for.
    TCDTable m1, cds, m2;
    ReadCsvTable(markers, m1);
    ReadCsvTable(alternate, cds);
    ReadCsvTable(intracellular, m2);
    // Both marker tables are walked in column pairs, so they must be equally wide; this returns
    // before anything is cleared.
    if (m1.MaxColCount() != m2.MaxColCount()) {
        showMessage(QStringLiteral("Get Lost, pls"));
        return false;
    }

    Cells.Clear();
    if (m1.Count() > 0)
        for (int p = 0; p < m1.MaxColCount() / 2; ++p)
            Cells.Add(m1.GetItems(0, 2 * p), true);
    cds.Delete(0); // the heading line
    // The old CD rows end up in the local table and are dropped with it.
    std::swap(CDs, cds);
    for (int r = 1; r < m2.Count(); ++r)
        for (int p = 0; p < m2.MaxColCount() / 2; ++p)
            CDs.Add(m2.GetItems(r, 2 * p), true);
    CellCD.Clear();
    Pedigree.Clear();
    // Links are looked up by name, so Cells and CDs must be complete first. Row 0 of the
    // intracellular file must name the same cells as the marker file.
    ImportLinks(m1, showMessage);
    ImportLinks(m2, showMessage);
    SortLinks();
    Modified = true;
    return true;
}

// A link is added for each nonempty marker below row 0, with the cell named in row 0 of its column
// and the level in the next column. An unknown cell is reported once per data row; unknown markers
// are collected, each once, and reported together.
void TCellCDdb::ImportLinks(const TCDTable& m, const MessageSink& showMessage) {
    QStringList missing;
    const int pairs = m.MaxColCount() / 2;
    for (int r = 1; r < m.Count(); ++r) {
        for (int p = 0; p < pairs; ++p) {
            const int a = 2 * p;
            const QString cellName = m.GetItems(0, a);
            const int32_t cellID = Cells.IDOf(cellName);
            if (cellID == -1) {
                showMessage(QStringLiteral("Cannot find cell ") + cellName);
                continue;
            }
            const QString marker = m.GetItems(r, a);
            if (marker.isEmpty())
                continue;
            const int32_t cdID = CDs.IDOf(marker);
            if (cdID == -1) {
                if (!missing.contains(marker))
                    missing.append(marker);
                continue;
            }
            CellCD.AddLink(cellID, cdID, ImportedLevel(m.GetItems(r, a + 1)));
        }
    }
    if (!missing.isEmpty()) {
        QString text = QStringLiteral("Cannnot find markers");
        for (const QString& name : missing)
            text += QStringLiteral("\r\n") + name;
        showMessage(text);
    }
}

void TCellCDdb::ExportMatrix(const QString& filename) const {
    QStringList lines;
    QString head = QStringLiteral("CD Antigen");
    for (int c = 0; c < Cells.Count(); ++c)
        head += u',' + Cells.GetRows(c).NickName();
    lines.append(head);
    // The first link of each pair decides, as a look-up by pair would.
    std::map<std::pair<int32_t, int32_t>, int32_t> levels;
    for (const TIDLink& link : CellCD.Links())
        levels.emplace(std::make_pair(link.ID1, link.ID2), link.Level);
    for (int i = 0; i < CDs.Count(); ++i) {
        const TRow& cd = CDs.GetRows(i);
        QString line = cd.NickName();
        for (int c = 0; c < Cells.Count(); ++c) {
            line += u',';
            const auto it = levels.find({Cells.GetRows(c).ID, cd.ID});
            if (it != levels.end())
                line += QString::number(it->second);
        }
        lines.append(line);
    }
    WriteLines(filename, lines);
}

// Writes five quoted fields per CD; a comma inside an item becomes a slash, so each line keeps
// five columns.
void TCellCDdb::ExportCdSynonyms(const QString& filename) const {
    QStringList lines{
        QStringLiteral("Molecule (CD Number),NCBI Name,NCBI Other Names,WORKSHOP,Year")};
    for (int i = 0; i < CDs.Count(); ++i) {
        const TRow& cd = CDs.GetRows(i);
        QStringList fields;
        for (int j = 0; j < 5; ++j) {
            QString item = cd.GetItems(j);
            item.replace(u',', u'/');
            fields.append(u'"' + item + u'"');
        }
        lines.append(fields.join(u','));
    }
    WriteLines(filename, lines);
}

// Maps each cell linked to the marker to its level as text. Null gives no map, and a marker
// without links gives an empty one. A cell linked twice throws.
std::optional<std::map<int32_t, QString>> TCellCDdb::GetMarkerCellsID(const TRow* marker) const {
    if (!marker)
        return std::nullopt;
    std::map<int32_t, QString> cells;
    for (const TIDLink& link : CellCD.Links()) {
        if (link.ID2 != marker->ID)
            continue;
        if (!cells.emplace(link.ID1, QString::number(link.Level)).second)
            throw lumora::Error("Duplicates not allowed");
    }
    return cells;
}

// Row j follows Cells order and column i follows ids, each entry holding GetLevel of that cell and
// CD.
std::vector<std::vector<int32_t>> TCellCDdb::BuildTable(const std::vector<int32_t>& ids) const {
    std::vector<std::vector<int32_t>> table(size_t(Cells.Count()),
                                            std::vector<int32_t>(ids.size(), 0));
    for (int j = 0; j < Cells.Count(); ++j)
        for (size_t i = 0; i < ids.size(); ++i)
            table[size_t(j)][i] = CellCD.GetLevel(Cells.GetRows(j).ID, ids[i]);
    return table;
}

std::vector<TRow*> TCellCDdb::Test(const std::vector<int32_t>& ids,
                                   const std::vector<int32_t>& levels, bool strictmode) const {
    return Test(BuildTable(ids), levels, strictmode);
}

// A cell passes when every wanted level fits its level in the same column. A row shorter than
// levels fails, empty levels pass every cell, and rows beyond Cells.Count() are ignored.
std::vector<TRow*> TCellCDdb::Test(const std::vector<std::vector<int32_t>>& fasttrack,
                                   const std::vector<int32_t>& levels, bool strictmode) const {
    std::vector<TRow*> result;
    const size_t rows = std::min(fasttrack.size(), size_t(Cells.Count()));
    for (size_t j = 0; j < rows; ++j) {
        bool fits = true;
        for (size_t k = 0; k < levels.size() && fits; ++k)
            fits = k < fasttrack[j].size() && Fits(levels[k], fasttrack[j][k], strictmode);
        if (fits)
            result.push_back(&Cells.GetRows(int(j)));
    }
    return result;
}

} // namespace lumora::spectra
