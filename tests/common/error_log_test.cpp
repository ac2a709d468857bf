/*
 * Tests the error log. After InitProgramFolders and InitErrorLog, ErrorMessage always adds an
 * "ERROR: " line to LogLines(). WarningMessage adds a line only while the [Syslog] section of the
 * settings file turns ShowWarning on. ErrorLogTest points HOME and XDG_CONFIG_HOME at a temporary
 * folder through an EnvGuard, so the settings file lands there, and TearDown must run before the
 * next Start. The last tests write to a TThreadSafeStringList from two threads and check the index
 * on Delete.
 */
#include "common/error.h"
#include "common/error_log.h"
#include "common/program_folders.h"
#include "gtest_qt.h"
#include "support/env_guard.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

using namespace lumora::common;

namespace {

class ErrorLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        env.Set("HOME", home.path().toUtf8());
        env.Set("XDG_CONFIG_HOME", (home.path() + "/cfg").toUtf8());
    }
    // Starts the folders and the log with the given Syslog lines in the settings file.
    void Start(const QByteArray& syslog) {
        InitProgramFolders("/opt/apps/lumora");
        if (!syslog.isEmpty()) {
            // IniName is known only after InitProgramFolders, so the file is written between the
            // two Init calls, before InitErrorLog reads it.
            QFile file(Folders().IniName);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("[Syslog]\n" + syslog);
        }
        InitErrorLog();
    }
    void TearDown() override {
        DoneErrorLog();
        DoneProgramFolders();
    }
    QTemporaryDir home;
    EnvGuard env;
};

TEST_F(ErrorLogTest, ErrorLinesAreAlwaysAdded) {
    Start("");
    ASSERT_NE(LogLines(), nullptr);
    ErrorMessage("x");
    ErrorMessage("x");
    ErrorMessage("");
    EXPECT_EQ(LogLines()->Count(), 3);
    // Duplicate and empty messages are kept, and each line ends in CR LF.
    EXPECT_EQ(LogLines()->GetText(), "ERROR: x\r\nERROR: x\r\nERROR: \r\n");
}

// Only a numeric nonzero value turns warnings on, and the key matches in any case: "True" counts
// as off.
TEST_F(ErrorLogTest, WarningsOnlyWhileShowWarningIsOn) {
    const struct {
        const char* syslog;
        bool added;
    } cases[] = {{"", false},
                 {"ShowWarning=0\n", false},
                 {"ShowWarning=True\n", false},
                 {"showwarning=1\n", true},
                 {"ShowWarning=-1\n", true}};
    for (const auto& c : cases) {
        Start(c.syslog);
        WarningMessage("w");
        EXPECT_EQ(LogLines()->GetText(), c.added ? "WARNING: w\r\n" : "") << c.syslog;
        EXPECT_EQ(ShowWarning(), c.added);
        // TearDown is called by hand so the next case's Start begins from nothing; the fixture's
        // own TearDown still runs after the last case.
        TearDown();
    }
}

TEST_F(ErrorLogTest, ReadsTheOtherSwitchesAndStartsWithoutSettingsFile) {
    Start("SaveLog=1\nShowInfo=1\n");
    EXPECT_TRUE(SaveLog());
    EXPECT_TRUE(ShowInfo());
    EXPECT_FALSE(ShowWarning());
    TearDown();
    // After DoneErrorLog the log object is gone.
    EXPECT_EQ(LogLines(), nullptr);
    ErrorMessage("after shutdown"); // must not fail

    env.Set("HOME", "/"); // no per-user folder can be named: no settings file
    env.Unset("XDG_CONFIG_HOME");
    InitProgramFolders("/opt/apps/lumora");
    // DefaultIni false confirms that no settings file is used, so every switch stays off.
    ASSERT_FALSE(Folders().DefaultIni);
    InitErrorLog();
    EXPECT_FALSE(SaveLog() || ShowInfo() || ShowWarning());
    ErrorMessage("e");
    EXPECT_EQ(LogLines()->Count(), 1);
}

TEST(TThreadSafeStringList, TwoThreadsLoseNoLine) {
    TThreadSafeStringList list;
    constexpr int perThread = 20000;
    auto writer = [&list](QChar tag) {
        for (int i = 0; i < perThread; ++i)
            list.Add(QString(tag) + QString::number(i));
    };
    std::thread a(writer, u'a');
    std::thread b(writer, u'b');
    a.join();
    b.join();
    ASSERT_EQ(list.Count(), 2 * perThread);
    const QStringList lines = list.GetText().split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2 * perThread);
    int nextA = 0, nextB = 0; // each thread's lines stay in its own order
    for (const QString& line : lines) {
        // Lines are told apart by their first character, the writer's tag.
        int& next = line[0] == u'a' ? nextA : nextB;
        EXPECT_EQ(line.mid(1).toInt(), next++);
    }
    EXPECT_EQ(nextA, perThread);
    EXPECT_EQ(nextB, perThread);
}

TEST(TThreadSafeStringList, DeleteChecksTheIndex) {
    TThreadSafeStringList list;
    list.Add("a");
    list.Add("b");
    list.Delete(0);
    EXPECT_EQ(list.GetText(), "b\r\n");
    try {
        list.Delete(1);
        FAIL() << "no error";
    } catch (const lumora::Error& e) {
        // The message names the bad index, and the count shows that the failed Delete removed
        // nothing.
        EXPECT_EQ(e.message(), "List index out of bounds (1)");
    }
    EXPECT_EQ(list.Count(), 1);
}

} // namespace
