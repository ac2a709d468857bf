/*
 * Builds every program path by joining the program name onto three system folders (configuration,
 * data, documents) and keeps one computed set in a file-scope pointer for the run.
 * ComputeProgramFolders only joins strings. InitProgramFolders adds the disk work of opening the
 * settings file, and Folders hands out the set or an all-empty one. Join leaves a value empty when
 * its base is empty, so one unusable system folder empties every path built on it. The helpers at
 * the end open settings files and keep string lists in one setting.
 */
#include "common/program_folders.h"

#include "common/ascii_text.h"
#include "common/delimited_text.h"
#include "common/error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace lumora::common {

namespace {

std::unique_ptr<ProgramFolders> folders;
// Nesting count shared by InitProgramFolders and DoneProgramFolders.
int initCount = 0;

bool IsUsableFolder(const QString& path) {
    // The root is refused so that no path gets built directly below it.
    return !path.isEmpty() && QDir::isAbsolutePath(path) && path != QDir::rootPath();
}

// A system folder, or the usual folder below the home folder when the system names none (or
// only the root). Empty when neither is usable: with HOME at the root, even Qt's own answer is
// the home-based default built on the root, so it is refused as well.
QString SystemFolder(QStandardPaths::StandardLocation location, const QString& belowHome) {
    const QString home = QDir::cleanPath(QDir::homePath());
    const bool homeUsable = IsUsableFolder(home);
    QString path = QStandardPaths::writableLocation(location);
    if (!path.isEmpty())
        path = QDir::cleanPath(path);
    const QString rootDefault = QDir::cleanPath(QDir::rootPath() + belowHome);
    // With HOME at the root, the home is unusable and a system answer equal to rootDefault (for
    // example /.config) is refused. With a usable home, the same answer would be kept.
    if (IsUsableFolder(path) && (homeUsable || path != rootDefault))
        return path;
    // For example, home /home/u with belowHome "/Documents" gives /home/u/Documents.
    return homeUsable ? home + belowHome : QString();
}

// The program name from the program file: its base name with the first letter upper-cased.
QString ProgramName(const QString& programFile) {
    QString name = QFileInfo(programFile).completeBaseName();
    if (!name.isEmpty())
        name[0] = AsciiUpper(name[0]);
    return name;
}

QString Join(const QString& base, const QString& tail) {
    return base.isEmpty() ? QString() : base + tail;
}

} // namespace

ProgramFolders ComputeProgramFolders(const QString& programFile) {
    ProgramFolders f;
    const QFileInfo program(programFile);
    f.ExeDir = program.absolutePath() + u'/';
    f.Home = SystemFolder(QStandardPaths::GenericConfigLocation, QStringLiteral("/.config"));
    f.PublicDir =
        SystemFolder(QStandardPaths::GenericDataLocation, QStringLiteral("/.local/share"));
    f.Docs = SystemFolder(QStandardPaths::DocumentsLocation, QStringLiteral("/Documents"));
    if (!f.Docs.isEmpty() && !f.Docs.endsWith(u'/'))
        f.Docs += u'/';
    f.ExeName = ProgramName(programFile);
    if (!f.ExeName.isEmpty()) {
        // Without a program name, AppData and PublicApp stay empty, and so does every path joined
        // onto AppData below.
        f.AppData = Join(f.Home, u'/' + f.ExeName + u'/');
        f.PublicApp = Join(f.PublicDir, u'/' + f.ExeName + u'/');
    }
    f.Models = Join(f.AppData, QStringLiteral("Models/"));
    f.AnalogCalibrationFile = Join(f.AppData, QStringLiteral("Calibration/Analog.csv"));
    f.PhotonCalibrationFile = Join(f.AppData, QStringLiteral("Calibration/Photon.csv"));
    f.LogDir = Join(f.AppData, QStringLiteral("log/"));
    f.IniName = Join(f.AppData, f.ExeName + QStringLiteral(".ini"));
    f.BackupFile = Join(f.AppData, QStringLiteral("ProjectBackup.omp"));
    f.CDDBDir = Join(f.Docs, QStringLiteral("CDDB/"));
    f.DataDir = Join(f.Docs, QStringLiteral("Lumora/"));
    f.OldIni = Join(f.Home, QStringLiteral("/Lumora/Lumora.ini"));
    f.DBName = QStringLiteral("LumoraDB.stream");
    f.DB = Join(f.DataDir, f.DBName);
    f.SubSets = Join(f.DataDir, QStringLiteral("QZSubSets/"));
    f.SpectrumDBName = QStringLiteral("SpectrumDB.DB");
    f.SpectrumDB = Join(f.DataDir, f.SpectrumDBName);
    return f;
}

void InitProgramFolders(const QString& programFile) {
    // The count rises on every call, even ignored ones, so each call needs its own matching
    // DoneProgramFolders.
    if (initCount++ > 0)
        return;
    auto f = std::make_unique<ProgramFolders>(ComputeProgramFolders(
        programFile.isEmpty() ? QCoreApplication::applicationFilePath() : programFile));
    if (!f->IniName.isEmpty()) {
        try {
            f->DefaultIni = OpenIniFile(f->IniName);
            // Layouts is set only after the settings file opened, so a failure leaves it empty.
            f->Layouts = f->AppData + QStringLiteral("Layouts");
        } catch (const std::exception&) {
            // The program runs without the shared settings file; its readers use defaults.
            f->DefaultIni.reset();
        }
    }
    folders = std::move(f);
}

void DoneProgramFolders() {
    // A Done without a prior Init changes nothing instead of driving the count below zero.
    if (initCount == 0 || --initCount > 0)
        return;
    folders.reset();
}

const ProgramFolders& Folders() {
    // Returned before Init and after the last Done, so callers get empty strings instead of a null
    // object.
    static const ProgramFolders none;
    return folders ? *folders : none;
}

std::unique_ptr<IniFile> OpenIniFile(const QString& fileName) {
    const qsizetype slash = fileName.lastIndexOf(u'/');
    const QString folder = slash >= 0 ? fileName.left(slash + 1) : QString();
    // folder keeps its trailing slash, which therefore appears in the error text.
    if (!folder.isEmpty() && !QDir(folder).exists() && !QDir().mkpath(folder))
        throw Error(QStringLiteral("Could not create directory: %1").arg(folder));
    // Create the empty file, so the settings file is there from the first start on.
    if (!QFile::exists(fileName)) {
        QFile file(fileName);
        // NewOnly fails rather than truncates if the file appeared after the exists check.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            file.close();
    }
    return std::make_unique<IniFile>(fileName);
}

QString ReplaceInvalidFileNameChars(QStringView text, QChar replacement) {
    static constexpr char16_t invalid[] = u"\"*/:<>?\\|";
    QString result = text.toString();
    for (QChar& c : result)
        if (c.unicode() < 32 || QStringView(invalid).contains(c))
            c = replacement;
    return result;
}

void ReadIniStrings(const IniFile& ini, QStringView section, QStringView key, QStringList& list,
                    QChar delimiter, QChar quote, bool strictDelimiter) {
    // A missing key reads as an empty string, and the list is replaced by whatever that parses to.
    list = FromDelimitedText(ini.ReadString(section, key, QString()), delimiter, quote,
                             strictDelimiter);
}

void WriteIniStrings(IniFile& ini, QStringView section, QStringView key, const QStringList& list,
                     QChar delimiter, QChar quote, bool strictDelimiter) {
    ini.WriteString(section, key, ToDelimitedText(list, delimiter, quote, strictDelimiter));
}

} // namespace lumora::common
