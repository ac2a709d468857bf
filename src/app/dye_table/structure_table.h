#pragma once
// The dye-structure table: the rows of DyeSmiles.csv (dye name, IUPAC name, molecular formula,
// SMILES) held in memory, looked up by dye name. A library that is loaded gets the structures
// its dyes lack from here. Main thread only.
#include <QString>
#include <QStringView>
#include <vector>

namespace lumora::spectra {
class TLumoraList;
}

namespace lumora::app {

// Text without its space characters (code 32 only).
QString StripBlanks(QStringView s);
// Text without every character outside the codes 33 .. 126 (blanks, line breaks, non-ASCII).
QString CleanChemText(QStringView s);
// Names equal after StripBlanks, ignoring the case of ASCII letters.
bool SameDyeName(QStringView a, QStringView b);

class TDyeStructureTable {
public:
    struct Row {
        QString Dye;
        QString IUPAC;
        QString Formula;
        QString Smiles;
    };

    // Replaces the table with the usable rows of the file: after the header line, every line of
    // at least 7 fields whose first field is not blank; formula and SMILES cleaned. A missing
    // file leaves the table as it was. Raises lumora::Error when the file cannot be read.
    void LoadDyeSmiles(const QString& fileName);
    // The SMILES of the first row whose name is the same dye name; formula and iupac take that
    // row's texts. Without a match the result and formula are empty and iupac keeps its value.
    QString LookupDyeStructure(QStringView name, QString& formula, QString& iupac) const;

    const std::vector<Row>& Rows() const { return rows_; }
    void Clear() { rows_.clear(); }

private:
    std::vector<Row> rows_;
};

// Gives every dye of the list without a SMILES text the table's SMILES, formula and (on a match)
// IUPAC name. A dye no row names keeps its formula. The list is changed in memory only.
void FillMissingStructures(spectra::TLumoraList& list, const TDyeStructureTable& table);

} // namespace lumora::app
