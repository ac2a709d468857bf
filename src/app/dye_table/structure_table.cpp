/*
 * Reads a CSV table of dye names with IUPAC name, formula and SMILES, then gives dyes that have no
 * SMILES the structure listed for their name. Names are matched with common::AsciiSameText after
 * spaces are removed, and the first matching row wins.
 */
#include "app/dye_table/structure_table.h"

#include "common/ascii_text.h"
#include "common/csv_matrix.h"
#include "spectra/dyes/dye_library.h"

#include <QFileInfo>

namespace lumora::app {

namespace {
// Field positions in a line of the file (counted from 0).
constexpr size_t kNameField = 0;
constexpr size_t kIupacField = 1;
constexpr size_t kFormulaField = 2;
constexpr size_t kSmilesField = 6;
} // namespace

// Removes only U+0020 spaces; tabs and other blanks remain.
QString StripBlanks(QStringView s) {
    QString out;
    out.reserve(s.size());
    for (QChar c : s)
        if (c != u' ')
            out.append(c);
    return out;
}

// Keeps printable ASCII from '!' to '~', dropping spaces, control and non-ASCII characters.
QString CleanChemText(QStringView s) {
    QString out;
    out.reserve(s.size());
    for (QChar c : s)
        if (c.unicode() >= 33 && c.unicode() <= 126)
            out.append(c);
    return out;
}

bool SameDyeName(QStringView a, QStringView b) {
    return common::AsciiSameText(StripBlanks(a), StripBlanks(b));
}

void TDyeStructureTable::LoadDyeSmiles(const QString& fileName) {
    if (!QFileInfo(fileName).isFile())
        return;
    const common::TStringMatrix lines = common::ReadCsvMatrix(fileName);
    std::vector<Row> rows;
    // Starts at 1, skipping the header line.
    for (size_t i = 1; i < lines.size(); ++i) {
        const common::TStringVector& cells = lines[i];
        // Lines with fewer than seven fields, or a blank name, are skipped.
        if (cells.size() <= kSmilesField || common::TrimControl(cells[kNameField]).isEmpty())
            continue;
        rows.push_back({cells[kNameField], cells[kIupacField], CleanChemText(cells[kFormulaField]),
                        CleanChemText(cells[kSmilesField])});
    }
    rows_ = std::move(rows);
}

// formula is cleared first, but iupac is left untouched when no row matches.
QString TDyeStructureTable::LookupDyeStructure(QStringView name, QString& formula,
                                               QString& iupac) const {
    formula.clear();
    for (const Row& row : rows_) {
        if (SameDyeName(row.Dye, name)) {
            formula = row.Formula;
            iupac = row.IUPAC;
            return row.Smiles;
        }
    }
    return {};
}

void FillMissingStructures(spectra::TLumoraList& list, const TDyeStructureTable& table) {
    for (spectra::TQZSpectrum* dye : list) {
        // Only dyes without SMILES are filled; the IUPAC name is written directly on a match.
        if (!dye->Smiles.isEmpty())
            continue;
        // A dye the table does not know keeps the formula it has: an empty lookup would
        // otherwise wipe it, and the next save of the library would lose it for good.
        QString formula;
        const QString smiles = table.LookupDyeStructure(dye->Dye(), formula, dye->IUPAC);
        if (smiles.isEmpty() && formula.isEmpty())
            continue;
        dye->Smiles = smiles;
        dye->Formula = formula;
    }
}

} // namespace lumora::app
