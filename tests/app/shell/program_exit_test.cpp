// The whole program as a process: started on a private home with the sample data, trained once
// and closed, it ends normally, and the measured-spectra database is closed (SQLite removes its
// write-ahead log and shared-memory files only at a clean close).
#include "support/files.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

#ifdef LUMORA_TRAIN_THEN_CLOSE_EXE
TEST(ProgramExit, TrainedOnceThenClosedEndsCleanlyAndClosesTheDatabase) {
    const QString sample = QStringLiteral(LUMORA_SAMPLE_DATA_DIR_DEFAULT) + "/";
    if (!QFileInfo::exists(sample + "SpectrumDB.DB") ||
        !QFileInfo::exists(sample + "LumoraDB.stream"))
        GTEST_SKIP() << "sample data not built";
    lumora::support::TempHome home;
    ASSERT_TRUE(home.isValid());
    const QString data = home.DataDir();
    ASSERT_TRUE(QDir().mkpath(data + "Devices"));
    for (const char* name : {"SpectrumDB.DB", "LumoraDB.stream"})
        ASSERT_TRUE(QFile::copy(sample + name, data + name)) << name;
    for (const QString& name : QDir(sample + "Devices").entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(sample + "Devices/" + name, data + "Devices/" + name));

    QProcess program;
    program.start(QStringLiteral(LUMORA_TRAIN_THEN_CLOSE_EXE), {});
    ASSERT_TRUE(program.waitForFinished(180000)) << "the program did not end";
    const std::string log = program.readAllStandardError().toStdString();
    ASSERT_EQ(program.exitStatus(), QProcess::NormalExit) << log;
    EXPECT_EQ(program.exitCode(), 0) << log;

    EXPECT_FALSE(QDir(data + "DeviceFunctions").entryList(QDir::Files).isEmpty())
        << "nothing was trained";
    EXPECT_FALSE(QFileInfo::exists(data + "SpectrumDB.DB-wal"));
    EXPECT_FALSE(QFileInfo::exists(data + "SpectrumDB.DB-shm"));
    // The settings written at the very end reached the file.
    const QByteArray ini = lumora::support::ReadFile(home.ConfigDir() + "/Lumora/Lumora.ini");
    EXPECT_TRUE(ini.contains("[IC50]")) << ini.toStdString();
}
#endif

} // namespace
