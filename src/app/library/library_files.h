#pragma once
// Dye library files on disk: a library file loaded with the chemical structures its dyes lack,
// the named subsets (library files of the subsets folder holding a selection of dyes), a library
// built from a folder of spectrum text files, and an edited dye written through to every subset
// that holds it. Every file is written whole (temporary file, then rename), so a failed write
// leaves the old file as it was. Errors are lumora::Error unless a function says otherwise.
// Main thread only.
#include <QString>
#include <QStringList>
#include <memory>

namespace lumora::spectra {
class TLumoraList;
class TQZSpectrum;
} // namespace lumora::spectra

namespace lumora::app {

class TDyeStructureTable;

// The subsets box's first item: the default library file.
inline constexpr const char* kDefaultSubsetItem = "Default DB";
inline constexpr const char* kStructureFileName = "DyeSmiles.csv";

// Reads a whole library file with TLumoraList::LoadFromFile, the reading start-up uses too.
// Raises lumora::Error naming the file when it cannot be opened, or when it is not a library or
// a damaged one (bytes after the last dye included).
std::unique_ptr<spectra::TLumoraList> ReadLibraryFile(const QString& fileName);

// Loads the library file sorted by dye name (Z first); every dye without a SMILES text gets the
// structure table's SMILES, formula and IUPAC name. The table is read again from dataDir's
// DyeSmiles.csv first (a missing file keeps the table as it was). Raises when the file is not a
// readable library.
std::unique_ptr<spectra::TLumoraList>
LoadDyeDatabase(const QString& fileName, TDyeStructureTable& structures, const QString& dataDir);

// The names of the subset files (*.stream) of the folder, without folder and extension.
QStringList SubsetNames(const QString& subsetsDir);
// The subset file for a name the user typed: the name made a valid file name (no folder parts,
// no characters a file name cannot hold) + ".stream" inside the folder; empty when nothing of
// the name is left.
QString SubsetPath(const QString& subsetsDir, const QString& typedName);

// What a folder import did: how many files gave a dye, and every file skipped as
// "<file name>: <why>".
struct FolderImport {
    int added = 0;
    QStringList skipped;
};
// Imports every "*.txt" file of the folder (not of its sub-folders), then every "*.csv" file,
// into the list (TLumoraList::AddFile). A file that gives no dye, or cannot be read, is skipped
// and the import goes on.
FolderImport ImportSpectraFolder(spectra::TLumoraList& list, const QString& folder);
// Sorts the list by dye name (Z first), as every library file is written.
void SortForSaving(spectra::TLumoraList& list);

// Copies the dye into every dye of every subset file of the folder that holds it, and writes
// those files again (files without it are not touched). A subset dye holds it when its name is,
// ignoring ASCII case, the dye's name now or oldName (its name before an edit), so a subset
// that keeps the dye under its former name gets the edit too; synonyms do not count. A file
// that cannot be read or written is left as it was and named in the result ("<file>: <why>");
// the other files are still written.
QStringList PropagateDye(const spectra::TQZSpectrum& dye, const QString& oldName,
                         const QString& subsetsDir, TDyeStructureTable& structures,
                         const QString& dataDir);

// Whether two texts name the same file (the same absolute, cleaned path).
bool SameFile(const QString& a, const QString& b);

} // namespace lumora::app
