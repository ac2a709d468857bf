/*
 * Checks device functions as files, and the store that keeps them as files in one folder. A
 * function is written as a versioned binary stream, and tests save it to a buffer or a file, load
 * it back and compare every field, with NaN counted equal to NaN. A load that fails must throw and
 * leave its target unchanged. This covers a newer version, a cut file, a filter off the grid and
 * an impossible channel count. The store fixture works in a folder under a temporary directory and
 * checks which .devfn files exist after adds, replacements and failed writes.
 */
#include "common/error.h"
#include "common/stream_tools.h"
#include "gtest_qt.h"
#include "spectra/device_functions/device_function_store.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace lumora::spectra;
using namespace lumora::common;

namespace {

// A two-channel function with every saved field set. BandFit is left alone and is later checked to
// load as NaN.
std::unique_ptr<TDeviceFunction> Trained(const QString& device, const QString& sn) {
    auto f = std::make_unique<TDeviceFunction>(
        device, sn, QStringList{"V1-A", "B2-A"},
        std::vector<TChannelGeometry>{{405, 430, 470}, {488, 500.5, 520.25}});
    f->Assays = "Run 1";
    f->GeometrySource = "names";
    f->TrainedAt = 46001.5;
    f->Gain = {1.5, 0.25};
    // Gives the second channel's filter one weight that differs from the rest.
    f->Filter[1][3] = -2.5;
    f->Dyes = {"FITC", "PE"};
    f->Unmatched = {"Nope"};
    f->Regime = "full";
    f->Fit = 0.97;
    f->CVMedian = 0.5;
    return f;
}

QByteArray Bytes(const TDeviceFunction& f) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    f.SaveToStream(buffer);
    return buffer.data();
}

void Load(TDeviceFunction& f, const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    f.LoadFromStream(buffer);
}

void ExpectSame(const TDeviceFunction& a, const TDeviceFunction& b) {
    EXPECT_EQ(a.Device, b.Device);
    EXPECT_EQ(a.SN, b.SN);
    EXPECT_EQ(a.Assays, b.Assays);
    EXPECT_EQ(a.GeometrySource, b.GeometrySource);
    EXPECT_EQ(a.TrainedAt, b.TrainedAt);
    EXPECT_EQ(a.Pars, b.Pars);
    EXPECT_EQ(a.Geometry, b.Geometry);
    EXPECT_EQ(a.Gain, b.Gain);
    EXPECT_EQ(a.First, b.First);
    EXPECT_EQ(a.Filter, b.Filter);
    EXPECT_EQ(a.Dyes, b.Dyes);
    EXPECT_EQ(a.Unmatched, b.Unmatched);
    EXPECT_EQ(a.Regime, b.Regime);
    // NaN never equals itself, so each fit value must either be equal or be NaN on both sides.
    for (auto [x, y] : {std::pair{a.BandFit, b.BandFit},
                        {a.Fit, b.Fit},
                        {a.CVFit, b.CVFit},
                        {a.CVMedian, b.CVMedian}})
        EXPECT_TRUE(x == y || (std::isnan(x) && std::isnan(y))) << x << " " << y;
    EXPECT_EQ(a.Completes, b.Completes);
}

TEST(DeviceFunctionFileTest, RoundTripKeepsEveryField) {
    QTemporaryDir dir;
    const auto f = Trained("Aurora", "U1");
    const QString path = dir.filePath("x.devfn");
    // SaveToFile also records the path in FileName.
    f->SaveToFile(path);
    EXPECT_EQ(f->FileName, path);

    TDeviceFunction back;
    back.LoadFromFile(path);
    ExpectSame(back, *f);
    EXPECT_TRUE(std::isnan(back.BandFit));
    EXPECT_EQ(back.Reference, nullptr);
    EXPECT_EQ(back.FileName, path);

    // The layout: version 2, then the device name as a count and UTF-16LE.
    const QByteArray bytes = Bytes(*f);
    // The 32-bit version 2, then the 32-bit count 6 for the six characters of "Aurora", then its
    // first character as two little-endian bytes.
    EXPECT_EQ(bytes.left(10), QByteArray::fromHex("02000000060000004100"));
    // The file ends in a single byte of 1.
    EXPECT_EQ(bytes.right(1), QByteArray::fromHex("01"));
    EXPECT_EQ(Bytes(back), bytes);

    // A file that cannot be opened leaves the file name alone.
    EXPECT_THROW(back.LoadFromFile(dir.filePath("none.devfn")), lumora::Error);
    EXPECT_EQ(back.FileName, path);
}

TEST(DeviceFunctionFileTest, VersionsAndBrokenFiles) {
    const auto f = Trained("Aurora", "U1");
    const QByteArray v2 = Bytes(*f);

    TDeviceFunction target;
    target.Device = "keep";
    QByteArray v3 = v2;
    // Version 3 is refused with a message naming both versions, and the target keeps its Device.
    v3[0] = 3;
    try {
        Load(target, v3);
        FAIL();
    } catch (const lumora::Error& e) {
        EXPECT_EQ(e.message(), "Device function version 3 is newer than this program's (2)");
    }
    EXPECT_EQ(target.Device, "keep");

    // A version-1 file is the version-2 bytes without the final byte. It loads, and Completes is
    // false.
    QByteArray v1 = v2.left(v2.size() - 1);
    v1[0] = 1;
    Load(target, v1);
    EXPECT_FALSE(target.Completes);
    EXPECT_EQ(target.Device, "Aurora");
    Load(target, v2);
    EXPECT_TRUE(target.Completes);

    // Cut anywhere, the file raises and the function keeps what it held.
    for (const int cut : {2, 30, 90, 200, int(v2.size()) - 1}) {
        TDeviceFunction g;
        g.Regime = "kept";
        EXPECT_THROW(Load(g, v2.left(cut)), lumora::Error) << cut;
        EXPECT_EQ(g.Regime, "kept");
    }
}

// A version 2 file with one channel whose filter starts at first and has count weights.
QByteArray OneChannel(int32_t first, int32_t count, int32_t channels = 1) {
    // Fields are written in the order the loader reads them. Only one channel's data follows,
    // whatever channel count is written.
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    WriteInt32(b, 2);
    for (int i = 0; i < 4; ++i)
        WriteUnicodeString(b, u"x");
    WriteDouble(b, 0);
    WriteStringArray(b, {"P"});
    WriteInt32(b, channels);
    for (int i = 0; i < 4; ++i)
        WriteDouble(b, 500);
    WriteInt32(b, first);
    WriteDoubleArray(b, std::vector<double>(size_t(count), 0.5));
    WriteStringArray(b, {});
    WriteStringArray(b, {});
    WriteUnicodeString(b, u"");
    for (int i = 0; i < 4; ++i)
        WriteDouble(b, 0);
    WriteByte(b, 1);
    return b.data();
}

TEST(DeviceFunctionFileTest, FiltersMustLieOnTheGrid) {
    TDeviceFunction f;
    // A filter starting at 650 with 51 weights is accepted. 52 weights, a negative start or a
    // start of 701 are refused.
    Load(f, OneChannel(650, 51));
    EXPECT_EQ(f.First, std::vector<int32_t>{650});
    const struct { int32_t first, count; } bad[] = {{650, 52}, {-1, 3}, {701, 1}};
    for (const auto& c : bad) {
        try {
            Load(f, OneChannel(c.first, c.count));
            FAIL() << c.first;
        } catch (const lumora::Error& e) {
            EXPECT_EQ(e.message(), "Device function: channel 0 is off the grid");
        }
    }
    // A channel count no file could hold is refused before anything is allocated (sized first,
    // the largest count would not fit in memory).
    for (const int32_t channels : {0x7FFFFFFF, 100000000, -1}) {
        try {
            Load(f, OneChannel(0, 1, channels));
            ADD_FAILURE() << channels;
        } catch (const lumora::Error& e) {
            EXPECT_EQ(e.message(), "Stream Read Error") << channels;
        }
    }
    // The failed loads left the filter start from the first load.
    EXPECT_EQ(f.First, std::vector<int32_t>{650});
}

// A function with a geometry beyond the grid and no trained filter still saves and reads back
// unchanged.
TEST(DeviceFunctionFileTest, UntrainedBandBeyondTheGridIsStoredAndReadBack) {
    QTemporaryDir dir;
    TDeviceFunction f("NIR", "", {"IR"}, {{785, 1100, 1200}});
    f.SaveToFile(dir.filePath("nir.devfn"));
    TDeviceFunction back;
    back.LoadFromFile(dir.filePath("nir.devfn"));
    EXPECT_EQ(back.Geometry, f.Geometry);
}

class DeviceFunctionStoreTest : public ::testing::Test {
protected:
    // A folder that does not exist yet, under the temporary directory.
    QString Dir() const { return tmp.path() + "/Lumora/DeviceFunctions"; }
    QStringList Files() const {
        // The .devfn names, sorted so that comparisons do not depend on the order the directory
        // lists them in.
        QStringList names = QDir(Dir()).entryList({"*.devfn"}, QDir::Files);
        names.sort();
        return names;
    }
    QTemporaryDir tmp;
};

TEST_F(DeviceFunctionStoreTest, MissingFolderThenFirstAdd) {
    TDeviceFunctions store(Dir());
    // The store keeps its folder with a trailing slash.
    EXPECT_EQ(store.Dir, Dir() + "/");
    store.Load();
    EXPECT_EQ(store.Count(), 0);
    EXPECT_EQ(store.Find("a", "b"), -1);
    // Loading from a missing folder does not create it.
    EXPECT_FALSE(QDir(Dir()).exists());

    EXPECT_EQ(store.AddOrReplace(Trained("a/b", "1")), 0);
    EXPECT_EQ(store.AddOrReplace(Trained("", "")), 1);
    // A '/' in the device becomes '_', the device and serial are joined by a space, and an empty
    // caption gives the file name Device.
    EXPECT_EQ(Files(), QStringList({"Device.devfn", "a_b 1.devfn"}));
    EXPECT_EQ(store[0].FileName, store.Dir + "a_b 1.devfn");
}

TEST_F(DeviceFunctionStoreTest, LoadSortsByCaptionAndSkipsBadFiles) {
    {
        TDeviceFunctions store(Dir());
        store.AddOrReplace(Trained("zeta", ""));
        store.AddOrReplace(Trained("Alpha", "2"));
        store.AddOrReplace(Trained("beta", ""));
    }
    // A file cut off after its parameter names, a newer one and a file of another kind.
    QFile::copy(Dir() + "/beta.devfn", Dir() + "/cut.devfn");
    QFile cut(Dir() + "/cut.devfn");
    ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
    // Cuts a copy of beta after its parameter names, as the comment above says.
    cut.resize(4 + (4 + 8) + 4 + 2 * (4 + 10) + 8 + 4 + 2 * (4 + 8));
    cut.close();
    QFile newer(Dir() + "/newer.devfn");
    ASSERT_TRUE(newer.open(QIODevice::WriteOnly));
    newer.write(QByteArray::fromHex("09000000"));
    newer.close();
    // A folder with the .devfn suffix, which must be skipped.
    QDir().mkpath(Dir() + "/sub.devfn");

    TDeviceFunctions store(Dir());
    store.Load();
    // Only the three good files load, sorted by caption ignoring case.
    ASSERT_EQ(store.Count(), 3);
    EXPECT_EQ(store[0].Caption(), "Alpha 2");
    EXPECT_EQ(store[1].Caption(), "beta");
    EXPECT_EQ(store[2].Caption(), "zeta");
    EXPECT_EQ(store[1].FileName, store.Dir + "beta.devfn");
    // Find ignores case and the spaces around each part.
    EXPECT_EQ(store.Find(" ALPHA", "2 "), 0);
}

TEST_F(DeviceFunctionStoreTest, ReplaceWritesTheNewFileAndRemovesTheOld) {
    TDeviceFunctions store(Dir());
    store.AddOrReplace(Trained("Aurora", "U1"));
    store.AddOrReplace(Trained("Other", ""));
    auto again = Trained(" aurora", "u1 ");
    again->Regime = "second";
    // The caption matches the first entry once case and spaces are ignored, so it replaces index
    // 0. Its file is named from the new caption and the old file goes.
    EXPECT_EQ(store.AddOrReplace(std::move(again)), 0);
    EXPECT_EQ(store.Count(), 2);
    EXPECT_EQ(store[0].Regime, "second");
    EXPECT_EQ(Files(), QStringList({"Other.devfn", "aurora u1.devfn"}));

    // The same caption: the file is overwritten, not lost.
    auto third = Trained("aurora", "u1");
    third->Regime = "third";
    store.AddOrReplace(std::move(third));
    EXPECT_EQ(Files(), QStringList({"Other.devfn", "aurora u1.devfn"}));
    TDeviceFunctions reloaded(Dir());
    reloaded.Load();
    ASSERT_EQ(reloaded.Count(), 2);
    EXPECT_EQ(reloaded[0].Regime, "third");
}

// "A" with "B C" and "A B" with "C" lead to the same file name, so the second gets " (2)".
TEST_F(DeviceFunctionStoreTest, CaptionsSharingAFileNameGetTheirOwnFiles) {
    TDeviceFunctions store(Dir());
    store.AddOrReplace(Trained("A", "B C"));
    store.AddOrReplace(Trained("A B", "C"));
    // A file the store could not read is not overwritten either.
    QFile newer(Dir() + "/X.devfn");
    ASSERT_TRUE(newer.open(QIODevice::WriteOnly));
    newer.write(QByteArray::fromHex("09000000"));
    newer.close();
    store.AddOrReplace(Trained("X", ""));
    EXPECT_EQ(Files(), QStringList({"A B C (2).devfn", "A B C.devfn", "X (2).devfn", "X.devfn"}));
    // The file the store could not read keeps its four bytes.
    EXPECT_EQ(QFile(Dir() + "/X.devfn").size(), 4);

    TDeviceFunctions reloaded(Dir());
    reloaded.Load();
    EXPECT_EQ(reloaded.Count(), 3);
    EXPECT_NE(reloaded.Find("A", "B C"), reloaded.Find("A B", "C"));
}

TEST_F(DeviceFunctionStoreTest, AFailedWriteKeepsTheReplacedFunctionsFile) {
    TDeviceFunctions store(Dir());
    store.AddOrReplace(Trained("Aurora", ""));
    const QString old = store[0].FileName;
    // The file's place is taken by a folder: renaming the new file over it fails.
    ASSERT_TRUE(QFile::remove(old));
    ASSERT_TRUE(QDir().mkpath(old + "/inner"));
    // The new file cannot be renamed over the folder. The store keeps one entry with an empty
    // FileName, and the folder stays in place.
    EXPECT_THROW(store.AddOrReplace(Trained("Aurora", "")), lumora::Error);
    EXPECT_TRUE(QDir(old + "/inner").exists());
    EXPECT_EQ(store.Count(), 1);
    EXPECT_TRUE(store[0].FileName.isEmpty());
    EXPECT_EQ(QDir(Dir()).entryList(QDir::Files), QStringList()); // no temporary file left
}

TEST_F(DeviceFunctionStoreTest, FolderThatCannotBeMade) {
    // A plain file where the Lumora folder should be stops the store's folder from being made, so
    // the add throws.
    QFile blocker(tmp.path() + "/Lumora");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TDeviceFunctions store(Dir());
    EXPECT_THROW(store.AddOrReplace(Trained("A", "")), lumora::Error);
}

} // namespace
