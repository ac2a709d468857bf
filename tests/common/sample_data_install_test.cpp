// The install step of scripts/run.sh and the program must agree on the data folder: after the
// step has run in a fresh home, the program finds the sample library there.
#include "common/program_folders.h"
#include "gtest_qt.h"
#include "support/env_guard.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumora::common;

namespace {

// Creates the parent folders first, so nested names such as Devices/One.ini can be written. The
// ASSERT on open only leaves this helper, not the calling test.
void WriteFile(const QString& name, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(name).path());
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, which simply fails the comparison with the expected
// contents.
QByteArray ReadFile(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SampleDataInstallTest : public ::testing::Test {
protected:
    // HOME and XDG_DATA_HOME point into the temporary home and XDG_CONFIG_HOME is removed. The
    // script and ComputeProgramFolders therefore both resolve folders there and not in the account
    // running the tests.
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(sample.isValid());
        h = home.path();
        env.Set("HOME", h.toUtf8());
        env.Unset("XDG_CONFIG_HOME");
        env.Set("XDG_DATA_HOME", (h + "/.local/share").toUtf8());
        // A small stand-in for the built sample folder.
        WriteFile(sample.path() + "/LumoraDB.stream", "library");
        WriteFile(sample.path() + "/Devices/One.ini", "[Device]\n");
        WriteFile(sample.path() + "/CDDB/CDDB.dat", "antigens");
    }

    // Runs the install step the way run.sh does, in the environment of this test.
    QString RunInstallStep() {
        // The child takes the process environment as it now stands, so the HOME and XDG values set
        // through env reach the script.
        QProcess p;
        p.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        p.start("bash", {qEnvironmentVariable("LUMORA_SOURCE_DIR") + "/scripts/install-data.sh",
                         sample.path()});
        // Waits up to 60 seconds. On a non-zero exit the script's standard error is printed, and
        // its standard output is returned for the callers to search or to expect empty.
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    void ExpectProgramFindsTheSample(const QString& expectedDocs) {
        // The install path passed here is fixed, so every data location checked below has to come
        // from the environment the test set up.
        const ProgramFolders f = ComputeProgramFolders("/opt/apps/lumora");
        EXPECT_EQ(f.Docs, expectedDocs);
        EXPECT_EQ(ReadFile(f.DB), "library");
        EXPECT_TRUE(QFile::exists(f.DataDir + "Devices/One.ini"));
        EXPECT_EQ(ReadFile(f.CDDBDir + "CDDB.dat"), "antigens");
        EXPECT_FALSE(QFile::exists(f.DataDir + "CDDB")); // the database stands beside it
    }

    QTemporaryDir home;
    QTemporaryDir sample;
    QString h;
    EnvGuard env;
};

TEST_F(SampleDataInstallTest, WithoutAUserDirsFileBothUseDocumentsBelowHome) {
    ASSERT_FALSE(QFile::exists(h + "/.config/user-dirs.dirs"));
    const QString out = RunInstallStep();
    EXPECT_TRUE(out.contains(h + "/Documents/Lumora")) << out.toStdString();
    ExpectProgramFindsTheSample(h + "/Documents/");
    // Neither side may fall back to a folder directly below the home.
    EXPECT_FALSE(QFile::exists(h + "/Lumora"));
    EXPECT_FALSE(QFile::exists(h + "/CDDB"));
}

TEST_F(SampleDataInstallTest, TheUserDirsFileNamesAnotherDocumentsFolder) {
    const struct {
        const char* line;
        const char* docsBelowHome;
    } cases[] = {
        {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"", "/Dokumente/"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/My Papers/\"", "/My Papers/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case gets a fresh home, because an existing data folder is left alone and would
        // hide whether this case's folder was used.
        QTemporaryDir fresh;
        ASSERT_TRUE(fresh.isValid());
        h = fresh.path();
        env.Set("HOME", h.toUtf8());
        WriteFile(
            h + "/.config/user-dirs.dirs",
            QByteArray("# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\n") +
                c.line + "\nXDG_MUSIC_DIR=\"$HOME/Music\"\n");
        RunInstallStep();
        ExpectProgramFindsTheSample(h + c.docsBelowHome);
        // Naming another folder must not also create the default Documents.
        EXPECT_FALSE(QFile::exists(h + "/Documents"));
    }
    // An absolute folder outside the home, found through XDG_CONFIG_HOME.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    // The configuration folder moves to cfg, so only the user-dirs file written there can name the
    // absolute folder outside the home.
    env.Set("XDG_CONFIG_HOME", (h + "/cfg").toUtf8());
    WriteFile(h + "/cfg/user-dirs.dirs",
              "XDG_DOCUMENTS_DIR=\"" + elsewhere.path().toUtf8() + "/docs\"\n");
    RunInstallStep();
    ExpectProgramFindsTheSample(elsewhere.path() + "/docs/");
}

TEST_F(SampleDataInstallTest, AnInstalledDataFolderIsLeftAsItIs) {
    RunInstallStep();
    WriteFile(h + "/Documents/Lumora/LumoraDB.stream", "edited by the user");
    const QString out = RunInstallStep();
    // The second run prints nothing and leaves the user's edited library as it was.
    EXPECT_TRUE(out.isEmpty()) << out.toStdString();
    EXPECT_EQ(ReadFile(h + "/Documents/Lumora/LumoraDB.stream"), "edited by the user");
}

} // namespace
