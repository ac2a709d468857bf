// The library builder as a program: the modes that draw nothing run on a machine without a
// display (build servers, containers).
#include "gtest_qt.h"
#include "spectra/dyes/dye_library.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

#ifdef LUMORA_DYELIB_EXE
TEST(DyelibTool, SyntheticLibraryNeedsNoDisplay) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(name);
    QProcess p;
    p.setProcessEnvironment(env);
    const QString out = dir.filePath("synthetic.stream");
    p.start(LUMORA_DYELIB_EXE, {"--synthetic", "7", out});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << p.readAllStandardError().toStdString();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    lumora::spectra::TLumoraList library;
    library.LoadFromFile(out);
    EXPECT_EQ(library.Count(), 7);
}
#endif

} // namespace
