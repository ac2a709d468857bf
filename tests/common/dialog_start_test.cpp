// Where file dialogs open: the data folder, never the working folder.
#include "common/gui/dialog_start.h"
#include "common/program_folders.h"
#include "gtest_qt.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumora::common;

namespace {

TEST(DialogStart, RelativeAndEmptyPathsOpenInTheDataFolder) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // The data folder is derived from this program path; the test reads it back from Folders()
    // instead of predicting it.
    InitProgramFolders(tmp.path() + "/opt/bin/lumora");
    const QString data = Folders().DataDir; // ends in "/"
    ASSERT_FALSE(data.isEmpty());
    // An empty path gives the data folder itself, without its trailing slash.
    EXPECT_EQ(DialogStartPath(""), data.chopped(1));
    EXPECT_EQ(DialogStartPath("export.csv"), data + "export.csv");
    EXPECT_EQ(DialogStartPath("Screenshot.png"), data + "Screenshot.png");
    EXPECT_EQ(DialogStartPath("/srv/files/a.csv"), "/srv/files/a.csv");
    DoneProgramFolders();
}

TEST(DialogStart, WithoutADataFolderTheHomeFolder) {
    // No folders are expected to be set, as after DoneProgramFolders; relative names then fall
    // back to the home folder.
    ASSERT_TRUE(Folders().DataDir.isEmpty());
    EXPECT_EQ(DialogStartPath(""), QDir::homePath());
    EXPECT_EQ(DialogStartPath("x.csv"), QDir::homePath() + "/x.csv");
}

} // namespace
