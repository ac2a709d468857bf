#pragma once
// The CD-antigen database: a table of cell types, a table of CD markers (cluster-of-
// differentiation antigens) with their synonyms, the expression level of each marker on each
// cell type, and a second link list (Pedigree). It lives in one file, CDDB.dat, in the
// CD-antigen folder; the running program only reads it (the panel editor offers CD names from
// it), the writer serves the tool that builds the shipped file.
//
// File form (little-endian): Int32 version 1; the cell table; the CD table; the cell-to-CD links;
// the pedigree links. A table: Int32 version 1, Int32 row count, the rows. A row: Int32 version
// (4 when written), Int32 ID, Int32 PosX and PosY (from version 2), Int32 picture flag, Int64 PNG
// length and the PNG bytes (from version 3, when flagged; older rows carry a bare PNG), Int32 item
// count, the items as Windows-1252 strings with an Int32 byte count. A link list: Int32 version
// (2 when written; 1 holds the older level coding), Int32 count, 12-byte links (ID1, Level, ID2).
//
// The reader checks every count and the picture length against the bytes left before it
// allocates, and a file that ends early raises "Stream Read Error"; a failed load leaves the
// database as it was. Main thread only.
#include <QIODevice>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace lumora::spectra {

// Expression level codes: 1 "-", 2 "+", 3 "++", 4 "+++", 5 "-/+", 6 "-/++", 7 "-/+++", 8 "+/-",
// 9 "++/-", 10 "+++/-"; every other code (0: nothing recorded) "?".
QString LevelText(int level);

struct TIDLink {
    int32_t ID1 = 0; // a row of the cell table
    int32_t Level = 0;
    int32_t ID2 = 0; // a row of the CD table
    bool operator==(const TIDLink&) const = default;
};
using TIDLinkVector = std::vector<TIDLink>;

class TIDLinkList {
public:
    // Replaces the level of the link with this ID1 and ID2, or appends a new link.
    void AddLink(int32_t id1, int32_t id2, int32_t level);
    void AddLink(const TIDLink& link) { AddLink(link.ID1, link.ID2, link.Level); }
    TIDLinkVector GetID1(int32_t id1) const;
    TIDLinkVector GetID2(int32_t id2) const;
    // Level of the first link with this pair; 0 when there is none.
    int32_t GetLevel(int32_t id1, int32_t id2) const;
    void DeleteID1(int32_t id1);
    void DeleteID2(int32_t id2);
    void Delete(int32_t id1, int32_t id2);

    void SaveToStream(QIODevice& st) const;
    // Clears the list first; version-1 levels are converted (negative -> 1, n > 0 -> n + 1).
    void LoadFromStream(QIODevice& st);

    int Count() const { return int(links_.size()); }
    const TIDLink& operator[](int i) const { return links_[size_t(i)]; }
    TIDLinkVector& Links() { return links_; }
    const TIDLinkVector& Links() const { return links_; }
    void Clear() { links_.clear(); }

private:
    TIDLinkVector links_;
};

// One row of a table: a list of items, item 0 being the row's main name. A CD row holds the
// molecule (CD number), the NCBI name, the NCBI other names, the workshop and the year; a cell
// row its name and perhaps a second name.
class TRow {
public:
    explicit TRow(int32_t anID = 0) : ID(anID) {}

    int32_t ID = 0;   // unique within its table
    QImage Image;     // null when the row has no picture
    int32_t PosX = 0; // stored with the row, used by nothing
    int32_t PosY = 0;

    int Add(const QString& str); // appends an item, returns its index
    void Clear() { items_.clear(); }
    void Delete(int i); // raises "List index out of bounds (i)" outside the items

    int Count() const { return int(items_.size()); }
    // Appends empty items or removes items from the end.
    void SetCount(int count);
    // Item i, or the empty text outside the items.
    QString GetItems(int i) const;
    QString GetCompactedItems(int i) const;
    // Value is trimmed; the row is padded with empty items up to i when needed, then loses the
    // empty items at its end. A negative i changes nothing.
    void SetItems(int i, const QString& value);
    QString NickName() const { return GetItems(0); }
    void SetNickName(const QString& value) { SetItems(0, value); }
    // Item 1 when the row has at least two items, else item 0.
    QString LastName() const { return GetItems(Count() >= 2 ? 1 : 0); }
    // The items joined by commas (items with a comma or a double quote are quoted).
    QString CommaText() const;
    // Splits at commas only; a quoted item runs to its closing quote.
    void SetCommaText(QStringView text);
    const QStringList& Items() const { return items_; }

    // The smaller of the item count and 3: the names the searches look at.
    int NameCount() const { return std::min(Count(), 3); }
    // Item 0 when one of the first NameCount items contains str (case ignored); else empty.
    QString Find(const QString& str) const;

    void SaveToStream(QIODevice& st) const;
    void LoadFromStream(QIODevice& st);

private:
    void TrimTrailingEmpty();
    QStringList items_;
};

class TCDTable {
public:
    int Count() const { return int(rows_.size()); }

    // A row made from the comma text S with the next free ID, appended; its index. Nothing (-1)
    // for an empty S, or with unique when a row of the same name (item 0, ASCII case ignored)
    // exists.
    int Add(const QString& s, bool unique);
    void Delete(int i); // an index outside the table changes nothing
    void InsertEmptyRow(int ind);
    void Move(int fromIndex, int toIndex);
    void Clear() { rows_.clear(); }

    int IndexOf(const TRow* row) const;
    int IndexOf(const QString& s) const; // by item 0, ASCII case ignored
    int IndexOfID(int32_t id) const;
    int32_t IDOf(const QString& s) const; // -1 when none
    // The smallest ID from 1 upward that no row has.
    int32_t NextFreeID() const;

    // Raises "Argument out of range" outside the table.
    TRow& GetRows(int i) const;
    TRow* GetRowByID(int32_t id) const; // null when absent
    QString GetNames(int i) const;
    void SetNames(int i, const QString& value) { SetItems(i, 0, value); }
    QString GetNameByID(int32_t id) const;
    void SetNameByID(int32_t id, const QString& value);
    QString GetItems(int i, int j) const;
    // Appends empty rows (ID 0) up to row i when needed, sets the item, then removes rows left
    // without items and the empty items at every row's end.
    void SetItems(int i, int j, const QString& value);
    int MaxColCount() const;

    // Item 0 of every row (in order) one of whose names contains str; at most maxCount names
    // when maxCount > 0.
    QStringList Find(const QString& str, int maxCount) const;
    // The row named s, else the first row one of whose items 1 and 2 contains s (ASCII case
    // ignored); -1 when none.
    int AliasOf(const QString& s) const;
    // The row one of whose names shares the longest run of characters (at least 3) with str;
    // -1 when none does.
    int GetClosestInd(const QString& str) const;
    // The text of str closest to any name by Jaro-Winkler distance; distance starts at 1.
    QString FindClosest(const QStringList& str, double& distance) const;
    // The longest part of a name (names split at ";" and ",") whose compact form the compact
    // form of str contains; empty when none.
    QString FindContainsCompacted(const QString& str) const;
    QString FindContainsCompacted(const QStringList& str) const;
    // The text in the first parenthesis of row i's name ("Tumor necrosis factor (TNF)" ->
    // "TNF"), else the name.
    QString GerInitials(int i) const;

    void SaveToStream(QIODevice& st) const;
    void LoadFromStream(QIODevice& st);

private:
    void TidyRows();
    std::vector<std::unique_ptr<TRow>> rows_;
};

class TCellCDdb {
public:
    TCDTable Cells;
    TCDTable CDs;
    TIDLinkList CellCD;   // cell ID1 -> CD ID2 with a level
    TIDLinkList Pedigree; // kept, loaded and saved; read by nothing
    bool Modified = false;

    // Raises lumora::Error when the file cannot be opened or is damaged; the database is then
    // unchanged.
    void LoadFromFile(const QString& fname);
    // Written whole: a temporary file in the same folder renamed over the target.
    void SaveToFile(const QString& fname) const;
    void LoadFromStream(QIODevice& st);
    void SaveToStream(QIODevice& st) const;

    QStringList FindCD(const QString& str, int maxCount) const { return CDs.Find(str, maxCount); }
    // Removes the row's links, then the row itself when it belongs to the table.
    void DeleteCell(TRow* cell);
    void DeleteCD(TRow* cd);
    // Orders the links by the position of their cell row, then of their CD row (an ID without a
    // row counts as -1).
    void SortLinks();

    // --- import from the three CSV files, exports, tests (cd_antigen_import.cpp) ---
    using MessageSink = std::function<void(const QString&)>;
    static const char* const kAlternateNamesFile; // "CD groups alternate names_update_QV.csv"
    static const char* const kMarkersFile;        // "CD groups indiv_markers.csv"
    static const char* const kIntracellularFile;  // "CD groups IC_antigens.csv"
    // Rebuilds the database from the three files in folder. False, with nothing changed, when
    // a file is missing (silently) or the two marker matrices differ in their column count
    // ("Get Lost, pls"). Cells and markers that cannot be found are reported through
    // showMessage and skipped. Read errors of the files are raised, with nothing changed.
    bool ImportFromFolder(const QString& folder, const MessageSink& showMessage);
    // Links from a marker matrix: the first line names a cell type in every even column, the
    // lines below name markers in those columns and their levels ("0" to "3") beside them.
    void ImportLinks(const TCDTable& m, const MessageSink& showMessage);
    // "CD Antigen" and the cell names, then one line per CD with the level codes of its links.
    void ExportMatrix(const QString& filename) const;
    // The headings, then items 0 to 4 of every CD, quoted, with "," turned into "/".
    void ExportCdSynonyms(const QString& filename) const;
    // Cell ID -> level code (as text) for every link of the marker; nothing for no marker.
    // Raises "Duplicates not allowed" for a second link to the same cell.
    std::optional<std::map<int32_t, QString>> GetMarkerCellsID(const TRow* marker) const;
    // One row per cell, one column per CD ID: the level of that cell for that CD (0: no link).
    std::vector<std::vector<int32_t>> BuildTable(const std::vector<int32_t>& ids) const;
    // The cells whose levels for the CDs fit the requested levels.
    std::vector<TRow*> Test(const std::vector<int32_t>& ids, const std::vector<int32_t>& levels,
                            bool strictmode) const;
    std::vector<TRow*> Test(const std::vector<std::vector<int32_t>>& fasttrack,
                            const std::vector<int32_t>& levels, bool strictmode) const;
};

// Reads a CSV file line by line into the table (one row per non-empty line, its fields as the
// items), replacing what the table held. Raises lumora::Error when the file cannot be read.
void ReadCsvTable(const QString& fileName, TCDTable& table);

} // namespace lumora::spectra
