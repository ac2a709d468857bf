/*
 * Checks how ComputeProgramFolders builds every program path from the executable path and the
 * HOME, XDG_CONFIG_HOME and XDG_DATA_HOME variables. It also checks how InitProgramFolders and
 * DoneProgramFolders manage the shared Folders() value and its settings file. The fixture points
 * HOME at a fresh temporary folder and sets both XDG variables below it, so each test starts from
 * known, empty folders. Further tests cover OpenIniFile, ReplaceInvalidFileNameChars and the list
 * helpers ReadIniStrings and WriteIniStrings.
 */
#include "common/error.h"
#include "common/program_folders.h"
#include "gtest_qt.h"
#include "support/env_guard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumora::common;

namespace {

class ProgramFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, so no test runs with HOME pointing at a
        // missing folder.
        ASSERT_TRUE(home.isValid());
        h = home.path();
        env.Set("HOME", h.toUtf8());
        env.Set("XDG_CONFIG_HOME", (h + "/cfg").toUtf8());
        env.Set("XDG_DATA_HOME", (h + "/share").toUtf8());
    }
    QTemporaryDir home;
    QString h;
    EnvGuard env;
};

TEST_F(ProgramFoldersTest, ComputesEveryValueBelowTheUsersFolders) {
    // The executable's folder keeps its trailing slash, and its name is capitalised: lumora
    // becomes Lumora, which names the settings folder below XDG_CONFIG_HOME.
    const ProgramFolders f = ComputeProgramFolders("/opt/apps/lumora");
    const std::pair<QString, QString> expected[] = {
        {f.ExeDir, "/opt/apps/"},
        {f.ExeName, "Lumora"},
        {f.Home, h + "/cfg"},
        {f.AppData, h + "/cfg/Lumora/"},
        {f.IniName, h + "/cfg/Lumora/Lumora.ini"},
        {f.LogDir, h + "/cfg/Lumora/log/"},
        {f.Models, h + "/cfg/Lumora/Models/"},
        {f.AnalogCalibrationFile, h + "/cfg/Lumora/Calibration/Analog.csv"},
        {f.PhotonCalibrationFile, h + "/cfg/Lumora/Calibration/Photon.csv"},
        {f.BackupFile, h + "/cfg/Lumora/ProjectBackup.omp"},
        {f.Layouts, ""}, // only once the settings file is open
        {f.PublicDir, h + "/share"},
        {f.PublicApp, h + "/share/Lumora/"},
        {f.Docs, h + "/Documents/"},
        {f.DataDir, h + "/Documents/Lumora/"},
        {f.DBName, "LumoraDB.stream"},
        {f.DB, h + "/Documents/Lumora/LumoraDB.stream"},
        {f.SubSets, h + "/Documents/Lumora/QZSubSets/"},
        {f.SpectrumDBName, "SpectrumDB.DB"},
        {f.SpectrumDB, h + "/Documents/Lumora/SpectrumDB.DB"},
        {f.CDDBDir, h + "/Documents/CDDB/"},
        {f.OldIni, h + "/cfg/Lumora/Lumora.ini"},
        {f.PyLauncher, ""},
    };
    for (const auto& [value, want] : expected)
        EXPECT_EQ(value, want);
    // There is no settings object before InitProgramFolders runs.
    EXPECT_FALSE(f.DefaultIni);
    EXPECT_FALSE(QDir(h + "/cfg").exists()); // computing touches nothing
}

TEST_F(ProgramFoldersTest, ARenamedProgramMovesOnlyItsOwnSettings) {
    // Only the settings paths taken from the name follow the new name; OldIni, the data folder and
    // the database keep Lumora.
    const ProgramFolders f = ComputeProgramFolders("/usr/bin/other");
    EXPECT_EQ(f.ExeName, "Other");
    EXPECT_EQ(f.IniName, h + "/cfg/Other/Other.ini");
    EXPECT_EQ(f.LogDir, h + "/cfg/Other/log/");
    EXPECT_EQ(f.OldIni, h + "/cfg/Lumora/Lumora.ini");
    EXPECT_EQ(f.DataDir, h + "/Documents/Lumora/");
    EXPECT_EQ(f.DB, h + "/Documents/Lumora/LumoraDB.stream");
}

TEST_F(ProgramFoldersTest, NoValueEverStartsAtTheRoot) {
    // A value of '/' for either XDG variable is not used.
    env.Set("XDG_CONFIG_HOME", "/");
    env.Set("XDG_DATA_HOME", "/");
    ProgramFolders f = ComputeProgramFolders("/opt/apps/lumora");
    EXPECT_EQ(f.Home, h + "/.config"); // the usual folder below HOME instead
    EXPECT_EQ(f.PublicDir, h + "/.local/share");

    // With HOME itself '/', every path below the user's folders becomes empty, while plain file
    // names are kept.
    env.Set("HOME", "/");
    env.Unset("XDG_CONFIG_HOME");
    env.Unset("XDG_DATA_HOME");
    f = ComputeProgramFolders("/opt/apps/lumora");
    for (const QString& value : {f.Home, f.AppData, f.IniName, f.LogDir, f.PublicDir, f.PublicApp,
                                 f.Docs, f.DataDir, f.DB, f.SubSets, f.CDDBDir, f.OldIni})
        EXPECT_EQ(value, "");
    EXPECT_EQ(f.DBName, "LumoraDB.stream");

    // Starting up with empty paths opens no settings file and leaves Layouts empty.
    InitProgramFolders("/opt/apps/lumora");
    EXPECT_FALSE(Folders().DefaultIni);
    EXPECT_EQ(Folders().Layouts, "");
    DoneProgramFolders();
}

TEST_F(ProgramFoldersTest, StartUpOpensTheSettingsFileOnceAndShutdownFreesIt) {
    // Before start-up the shared value is empty.
    EXPECT_EQ(Folders().IniName, "");
    InitProgramFolders("/opt/apps/lumora");
    InitProgramFolders("/opt/apps/ignored"); // a second user of the module changes nothing
    ASSERT_TRUE(Folders().DefaultIni);
    EXPECT_EQ(Folders().DefaultIni->FileName(), h + "/cfg/Lumora/Lumora.ini");
    EXPECT_TRUE(QFile::exists(h + "/cfg/Lumora/Lumora.ini"));
    // Layouts is filled only once the settings file has been opened.
    EXPECT_EQ(Folders().Layouts, h + "/cfg/Lumora/Layouts");
    EXPECT_FALSE(QDir(h + "/Documents/Lumora").exists()); // the data folder is not made here
    EXPECT_FALSE(QDir(h + "/cfg/Lumora/log").exists());

    // The main window's own settings object on the same file sees the shared object's writes.
    Folders().DefaultIni->WriteString(u"QZLasers", u"WLs", u"405,488,561");
    // The read uses lower-case section and key names, so names are matched without regard to case.
    EXPECT_EQ(IniFile(Folders().OldIni).ReadString(u"qzlasers", u"wls", ""), "405,488,561");

    // Start-up ran twice, so the first shutdown keeps the settings object, and the second frees it
    // and clears the paths.
    DoneProgramFolders();
    EXPECT_TRUE(Folders().DefaultIni);
    DoneProgramFolders();
    EXPECT_FALSE(Folders().DefaultIni);
    EXPECT_EQ(Folders().IniName, "");
}

TEST_F(ProgramFoldersTest, OpenIniFileMakesTheFolderOrSaysWhichItCouldNot) {
    // The missing folders a and a/b are created before the file is opened.
    auto ini = OpenIniFile(h + "/a/b/c.ini");
    EXPECT_TRUE(QDir(h + "/a/b").exists());
    EXPECT_EQ(ini->FileName(), h + "/a/b/c.ini");

    // A plain file named 'file' stands where a folder is needed, so the folder below it cannot be
    // made.
    QFile blocker(h + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        OpenIniFile(h + "/file/sub/x.ini");
        FAIL() << "no error";
    } catch (const lumora::Error& e) {
        // The message names the folder that could not be made, with a trailing slash.
        EXPECT_EQ(e.message(), "Could not create directory: " + h + "/file/sub/");
    }
}

TEST(ReplaceInvalidFileNameChars, ReplacesOneForOne) {
    // Each forbidden character, including tab and control characters down to NUL, becomes exactly
    // one '_', so the length stays the same; spaces and non-ASCII letters are kept.
    const std::pair<QString, QString> cases[] = {
        {"a/b:c?", "a_b_c_"},
        {"Alexa Fluor 488", "Alexa Fluor 488"},
        {"", ""},
        {"\"*<>\\|", "______"},
        {QString("x\ty") + QChar(31) + QChar(0), "x_y__"},
        {QString::fromUtf8("µ-é."), QString::fromUtf8("µ-é.")},
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(ReplaceInvalidFileNameChars(text, u'_'), want);
}

TEST_F(ProgramFoldersTest, IniStringsKeepAListInOneValue) {
    IniFile ini(h + "/s.ini");
    QStringList list{"stale"};
    // A missing key empties the list instead of keeping what it held.
    ReadIniStrings(ini, u"S", u"Missing", list);
    EXPECT_TRUE(list.isEmpty());
    const QStringList items{"PE-Cy7", "Alexa Fluor 488", "a,b", ""};
    WriteIniStrings(ini, u"S", u"Names", items);
    // Items are joined by commas; an item holding a space or a comma is quoted, and an empty last
    // item leaves a trailing comma.
    EXPECT_EQ(ini.ReadString(u"S", u"Names", ""), "PE-Cy7,\"Alexa Fluor 488\",\"a,b\",");
    ReadIniStrings(ini, u"s", u"names", list);
    EXPECT_EQ(list, items);
    // With ';' as separator and a single quote as quote character, the list still reads back
    // unchanged.
    WriteIniStrings(ini, u"S", u"Semi", {"a b", "c"}, u';', u'\'', true);
    ReadIniStrings(ini, u"S", u"Semi", list, u';', u'\'', true);
    EXPECT_EQ(list, QStringList({"a b", "c"}));
}

} // namespace
