// Every whole-file save of this layer on a disk that refuses the bytes: the save raises an error
// that names the file and the system's reason, and the file already there stays as it was.
#include "common/error.h"
#include "spectra/cd_antigens/cd_antigen_database.h"
#include "spectra/device_functions/device_function.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/instruments/device_spectra.h"
#include "support/error_of.h"
#include "support/files.h"
#include "support/full_disk.h"
#include "support/synthetic_dye.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace lumora::spectra;
using lumora::support::ErrorOf;
using lumora::support::FileSizeLimit;
using lumora::support::ReadFile;
using lumora::support::SmallDisk;
using lumora::support::WriteFile;

namespace {

// One writer under test: what names the test instance once spaces and hyphens are removed, and
// fileName is the file that save leaves in the folder it is given, which the tests read back
// before and after the failing save.
struct Saver {
    const char* what;
    const char* fileName;
    // Saves a small version first, then one that is larger, in the folder given.
    std::function<void(const QString& dir, bool larger)> save;
};

// Writes a Gaussian dye library of 29 dyes when larger and of 2 otherwise to dir/name; the dye
// library and subset entries differ only in the file name they pass.
void SaveLibrary(const QString& dir, const QString& name, bool larger) {
    lumora::support::GaussianDyeLibrary(larger ? 29 : 2)->SaveToFile(dir + u'/' + name);
}

// Every entry's larger save must write clearly more bytes than its small one: the tests rely on it
// to run out of disk room and to pass the size limit of the small file plus 100 bytes.
const Saver kSavers[] = {
    {"dye library", "LumoraDB.stream",
     [](const QString& dir, bool larger) { SaveLibrary(dir, "LumoraDB.stream", larger); }},
    {"subset", "Subset1.stream",
     [](const QString& dir, bool larger) { SaveLibrary(dir, "Subset1.stream", larger); }},
    {"device function", "Dev.stream",
     [](const QString& dir, bool larger) {
         // 64 channels instead of 4 make the larger device function file.
         const int channels = larger ? 64 : 4;
         TDeviceFunction f("Dev", "", lumora::support::ChannelNames(channels),
                           lumora::support::TrainingGeometry(channels));
         f.SaveToFile(dir + QStringLiteral("/Dev.stream"));
     }},
    {"CD-antigen database", "CDDB.dat",
     [](const QString& dir, bool larger) {
         TCellCDdb db;
         // 2000 records instead of 3; each alias field is quoted because it holds a comma.
         for (int i = 0; i < (larger ? 2000 : 3); ++i)
             db.CDs.Add(QStringLiteral("CD%1,GENE%1,\"alias, other\",HLDA1,1982").arg(i), true);
         db.SaveToFile(dir + QStringLiteral("/CDDB.dat"));
     }},
    {"instrument", "Lab.ini",
     [](const QString& dir, bool larger) {
         // The instrument is read from an ini file in a separate temporary folder, so only its
         // save touches the disk under test.
         QTemporaryDir source;
         QByteArray text = "[Header]\nDeviceName=Lab\n[488]\n530=30\n";
         // The larger text adds 60 laser sections named 300 to 359, each with 20 bands from 400 to
         // 590 in steps of 10, e.g. laser 0 gives "[300]" then "400=8" through "590=8".
         for (int laser = 0; larger && laser < 60; ++laser) {
             text += "[" + QByteArray::number(300 + laser) + "]\n";
             for (int band = 0; band < 20; ++band)
                 text += QByteArray::number(400 + 10 * band) + "=8\n";
         }
         if (!WriteFile(source.filePath("lab.ini"), text))
             throw lumora::Error("cannot prepare the instrument");
         // SaveToFile gets the folder, not a file path; the test expects Lab.ini to appear in it.
         TDeviceInfo(source.filePath("lab.ini")).SaveToFile(dir);
     }},
};

class FullDiskSave : public ::testing::TestWithParam<Saver> {};

TEST_P(FullDiskSave, ANearlyFullDiskFailsWithTheReasonAndKeepsTheFile) {
    const Saver& saver = GetParam();
    // Runs twice, with no bytes free and with 4096 bytes free; the larger save must fail in both
    // cases.
    for (const int64_t free : {0, 4096}) {
        SCOPED_TRACE(free);
        // A fresh 1 MiB disk on each pass, so the first pass leaves nothing behind for the second.
        SmallDisk disk(1024 * 1024);
        if (!disk.Mounted())
            GTEST_SKIP() << "the system refuses to mount a small tmpfs here";
        // The small save comes first so that a file exists whose bytes the failing save must keep.
        saver.save(disk.Path(), false);
        const QString file = disk.FilePath(saver.fileName);
        const QByteArray before = ReadFile(file);
        ASSERT_FALSE(before.isEmpty());
        disk.LeaveFree(free);
        // ErrorOf returns the text of the error the save throws; the message must hold the full
        // path and the system's reason.
        EXPECT_EQ(ErrorOf([&] { saver.save(disk.Path(), true); }),
                  QStringLiteral("Cannot write file \"%1\". No space left on device").arg(file));
        EXPECT_EQ(ReadFile(file), before);
    }
}

TEST_P(FullDiskSave, AWriteRefusedPartWayFailsWithTheReasonAndKeepsTheFile) {
    const Saver& saver = GetParam();
    QTemporaryDir dir;
    saver.save(dir.path(), false);
    const QString file = dir.filePath(saver.fileName);
    const QByteArray before = ReadFile(file);
    ASSERT_FALSE(before.isEmpty());
    QString error;
    {
        // The limit lives only in this block, so it is lifted again before the retry below; it
        // allows the old size plus 100 bytes, which the larger save exceeds.
        const FileSizeLimit limit(before.size() + 100);
        error = ErrorOf([&] { saver.save(dir.path(), true); });
    }
    EXPECT_EQ(error, QStringLiteral("Cannot write file \"%1\". File too large").arg(file));
    EXPECT_EQ(ReadFile(file), before);
    // The same save with room to spare goes through.
    saver.save(dir.path(), true);
    // Proves the larger save really passes the limit, so the failure above came from the limit.
    EXPECT_GT(ReadFile(file).size(), before.size() + 100);
}

// Instance names come from what with spaces and hyphens removed, e.g. "CD-antigen database"
// becomes "CDantigendatabase".
INSTANTIATE_TEST_SUITE_P(EveryWriter, FullDiskSave, ::testing::ValuesIn(kSavers),
                         [](const auto& info) {
                             QString name = QString::fromLatin1(info.param.what);
                             name.remove(u' ').remove(u'-');
                             return name.toStdString();
                         });

// A save that fails must leave DBFile unchanged, and a save that succeeds switches it to the new
// path.
TEST(LibrarySave, AFailedSaveKeepsTheLibrarysFileName) {
    QTemporaryDir dir;
    const auto library = lumora::support::GaussianDyeLibrary(3);
    const QString home = dir.filePath("LumoraDB.stream");
    library->SaveToFile(home);
    ASSERT_EQ(library->DBFile, home);
    // The folder "missing" does not exist, so this save throws.
    const QString elsewhere = dir.filePath("missing/Other.stream");
    EXPECT_THROW(library->SaveToFile(elsewhere), lumora::Error);
    EXPECT_EQ(library->DBFile, home);
    library->Save(); // still goes to the file the library came from
    EXPECT_EQ(library->DBFile, home);
    const QString other = dir.filePath("Other.stream");
    library->SaveToFile(other);
    EXPECT_EQ(library->DBFile, other);
}

} // namespace
