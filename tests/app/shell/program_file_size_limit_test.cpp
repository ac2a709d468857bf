// The whole program as a process under a file-size limit (ulimit -f): a save that would pass the
// limit fails with the system's reason and keeps the file it was to replace, and the program
// goes on and ends normally instead of being ended by the limit's signal.
#include "support/files.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

#ifdef LUMORA_SAVE_THEN_CLOSE_EXE
TEST(ProgramFileSizeLimit, ASavePastTheLimitFailsWithItsReasonAndTheProgramGoesOn) {
    const QString sample = QStringLiteral(LUMORA_SAMPLE_DATA_DIR_DEFAULT) + "/";
    constexpr qint64 kLimit = 64 * 1024;
    if (!QFileInfo::exists(sample + "LumoraDB.stream"))
        GTEST_SKIP() << "sample data not built";
    ASSERT_GT(QFileInfo(sample + "LumoraDB.stream").size(), kLimit) << "a library past the limit";
    lumora::support::TempHome home;
    ASSERT_TRUE(home.isValid());
    const QString data = home.DataDir();
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_TRUE(QFile::copy(sample + "LumoraDB.stream", data + "LumoraDB.stream"));
    // The file the save is to replace, itself larger than the limit.
    const QString target = data + "Kept.stream";
    QByteArray old;
    for (int i = 0; old.size() < kLimit + 4096; ++i)
        old += QByteArray::number(i) + ' ';
    ASSERT_TRUE(lumora::support::WriteFile(target, old));

    QProcess program;
    program.setChildProcessModifier([] {
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = rlim_t(kLimit);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // As a user's shell starts it: the limit's signal ends the process unless the program
        // itself ignores it.
        ::signal(SIGXFSZ, SIG_DFL);
    });
    program.start(QStringLiteral(LUMORA_SAVE_THEN_CLOSE_EXE), {target});
    ASSERT_TRUE(program.waitForFinished(180000)) << "the program did not end";
    const QString log = QString::fromLocal8Bit(program.readAllStandardError());
    ASSERT_EQ(program.exitStatus(), QProcess::NormalExit)
        << "ended by a signal: " << log.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << log.toStdString();

    QStringList errors;
    for (const QString& line : log.split(u'\n'))
        if (line.startsWith(QStringLiteral("ShowMessage: ")) &&
            line.endsWith(QStringLiteral("Error")))
            errors << line;
    ASSERT_EQ(errors.size(), 1) << log.toStdString();
    EXPECT_TRUE(errors.front().contains(QStringLiteral("File too large"))) << log.toStdString();
    EXPECT_EQ(lumora::support::ReadFile(target), old) << "the old file was not kept";
}
#endif

} // namespace
