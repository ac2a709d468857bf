// The library's loader (one buffer, points shown where they lie) against the plain field-by-field
// reading of the same bytes: the same dyes, bit for bit, the same error, for whole, cut and
// damaged streams; and the curves that share the file's buffer behave as curves of their own.
#include "common/error.h"
#include "common/stream_tools.h"
#include "common/text_helpers.h"
#include "gtest_qt.h"
#include "spectra/dyes/dye_library.h"
#include "support/byte_builder.h"
#include "support/error_of.h"
#include "support/plain_dye_reader.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <random>

using namespace lumora;
using namespace lumora::spectra;
using support::PlainLibrary;

using lumora::support::ErrorOf;

namespace {

// Loads the bytes both ways (from a stream and from a file) and compares each with the plain read.
void ExpectLoadsAsPlain(const QByteArray& bytes, const std::string& what) {
    QByteArray copy = bytes;
    QBuffer plainDevice(&copy);
    plainDevice.open(QIODevice::ReadOnly);
    const PlainLibrary plain = support::ReadPlainLibrary(plainDevice);

    QBuffer device(&copy);
    device.open(QIODevice::ReadOnly);
    TLumoraList fromStream;
    const QString streamError = ErrorOf([&] { fromStream.LoadFromStream(device); });
    EXPECT_EQ(support::DifferenceFromPlain(fromStream, streamError, plain), "") << what;
    if (plain.error.isEmpty()) {
        EXPECT_EQ(device.pos(), plainDevice.pos()) << what << ": the stream goes on after the list";
    }

    QTemporaryDir dir;
    const QString file = dir.filePath("lib.stream");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    // A file holds the library whole: bytes the plain reading leaves over make it a damaged one.
    PlainLibrary plainFile = plain;
    if (plainFile.error.isEmpty() && !plainDevice.atEnd())
        plainFile.error = common::kStreamReadError;
    TLumoraList fromFile;
    const QString fileError = ErrorOf([&] { fromFile.LoadFromFile(file); });
    EXPECT_EQ(support::DifferenceFromPlain(fromFile, fileError, plainFile), "")
        << what << " (file)";
}

// Blocks of every version with text of odd and even lengths, so the points lie at every
// alignment in the stream.
QByteArray MixedStream() {
    ByteBuilder b;
    b.Int32(1).Int32(9);
    b.Int32(1).Points({{500, 1}, {450, 0.5f}, {480, 0.75f}}).Points({{400, 0.25f}});
    b.Int32(2).Byte(1).Points({{510, 0.5f}}).Points({});
    b.Int32(3).Byte(0).String("a").String("").String("C2").String("123").Points({{1, 2}}).Points(
        {{3, 4}, {5, 6}});
    b.Int32(4)
        .Byte(1)
        .String("")
        .String("x")
        .String("")
        .String("")
        .String("old")
        .String("Cy3")
        .Points({{570, 1}, {560, 0.5f}})
        .Points({{550, 1}});
    b.Int32(5).Byte(1).String("IUPAC name").String("CCO").String("C2H6O").String("702");
    b.Byte(1).Int32(3).String("Alexa Fluor 488").String("AF488").String("");
    b.Points({{490, 0.1f}, {519, 1}, {560, 0.2f}}).Points({{480, 0.3f}, {495, 1}});
    b.Int32(5).Byte(0).String("").String("").String("").String("").Byte(0);
    b.Points({{std::nanf(""), 1}, {600, 0.5f}}).Points({{-5, -1}});
    b.Int32(5).Byte(0).String("ab").String("").String("").String("").Byte(1).Int32(1).String("PE");
    b.Points({{575, 1}, {575, 0.5f}, {575, 0.9f}}).Points({});
    b.Int32(0).Points({{1, 1}}).Points({{2, 2}});
    b.Int32(-3).Points({}).Points({{7, 7}});
    return b.Bytes();
}

} // namespace

TEST(DyeLibraryLoad, AWholeStreamLoadsAsThePlainReadingGivesIt) {
    ExpectLoadsAsPlain(MixedStream(), "mixed");
}

TEST(DyeLibraryLoad, AStreamCutAnywhereKeepsTheSameDyesAndTheSameError) {
    const QByteArray whole = MixedStream();
    for (qsizetype n = 0; n < whole.size(); ++n)
        ExpectLoadsAsPlain(whole.left(n), "cut at " + std::to_string(n));
}

TEST(DyeLibraryLoad, DamagedBytesLoadAsThePlainReadingGivesThem) {
    const QByteArray whole = MixedStream();
    std::mt19937 random(17);
    for (int i = 0; i < 400; ++i) {
        QByteArray damaged = whole;
        const int changes = 1 + int(random() % 3);
        for (int k = 0; k < changes; ++k)
            damaged[qsizetype(random() % uint32_t(damaged.size()))] = char(random());
        ExpectLoadsAsPlain(damaged, "damage " + std::to_string(i));
    }
}

TEST(DyeLibraryLoad, ALibraryWrittenAndReadAgainIsTheSame) {
    TLumoraList list;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    for (int i = 0; i < 50; ++i) {
        std::vector<TPointF> ex, em;
        for (int k = 0; k < int(u(random) * 90); ++k) {
            ex.push_back({300.0f + float(k), u(random)});
            em.push_back({400.0f + float(k) * 1.5f, u(random)});
        }
        auto dye = std::make_unique<TQZSpectrum>(ex, em, QString(i % 3, u'x') + "Dye");
        dye->IUPAC = QString(i % 5, u'i');
        list.Add(std::move(dye));
    }
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    list.SaveToStream(out);
    ExpectLoadsAsPlain(bytes, "written");
}

TEST(DyeLibraryLoad, CurvesThatShareTheFilesBufferChangeAndLiveOnTheirOwn) {
    QByteArray bytes = MixedStream();
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    auto list = std::make_unique<TLumoraList>();
    list->LoadFromStream(device);
    bytes.fill('\xFF'); // the loaded curves hold a buffer of their own

    std::unique_ptr<TQZSpectrum> kept = list->Extract(4); // the AF488 dye
    TQZSpectrum copy;
    copy.Assign(kept.get());
    list.reset(); // the buffer lives on in the dyes that show it
    ASSERT_EQ(kept->em.Count(), 3);
    EXPECT_EQ(kept->em[1], (TPointF{519, 1}));

    copy.em.SetY(1, 0.5f);
    EXPECT_EQ(kept->em[1].Y, 1.0f) << "a change stays in the curve that made it";
    EXPECT_EQ(copy.em[1].Y, 0.5f);
    kept->em.Add(600, 0.05f);
    EXPECT_EQ(kept->em.Count(), 4);
    EXPECT_EQ(copy.em.Count(), 3);
    EXPECT_EQ(kept->em.Value(519), 1.0f);
}

TEST(DyeLibraryLoad, ALoadedLibraryIsSavedBackByteForByte) {
    const QByteArray written = [] {
        TLumoraList list;
        list.Add(std::make_unique<TQZSpectrum>(std::vector<TPointF>{{350, 1}},
                                               std::vector<TPointF>{{450, 1}, {460, 0.5f}}, "A"));
        QByteArray b;
        QBuffer out(&b);
        out.open(QIODevice::WriteOnly);
        list.SaveToStream(out);
        return b;
    }();
    QByteArray copy = written;
    QBuffer in(&copy);
    in.open(QIODevice::ReadOnly);
    TLumoraList loaded;
    loaded.LoadFromStream(in);
    QByteArray again;
    QBuffer out(&again);
    out.open(QIODevice::WriteOnly);
    loaded.SaveToStream(out);
    EXPECT_EQ(again.toHex(), written.toHex());
}
