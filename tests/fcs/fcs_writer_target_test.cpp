// What the FCS writer does with the file it replaces: a file the user may not write is refused
// as every other writer refuses it, and what killed saves left in the folder goes at the next
// save into it.
#include "common/error.h"
#include "fcs/event_list.h"
#include "fcs/fcs_writer.h"
#include "support/error_of.h"
#include "support/files.h"
#include "support/full_disk.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using lumora::fcs::TEventList;
using lumora::fcs::TFCSWrite;
using lumora::support::AsAnotherUser;
using lumora::support::ErrorOf;
using lumora::support::ReadFile;
using lumora::support::SmallDisk;
using lumora::support::WriteFile;

namespace {

// Writes a complete one-parameter, one-event file: WriteData with an event list goes from TEXT to
// finished file in one call.
void WriteOneEvent(const QString& path) {
    TFCSWrite w(path, "3.2");
    w.SetValue("$PAR", "1");
    w.SetValue("$P1B", "32");
    w.SetValue("$P1R", "1024");
    w.SetValue("$P1E", "0,0");
    w.SetValue("$P1N", "c1");
    TEventList events(1);
    events.Add(std::vector<float>{1.0f});
    w.WriteData(events);
}

TEST(FcsWriterTarget, TheNextSaveRemovesWhatKilledSavesLeftInTheFolder) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Well_A1.fcs");
    // Both dot-prefixed .part names are cleared by the save, the second though it belongs to
    // another target; notOurs lacks that dotted form and must survive.
    const QString left = dir.filePath(".Well_A1.fcs.lumora-00000000004d5e6f.part");
    const QString otherFile = dir.filePath(".Well_A2.fcs.lumora-00000000001a2b3c.part");
    const QString notOurs = dir.filePath("Well_A2.fcs.part");
    ASSERT_TRUE(WriteFile(left, QByteArray(100000, 'x')));
    ASSERT_TRUE(WriteFile(otherFile, "another file's"));
    ASSERT_TRUE(WriteFile(notOurs, "someone else's"));
    WriteOneEvent(path);
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_FALSE(QFileInfo::exists(otherFile));
    EXPECT_EQ(ReadFile(notOurs), QByteArray("someone else's"));
    EXPECT_EQ(ReadFile(path).left(6), QByteArray("FCS3.2"));
    // The save's own part is gone as well once the file is in place.
    const QStringList parts = QDir(dir.path()).entryList({".*.part"}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(parts.isEmpty());
}

TEST(FcsWriterTarget, AFullDiskFailsTheSaveAndKeepsTheOldFile) {
    SmallDisk disk;
    if (!disk.Mounted())
        GTEST_SKIP() << "the system refuses to mount a small tmpfs here";
    const QString path = disk.FilePath("Well_A1.fcs");
    ASSERT_TRUE(WriteFile(path, "old"));
    // LeaveFree(0) leaves no room, so the write fails; the old content stays and no part is left
    // behind.
    disk.LeaveFree(0);
    EXPECT_THROW(WriteOneEvent(path), lumora::Error);
    EXPECT_EQ(ReadFile(path), QByteArray("old"));
    EXPECT_TRUE(QDir(disk.Path()).entryList({"*.part"}, QDir::Files | QDir::Hidden).isEmpty());
}

// Run as another user in a child process: root may replace any file.
TEST(FcsWriterTarget, AFileTheUserMayNotWriteIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to become another user";
    QTemporaryDir dir;
    // The folder is opened to everyone so the other user could create a part beside the file; the
    // refusal then comes from the file's 0444 mode alone.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const QString path = dir.filePath("locked.fcs");
    ASSERT_TRUE(WriteFile(path, "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    // The other user must get the same message as for a file that cannot be created, and the old
    // content must survive.
    EXPECT_TRUE(AsAnotherUser([&] {
        return ErrorOf([&] { WriteOneEvent(path); }) ==
               QStringLiteral("Cannot create file \"%1\". Permission denied").arg(path);
    }));
    EXPECT_EQ(ReadFile(path), QByteArray("old"));
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.part"}, QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace
