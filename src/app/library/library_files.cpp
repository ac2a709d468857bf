#include "app/library/library_files.h"

#include "app/dye_table/structure_table.h"
#include "common/ascii_text.h"
#include "common/error.h"
#include "common/text_helpers.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/dyes/dye_text_io.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <exception>

namespace lumora::app {

namespace {

const QString kSubsetPattern = QStringLiteral("*.stream");

bool NamesTheDye(const QString& name, const QStringList& names) {
    for (const QString& n : names)
        if (common::AsciiSameText(n, name))
            return true;
    return false;
}

QString Reason(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

} // namespace

std::unique_ptr<spectra::TLumoraList> ReadLibraryFile(const QString& fileName) {
    auto list = std::make_unique<spectra::TLumoraList>();
    try {
        list->LoadFromFile(fileName);
    } catch (const std::exception& e) {
        // The list takes the file's name only once the file was read: without it the file could
        // not be opened or read, and that error names the file already.
        if (list->DBFile.isEmpty())
            throw;
        throw Error(QStringLiteral("\"%1\" is not a dye library, or it is damaged (%2)")
                        .arg(QDir::toNativeSeparators(fileName), Reason(e)));
    }
    return list;
}

std::unique_ptr<spectra::TLumoraList>
LoadDyeDatabase(const QString& fileName, TDyeStructureTable& structures, const QString& dataDir) {
    // The default library file was read at start-up already: a copy of that spares a second read.
    auto list = spectra::CopyOfReferenceLibrary(fileName);
    if (!list)
        list = ReadLibraryFile(fileName);
    list->SortByDye(true);
    if (!dataDir.isEmpty())
        structures.LoadDyeSmiles(QDir(dataDir).filePath(QString::fromLatin1(kStructureFileName)));
    // Filled in memory only: the file gets them when the library is saved.
    FillMissingStructures(*list, structures);
    return list;
}

QStringList SubsetNames(const QString& subsetsDir) {
    QStringList names;
    if (subsetsDir.isEmpty())
        return names;
    for (const QFileInfo& fi :
         QDir(subsetsDir).entryInfoList({kSubsetPattern}, QDir::Files | QDir::Hidden, QDir::Name))
        names << fi.completeBaseName();
    return names;
}

QString SubsetPath(const QString& subsetsDir, const QString& typedName) {
    // A typed name is a name, never a path: "../x" or "a/b" must not leave the subsets folder.
    const QString name = common::ValidFileName(typedName.trimmed(), u"_");
    if (name.isEmpty() || subsetsDir.isEmpty() || name == u"." || name == u"..")
        return {};
    return QDir(subsetsDir).filePath(name + QStringLiteral(".stream"));
}

FolderImport ImportSpectraFolder(spectra::TLumoraList& list, const QString& folder) {
    FolderImport result;
    const QDir dir(folder);
    static const QRegularExpression curveName(QStringLiteral("^(.*) (em|ex)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    for (const QString& pattern : {QStringLiteral("*.txt"), QStringLiteral("*.csv")}) {
        for (const QFileInfo& fi : dir.entryInfoList({pattern}, QDir::Files, QDir::Name)) {
            QString why;
            try {
                if (AddFile(list, fi.absoluteFilePath())) {
                    ++result.added;
                    continue;
                }
                // The reader takes a CSV file with an emission column, or a single curve whose
                // file is named "<dye> em" or "<dye> ex".
                if (curveName.match(fi.completeBaseName()).hasMatch())
                    why = QStringLiteral("no wavelength and intensity lines");
                else if (fi.suffix().compare(u"csv", Qt::CaseInsensitive) == 0)
                    why = QStringLiteral("no emission spectrum");
                else
                    why = QStringLiteral("the name does not end in \" em\" or \" ex\"");
            } catch (const std::exception& e) {
                why = Reason(e);
            }
            result.skipped << fi.fileName() + QStringLiteral(": ") + why;
        }
    }
    return result;
}

void SortForSaving(spectra::TLumoraList& list) {
    list.SortByDye(true);
}

QStringList PropagateDye(const spectra::TQZSpectrum& dye, const QString& oldName,
                         const QString& subsetsDir, TDyeStructureTable& structures,
                         const QString& dataDir) {
    QStringList failures;
    // Never a synonym: another dye of a subset may be named like one of this dye's synonyms.
    QStringList names = {dye.Dye(), oldName};
    names.removeAll(QString());
    if (names.isEmpty())
        return failures;
    for (const QString& subset : SubsetNames(subsetsDir)) {
        const QString file = QDir(subsetsDir).filePath(subset + QStringLiteral(".stream"));
        try {
            std::unique_ptr<spectra::TLumoraList> s = LoadDyeDatabase(file, structures, dataDir);
            bool holds = false;
            for (spectra::TQZSpectrum* d : *s) {
                if (NamesTheDye(d->Dye(), names)) {
                    d->Assign(&dye);
                    holds = true;
                }
            }
            if (!holds)
                continue;
            SortForSaving(*s);
            s->SaveToFile(file);
        } catch (const std::exception& e) {
            failures << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file), Reason(e));
        }
    }
    return failures;
}

bool SameFile(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty())
        return false;
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) ==
           QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

} // namespace lumora::app
