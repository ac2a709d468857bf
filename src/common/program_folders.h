#pragma once
// Every folder and file name the program uses, computed once at start-up, and the shared
// settings file, open for the whole run. Other modules read these values instead of building
// paths themselves. Folder values end with "/" unless noted.
//
// On Linux the per-user folder lives under the XDG configuration folder (~/.config), the shared
// data under the user's Documents folder. Folder, settings and log names follow the program
// name: the program file's base name with its first letter upper-cased, so the file `lumora`
// gives "Lumora" (~/.config/Lumora/Lumora.ini) and a file renamed to `other` gives "Other".
//
// A system folder that cannot be named, or that would be the file-system root, leaves every
// value built on it empty (and the settings file absent) rather than pointing at the root.
#include "common/ini_file.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>

namespace lumora::common {

struct ProgramFolders {
    QString ExeDir;  // folder of the running program file
    QString ExeName; // program name (see above)
    QString Home;    // per-user configuration folder, no trailing "/"
    QString AppData; // Home + "/" + ExeName + "/": the per-user folder
    QString IniName; // AppData + ExeName + ".ini": the shared settings file
    QString LogDir;
    QString Models;
    QString AnalogCalibrationFile;
    QString PhotonCalibrationFile;
    QString BackupFile;
    QString Layouts;   // no trailing "/"; set only when the settings file was opened
    QString PublicDir; // per-user data folder standing in for the shared one, no trailing "/"
    QString PublicApp;
    QString Docs;    // the Documents folder
    QString DataDir; // Docs + "Lumora/": the data folder
    QString DBName;  // "LumoraDB.stream"
    QString DB;      // the default dye library file
    QString SubSets;
    QString SpectrumDBName; // "SpectrumDB.DB"
    QString SpectrumDB;
    QString CDDBDir;
    QString OldIni;     // Home + "/Lumora/Lumora.ini": the main window's settings file
    QString PyLauncher; // a Windows launcher only; always empty here
    // The shared settings file; absent when the per-user folder could not be made.
    std::unique_ptr<IniFile> DefaultIni;
};

// Computes the folder values for the given program file, without touching the disk (DefaultIni
// and Layouts stay unset).
ProgramFolders ComputeProgramFolders(const QString& programFile);

// Start-up: computes the values for the running program (or for programFile when given) and
// opens the shared settings file, creating the per-user folder; a failure there is swallowed and
// leaves DefaultIni absent. Counted: only the first call works, only the matching last
// DoneProgramFolders frees.
void InitProgramFolders(const QString& programFile = QString());
void DoneProgramFolders();
// The values; all empty before InitProgramFolders and after the last DoneProgramFolders.
const ProgramFolders& Folders();

// A settings object on fileName; creates its folder (with missing parents) and the empty file
// when missing. Raises lumora::Error "Could not create directory: <folder>/" when the folder
// cannot be made.
std::unique_ptr<IniFile> OpenIniFile(const QString& fileName);

// Text with each character not allowed in a file name (codes 0 to 31 and " * / : < > ? \ |)
// replaced by replacement, one for one: for a single name, not a path.
QString ReplaceInvalidFileNameChars(QStringView text, QChar replacement);

// A string list kept in one settings value as its delimited text.
void ReadIniStrings(const IniFile& ini, QStringView section, QStringView key, QStringList& list,
                    QChar delimiter = u',', QChar quote = u'"', bool strictDelimiter = false);
void WriteIniStrings(IniFile& ini, QStringView section, QStringView key, const QStringList& list,
                     QChar delimiter = u',', QChar quote = u'"', bool strictDelimiter = false);

} // namespace lumora::common
