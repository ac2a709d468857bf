/*
 * Tests WholeFileWriter and WriteWholeFile, which save a file by writing a temporary ".part" file
 * beside it and replacing the target only on Commit. Open creates the temporary file, Device()
 * takes the bytes, and Commit puts them in place. A writer destroyed without Commit removes its
 * temporary file and leaves the target as it was. Failures throw lumora::Error texts that name the
 * file and the system's reason: "Cannot create file" when the temporary file cannot be made, and
 * "Cannot write file" when writing or committing fails. Each save also sweeps its folder for
 * temporary files of the writer's own name pattern that no live writer holds locked.
 */
#include "common/error.h"
#include "common/whole_file_writer.h"
#include "support/error_of.h"
#include "support/files.h"
#include "support/full_disk.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using lumora::common::WholeFileWriter;
using lumora::common::WriteWholeFile;
using lumora::support::AsAnotherUser;
using lumora::support::ErrorOf;
using lumora::support::FileSizeLimit;
using lumora::support::InChildProcess;
using lumora::support::ReadFile;
using lumora::support::SmallDisk;
using lumora::support::WriteFile;

namespace {

QStringList PartFiles(const QString& dir) {
    // Hidden is needed because temporary files start with a dot.
    return QDir(dir).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
}

QByteArray Pattern(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    // Cycles through the 23 letters a to w, so any shifted or missing stretch shows up as
    // different content.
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
    // The old content is longer, so reading back exactly "new" also shows that no old bytes remain
    // past the new end.
    ASSERT_TRUE(WriteFile(file, "old content that is longer"));
    WriteWholeFile(file, "new");
    EXPECT_EQ(ReadFile(file), QByteArray("new"));
    // Only the target remains: no temporary file is left beside it.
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
    // Seeking back to offset 4 and writing -1 replaces the second field only, leaving the size at
    // 100000 × 4 = 400000 bytes.
    ASSERT_TRUE(writer.Device().seek(4));
    out << qint32(-1);
    EXPECT_EQ(writer.Device().size(), 400000);
    writer.Commit();
    const QByteArray bytes = ReadFile(file);
    ASSERT_EQ(bytes.size(), 400000);
    QDataStream in(bytes);
    qint32 first = 0, second = 0, last = 0;
    in >> first >> second;
    // After the first two fields the stream is at offset 8; skipping 400000 − 12 bytes reaches
    // 399996, the start of the last field.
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
    // Mode 0640 is set on the old file so the test can see that the replacement takes it over
    // rather than getting a default mode.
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
    // Writing through the link must replace the file it points to, not the link itself.
    WriteWholeFile(link, "new");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadFile(real), QByteArray("new"));
}

TEST(WholeFileWriter, AFolderInPlaceOfTheFileFailsWithTheReason) {
    QTemporaryDir dir;
    const QString file = dir.filePath("taken");
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken"));
    // The error is a write error, not a creation error, and no temporary file is left behind.
    EXPECT_EQ(ErrorOf([&] { WriteWholeFile(file, "x"); }), WriteFailure(file, "Is a directory"));
    EXPECT_TRUE(PartFiles(dir.path()).isEmpty());
}

TEST(WholeFileWriter, AMissingFolderFailsAtCreationWithTheReason) {
    QTemporaryDir dir;
    const QString file = dir.filePath("none/lib.stream");
    // With the folder missing, the temporary file cannot be created, so the message names the
    // target and says Cannot create.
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
    // Each case gives free bytes, save size and pieces: no room for 10000 bytes in one write, 8192
    // bytes free for one 64 KB write, 8192 free for 600 KB in 38400 writes of 16 bytes, and no
    // room for just 100 bytes.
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
            // piece is the integer share per write; the min covers a last piece shorter than the
            // rest.
            const qsizetype piece = c.size / c.pieces;
            for (qsizetype at = 0; at < c.size; at += piece)
                writer.Device().write(bytes.constData() + at, std::min(piece, c.size - at));
            writer.Commit();
        });
        EXPECT_EQ(error, WriteFailure(file, "No space left on device"));
        // The old file keeps its 5000 bytes unchanged.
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
            // The limit lives only in this block, so the checks below read the file without it.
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
    // The file system is remounted read-only after the old file exists, so the save must fail when
    // creating its temporary file and keep the old content.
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
    // The folder is opened to every user, so the refusal comes from the file's own 0444 mode and
    // not from the folder.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const QString file = dir.filePath("panel.csv");
    ASSERT_TRUE(WriteFile(file, "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
    // AsAnotherUser runs the check as a different user and passes back whether the error text
    // matched.
    EXPECT_TRUE(AsAnotherUser([&] {
        return ErrorOf([&] { WriteWholeFile(file, "new"); }) ==
               QStringLiteral("Cannot create file \"%1\". Permission denied").arg(file);
    }));
    EXPECT_EQ(ReadFile(file), QByteArray("old"));
    EXPECT_TRUE(PartFiles(dir.path()).isEmpty());
}

// Every save sweeps its folder: what killed saves left goes, whatever file they were for; a
// temporary file that a live writer holds stays, and so does everything that is not one of ours.
TEST(WholeFileWriter, ASaveRemovesWhatKilledSavesLeftInItsFolderAndNothingElse) {
    QTemporaryDir dir;
    const QDir folder(dir.path());
    const QString random = QStringLiteral("0123456789abcdef");
    // A folder with a matching name is created to check that only plain files are swept.
    ASSERT_TRUE(folder.mkdir("sub") && folder.mkdir(".dir.lumora-" + random + ".part"));
    const QStringList abandoned = {
        ".run.fcs.lumora-" + random + ".part", ".Well_A2.fcs.lumora-ffffffffffffffff.part",
        ".LumoraDB.stream.lumora-0000000000000000.part", "..a.lumora-" + random + ".part"};
    // held matches the pattern but is locked with flock below, as a live writer's file would be.
    const QString held = dir.filePath(".run.fcs.lumora-fedcba9876543210.part");
    // Not of the form ".<name>.lumora-<16 hex digits>.part" that PartFileNameFor makes, not a
    // plain file, or not in the folder.
    const QStringList others = {"notes.part",
                                "run.fcs.lumora-" + random + ".part",
                                ".lumora-" + random + ".part",
                                ".run.fcs.lumora-0123456789ABCDEF.part",
                                ".run.fcs.lumora-0123456789abcde.part",
                                ".run.fcs.lumora-0123456789abcdef0.part",
                                ".run.fcs.lumora-0123456789abcdeg.part",
                                ".run.fcs.Lumora-" + random + ".part",
                                ".run.fcs.lumora_" + random + ".part",
                                ".run.fcs." + random + ".part",
                                ".run.fcs.lumora-" + random + ".part.bak",
                                ".bashrc",
                                "sub/.run.fcs.lumora-" + random + ".part"};
    for (const QString& name : abandoned + others)
        ASSERT_TRUE(WriteFile(dir.filePath(name), "half"));
    ASSERT_TRUE(WriteFile(held, "in use"));
    const QString link = dir.filePath(".link.lumora-" + random + ".part");
    // A symbolic link with a matching name must survive, as it is not a plain file.
    ASSERT_TRUE(QFile::link(dir.filePath("notes.part"), link));
    const int fd = ::open(QFile::encodeName(held).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // The lock is held on this descriptor through the save and released only by the close
    // afterwards.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);

    WriteWholeFile(dir.filePath("panel.csv"), "data");
    ::close(fd);
    for (const QString& name : abandoned)
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(name))) << name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(held));
    for (const QString& name : others)
        EXPECT_EQ(ReadFile(dir.filePath(name)), QByteArray("half")) << name.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo(dir.filePath(".dir.lumora-" + random + ".part")).isDir());
    EXPECT_EQ(ReadFile(dir.filePath("panel.csv")), QByteArray("data"));
}

// Users keep hidden files of their own whose names look like temporary files ("." name, a short
// word, ".part"), in the folders they save into: a save leaves every one of them.
TEST(WholeFileWriter, ASaveLeavesTheUsersOwnLookAlikeFiles) {
    QTemporaryDir dir;
    // None has ".lumora-" followed by exactly 16 lowercase hex digits, so none is one of the
    // writer's temporary files.
    const QStringList users = {
        ".notes.v2.part",     ".report.final.part", ".backup.2024.part",
        ".photo.jpg.part",    ".data.csv.part",     ".archive.tar.gz.part",
        ".thesis.draft.part", ".plan.b.part",       ".chart.csv.1.part",
        ".run.fcs.k3x9.part", ".x.abc.part",        ".panel.old.part",
        ".config.bak.part",   ".figure.png.part",   ".cells.fcs.part",
        ".notes.txt.part",    ".stats.2026.part",   ".LumoraDB.stream.1z141z3.part"};
    for (const QString& name : users)
        ASSERT_TRUE(WriteFile(dir.filePath(name), name.toUtf8()));
    WriteWholeFile(dir.filePath("chart.csv"), "x,y\r\n");
    for (const QString& name : users)
        EXPECT_EQ(ReadFile(dir.filePath(name)), name.toUtf8()) << name.toStdString();
    EXPECT_EQ(ReadFile(dir.filePath("chart.csv")), QByteArray("x,y\r\n"));
}

// A save killed half way leaves its temporary file; the next save of any file in the folder
// removes it.
TEST(WholeFileWriter, WhatAKilledSaveLeftGoesAtTheNextSaveOfAnotherFile) {
    QTemporaryDir dir;
    const QString killed = dir.filePath("Well_A1.fcs");
    // The child opens a writer, writes 300000 bytes and kills itself, so no destructor runs and
    // the temporary file stays; its lock ends with the process.
    const int status = InChildProcess([&] {
        WholeFileWriter writer(killed, false);
        writer.Open();
        writer.Device().write(Pattern(300000));
        ::raise(SIGKILL);
        return 0;
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    ASSERT_EQ(PartFiles(dir.path()).size(), 1);
    WriteWholeFile(dir.filePath("Well_A2.fcs"), "next");
    EXPECT_TRUE(PartFiles(dir.path()).isEmpty()) << PartFiles(dir.path()).join(' ').toStdString();
    // The killed save never committed, so its target does not exist.
    EXPECT_FALSE(QFileInfo::exists(killed));
}

// A writer's own hold protects its temporary file from the sweep of another writer, in this
// process (another thread) and in another process, and it completes its save afterwards.
TEST(WholeFileWriter, ALiveWritersTemporaryFileSurvivesOtherSaves) {
    QTemporaryDir dir;
    const QString file = dir.filePath("LumoraDB.stream");
    WholeFileWriter writer(file);
    writer.Open();
    writer.Device().write("first half, ");
    // The open writer's temporary file, held by its lock.
    ASSERT_EQ(PartFiles(dir.path()).size(), 1);
    // A save in the same process sweeps the folder while the writer is open.
    WriteWholeFile(dir.filePath("Lumora.ini"), "[A]\n");
    // A save from a forked child process sweeps it as well.
    const int status = InChildProcess([&] {
        WriteWholeFile(dir.filePath("subset.stream"), "other process");
        return 0;
    });
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadFile(dir.filePath("subset.stream")), QByteArray("other process"));
    // Both sweeps left the live writer's temporary file in place.
    EXPECT_EQ(PartFiles(dir.path()).size(), 1);
    writer.Device().write("second half");
    writer.Commit();
    EXPECT_EQ(ReadFile(file), QByteArray("first half, second half"));
    EXPECT_TRUE(PartFiles(dir.path()).isEmpty());
}

// Writers in several threads save into one folder at once, each sweeping it at every save: no
// save loses its temporary file to another's sweep, whatever the moment.
TEST(WholeFileWriter, SavesInOneFolderAtOnceNeverTakeEachOthersFiles) {
    QTemporaryDir dir;
    // Four threads each save their own file 300 times while every save sweeps the shared folder.
    constexpr int kThreads = 4, kSaves = 300;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            const QString file = dir.filePath(QStringLiteral("file%1.bin").arg(t));
            for (int i = 0; i < kSaves; ++i) {
                try {
                    WholeFileWriter writer(file, false);
                    writer.Open();
                    writer.Device().write(QByteArray::number(i));
                    writer.Commit();
                } catch (const lumora::Error&) {
                    ++failures;
                }
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    // Each file ends with the last value written, 299.
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(ReadFile(dir.filePath(QStringLiteral("file%1.bin").arg(t))),
                  QByteArray::number(kSaves - 1));
    EXPECT_TRUE(PartFiles(dir.path()).isEmpty());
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
    // Leaving the scope without Commit removes the temporary file, and the target was never
    // created.
    EXPECT_TRUE(PartFiles(dir.path()).isEmpty());
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
