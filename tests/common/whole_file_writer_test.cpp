#include "common/error.h"
#include "common/whole_file_writer.h"
#include "support/error_of.h"
#include "support/files.h"
#include "support/full_disk.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using lumora::common::WholeFileWriter;
using lumora::common::WriteWholeFile;
using lumora::support::AsAnotherUser;
using lumora::support::ErrorOf;
using lumora::support::FileSizeLimit;
using lumora::support::ReadFile;
using lumora::support::SmallDisk;
using lumora::support::WriteFile;

namespace {

QStringList PartFiles(const QString& dir) {
    return QDir(dir).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
}

QByteArray Pattern(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 23);
    return bytes;
}

QString WriteFailure(const QString& file, const char* reason) {
    return QStringLiteral("Cannot write file \"%1\". %2").arg(file, QString::fromLatin1(reason));
}

TEST(WholeFileWriter, ReplacesTheFileAndLeavesNothingElse) {
    QTemporaryDir dir;
    const QString file = dir.filePath("lib.stream");
    ASSERT_TRUE(WriteFile(file, "old content that is longer"));
    WriteWholeFile(file, "new");
    EXPECT_EQ(ReadFile(file), QByteArray("new"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"lib.stream"});
}

TEST(WholeFileWriter, ManySmallWritesAndSeeksMakeTheFileTheyDescribe) {
    QTemporaryDir dir;
    const QString file = dir.filePath("fields.bin");
    WholeFileWriter writer(file);
    writer.Open();
    QDataStream out(&writer.Device());
    for (int i = 0; i < 100000; ++i) // 400 KB in 4-byte fields: more than one piece
        out << qint32(i);
    ASSERT_TRUE(writer.Device().seek(4));
    out << qint32(-1);
    EXPECT_EQ(writer.Device().size(), 400000);
    writer.Commit();
    const QByteArray bytes = ReadFile(file);
    ASSERT_EQ(bytes.size(), 400000);
    QDataStream in(bytes);
    qint32 first = 0, second = 0, last = 0;
    in >> first >> second;
    in.skipRawData(400000 - 12);
    in >> last;
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, -1);
    EXPECT_EQ(last, 99999);
}

TEST(WholeFileWriter, AReplacedFileKeepsItsPermissions) {
    QTemporaryDir dir;
    const QString file = dir.filePath("private.ini");
    ASSERT_TRUE(WriteFile(file, "a"));
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    WriteWholeFile(file, "b");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(WholeFileWriter, ALinkStaysALinkAndTheFileItNamesIsReplaced) {
    QTemporaryDir dir;
    const QString real = dir.filePath("real.csv"), link = dir.filePath("link.csv");
    ASSERT_TRUE(WriteFile(real, "old"));
    ASSERT_TRUE(QFile::link(real, link));
    WriteWholeFile(link, "new");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadFile(real), QByteArray("new"));
}

TEST(WholeFileWriter, AFolderInPlaceOfTheFileFailsWithTheReason) {
    QTemporaryDir dir;
    const QString file = dir.filePath("taken");
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken"));
    EXPECT_EQ(ErrorOf([&] { WriteWholeFile(file, "x"); }), WriteFailure(file, "Is a directory"));
    EXPECT_TRUE(PartFiles(dir.path()).isEmpty());
}

TEST(WholeFileWriter, AMissingFolderFailsAtCreationWithTheReason) {
    QTemporaryDir dir;
    const QString file = dir.filePath("none/lib.stream");
    EXPECT_EQ(ErrorOf([&] { WriteWholeFile(file, "x"); }),
              QStringLiteral("Cannot create file \"%1\". No such file or directory").arg(file));
}

// A full disk: the save fails, names the file and the reason, and the old file stays whole.
// Cases: nothing free (the first write fails), a little free (a large write fails part-way),
// and many small writes that run into the end of the space.
TEST(WholeFileWriter, AFullDiskFailsAndKeepsTheOldFile) {
    struct Case {
        int64_t free;
        qsizetype size;
        int pieces;
    };
    for (const Case& c : {Case{0, 10000, 1}, Case{8192, 64 * 1024, 1},
                          Case{8192, 600 * 1024, 600 * 1024 / 16}, Case{0, 100, 1}}) {
        SCOPED_TRACE(testing::Message() << c.free << " free, " << c.size << " bytes");
        SmallDisk disk(512 * 1024);
        if (!disk.Mounted())
            GTEST_SKIP() << "the system refuses to mount a small tmpfs here";
        const QString file = disk.FilePath("LumoraDB.stream");
        const QByteArray old = Pattern(5000);
        ASSERT_TRUE(WriteFile(file, old));
        disk.LeaveFree(c.free);
        const QByteArray bytes = Pattern(c.size);
        const QString error = ErrorOf([&] {
            WholeFileWriter writer(file);
            writer.Open();
            const qsizetype piece = c.size / c.pieces;
            for (qsizetype at = 0; at < c.size; at += piece)
                writer.Device().write(bytes.constData() + at, std::min(piece, c.size - at));
            writer.Commit();
        });
        EXPECT_EQ(error, WriteFailure(file, "No space left on device"));
        EXPECT_EQ(ReadFile(file), old);
        EXPECT_TRUE(PartFiles(disk.Path()).isEmpty());
    }
}

TEST(WholeFileWriter, AWriteRefusedPartWayFailsAndKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath("function.stream");
    const QByteArray old = Pattern(300);
    ASSERT_TRUE(WriteFile(file, old));
    for (const int pieces : {1, 50}) {
        SCOPED_TRACE(pieces);
        QString error;
        {
            const FileSizeLimit limit(1000);
            error = ErrorOf([&] {
                WholeFileWriter writer(file);
                writer.Open();
                const QByteArray bytes = Pattern(5000);
                for (int i = 0; i < pieces; ++i)
                    writer.Device().write(bytes.mid(i * 5000 / pieces, 5000 / pieces));
                writer.Commit();
            });
        }
        EXPECT_EQ(error, WriteFailure(file, "File too large"));
        EXPECT_EQ(ReadFile(file), old);
        EXPECT_TRUE(PartFiles(dir.path()).isEmpty());
    }
}

TEST(WholeFileWriter, AReadOnlyFileSystemRefusesBeforeWriting) {
    SmallDisk disk;
    if (!disk.Mounted())
        GTEST_SKIP() << "the system refuses to mount a small tmpfs here";
    const QString file = disk.FilePath("Lumora.ini");
    ASSERT_TRUE(WriteFile(file, "[A]\n"));
    ASSERT_EQ(::mount(nullptr, QFile::encodeName(disk.Path()).constData(), nullptr,
                      MS_REMOUNT | MS_RDONLY, nullptr),
              0);
    EXPECT_EQ(ErrorOf([&] { WriteWholeFile(file, "x"); }),
              QStringLiteral("Cannot create file \"%1\". Read-only file system").arg(file));
    EXPECT_EQ(ReadFile(file), QByteArray("[A]\n"));
}

// Run as another user in a child process: root may write any file, so a file's own read-only
// mark only shows for an ordinary user.
TEST(WholeFileWriter, AFileTheUserMayNotWriteIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to become another user";
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const QString file = dir.filePath("panel.csv");
    ASSERT_TRUE(WriteFile(file, "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
    EXPECT_TRUE(AsAnotherUser([&] {
        return ErrorOf([&] { WriteWholeFile(file, "new"); }) ==
               QStringLiteral("Cannot create file \"%1\". Permission denied").arg(file);
    }));
    EXPECT_EQ(ReadFile(file), QByteArray("old"));
    EXPECT_TRUE(PartFiles(dir.path()).isEmpty());
}

TEST(WholeFileWriter, TheNextSaveRemovesWhatAKilledSaveLeftButNotWhatALiveOneHolds) {
    QTemporaryDir dir;
    const QString file = dir.filePath("run.fcs");
    const QString abandoned = dir.filePath(".run.fcs.k3x9.part");
    const QString held = dir.filePath(".run.fcs.z0q1.part");
    const QString other = dir.filePath(".other.fcs.k3x9.part");
    ASSERT_TRUE(WriteFile(abandoned, "half"));
    ASSERT_TRUE(WriteFile(held, "in use"));
    ASSERT_TRUE(WriteFile(other, "another file's"));
    const int fd = ::open(QFile::encodeName(held).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    WriteWholeFile(file, "data");
    ::close(fd);
    EXPECT_FALSE(QFile::exists(abandoned));
    EXPECT_TRUE(QFile::exists(held));
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_EQ(ReadFile(file), QByteArray("data"));
}

TEST(WholeFileWriter, AnAbandonedWriterLeavesNoTemporaryFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath("subset.stream");
    {
        WholeFileWriter writer(file);
        writer.Open();
        writer.Device().write("never committed");
        EXPECT_EQ(PartFiles(dir.path()).size(), 1);
    }
    EXPECT_TRUE(PartFiles(dir.path()).isEmpty());
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
