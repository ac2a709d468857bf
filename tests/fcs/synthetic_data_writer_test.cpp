// The synthetic test-data files: names, keywords, the values of each kind of file and noise,
// the reproducible draw order and what a failure leaves behind.
#include "common/error.h"
#include "common/random_numbers.h"
#include "fcs/synthetic_data_writer.h"
#include "fcs_file_check.h"
#include "gtest_qt.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace lumora::fcs;

namespace {

// Each name holds a '/', and $P1N and $P3N must still come back whole.
const QStringList kChannels = {"405nm - 450/50", "488nm - 530/30", "640nm - 780/LP"};

// Builds settings for additive noise: Poisson is off, the level is the noise level and events is
// the event count per file.
TTestDataSettings Additive(float level, int events) {
    TTestDataSettings s;
    s.Poisson = false;
    s.NoiseLevel = level;
    s.EventCount = events;
    return s;
}

// Builds settings for Poisson counts: photons scales the signal to a count rate and events is the
// event count per file.
TTestDataSettings Poisson(double photons, int events) {
    TTestDataSettings s;
    s.Poisson = true;
    s.Photons = photons;
    s.EventCount = events;
    return s;
}

QStringList Names(const QStringList& paths) {
    QStringList names;
    for (const QString& p : paths)
        names.append(QFileInfo(p).fileName());
    return names;
}

} // namespace

// Wells run twelve to a row. 11 is the last of row A, giving A12; 12 starts row B; and 25 = 2 × 12
// + 1 gives C2.
TEST(TestDataWriter, WellNames) {
    const std::pair<int, const char*> cases[] = {
        {0, "Well_A1"}, {11, "Well_A12"}, {12, "Well_B1"}, {24, "Well_C1"}, {25, "Well_C2"}};
    for (const auto& [n, name] : cases)
        EXPECT_EQ(WellName(n), name) << n;
}

TEST(TestDataWriter, MixtureWeightsAndTheirFilText) {
    // Weights are divided by the largest, so {2, 1} gives {1, 0.5}. All zeros stay zero, and blank
    // entries count as 1.
    EXPECT_EQ(MixtureWeights({"2", "1"}), (std::vector<float>{1.0f, 0.5f}));
    EXPECT_EQ(MixtureWeights({"0", "0"}), (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(MixtureWeights({"", " ", "0.5"}), (std::vector<float>{1.0f, 1.0f, 0.5f}));
    // MixtureFil writes each weight as a rounded percent, each preceded by a space.
    EXPECT_EQ(MixtureFil({1.0f, 0.5f, 1.0f}), " 100 50 100");
    EXPECT_EQ(MixtureFil({0.125f}), " 12"); // 12.5 rounds to even
    try {
        MixtureWeights({"1", "abc"});
        FAIL();
    } catch (const lumora::Error& e) {
        EXPECT_EQ(e.message(), "'abc' is not a valid floating point value");
    }
}

TEST(TestDataWriter, FileNamesKeywordsAndExactValues) {
    QTemporaryDir dir;
    const std::vector<std::vector<float>> sigs = {{65536.f, 0.f, 100.5f}, {0.f, 32768.f, 1.f}};
    // Two dyes and two mixtures give five files: NoDye first, then one file per dye, then one per
    // mixture. The '/' in "PE/Cy7" becomes '_' in the file name.
    TTestDataWriter writer(dir.path(), kChannels, {"PE/Cy7", "FITC"}, sigs, Additive(0, 4));
    const QStringList written = writer.WriteAll({{"2", "1"}, {"", ""}});
    EXPECT_EQ(Names(written), QStringList({"Well_A1_NoDye.fcs", "Well_A2_PE_Cy7.fcs",
                                           "Well_A3_FITC.fcs", "Well_A4_2.fcs", "Well_A5_.fcs"}));
    // The folder listing includes hidden files, so no leftover temporary file may sit beside the
    // five written files.
    QStringList onDisk = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_EQ(onDisk, Names(written));

    // With noise 0, each event is the weighted sum of the dye signals. Weights {1, 0.5} give
    // 65536, 32768 × 0.5 = 16384 and 100.5 + 1 × 0.5 = 101, stored as a float. Blank weights {1,
    // 1} give 65536, 32768 and 101.5.
    const std::vector<std::vector<double>> expected = {{0, 0, 0},
                                                       {65536, 0, 100.5},
                                                       {0, 32768, 1},
                                                       {65536, 16384, double(float(100.5 + 0.5))},
                                                       {65536, 32768, 101.5}};
    // Single-dye files put their base name in $FIL, and mixture files put the MixtureFil text of
    // their weights.
    const QStringList fil = {"Well_A1_NoDye", "Well_A2_PE_Cy7", "Well_A3_FITC", " 100 50",
                             " 100 100"};
    for (int f = 0; f < written.size(); ++f) {
        SCOPED_TRACE(written[f].toStdString());
        const fcscheck::FcsContent c = fcscheck::ReadFcsByLayout(written[f]);
        ASSERT_TRUE(c.error.isEmpty()) << c.error.toStdString();
        EXPECT_EQ(c.Value("$FIL"), fil[f]);
        EXPECT_EQ(c.Value("$PAR"), "3");
        EXPECT_EQ(c.Value("$TOT"), "4");
        EXPECT_EQ(c.Value("$P1N"), "405nm - 450/50");
        EXPECT_EQ(c.Value("$P3N"), "640nm - 780/LP");
        EXPECT_EQ(c.Value("$P2E"), "0,0");
        EXPECT_EQ(c.Value("$P1B"), "32");
        ASSERT_EQ(c.events.size(), 4u);
        for (const auto& event : c.events)
            EXPECT_EQ(event, expected[size_t(f)]);
    }
    // Ranges follow the data, never below 1024.
    const fcscheck::FcsContent mix = fcscheck::ReadFcsByLayout(written[3]);
    EXPECT_EQ(mix.Value("$P1R"), "65536");
    EXPECT_EQ(mix.Value("$P2R"), "16384");
    // The third channel of the mixture file peaks at 101, so its range is raised to the floor of
    // 1024.
    EXPECT_EQ(mix.Value("$P3R"), "1024");
}

TEST(TestDataWriter, AdditiveNoiseIsOneSidedAndRepeatsBitForBit) {
    const std::vector<std::vector<float>> sigs = {{1000.f, 2000.f, 0.f}};
    // The generator is reset before each run, so both runs draw the same sequence and must write
    // the same bytes.
    const auto run = [&](const QString& folder) {
        lumora::common::InitRandomNumbers();
        TTestDataWriter writer(folder, kChannels, {"A"}, sigs, Additive(0.05f, 300));
        return writer.WriteAll({{"1"}});
    };
    QTemporaryDir first, second;
    const QStringList a = run(first.path());
    const QStringList b = run(second.path());
    ASSERT_EQ(a.size(), 3);
    // The values follow file -> event -> channel, one normal draw per value.
    lumora::common::InitRandomNumbers();
    // A level of 0.05 is a share of 65536, which is 3276.8 per unit of g + 3.
    const double level = 65536.0 * double(0.05f);
    int zeros = 0, values = 0;
    for (int f = 0; f < a.size(); ++f) {
        const fcscheck::FcsContent ca = fcscheck::ReadFcsByLayout(a[f]);
        const fcscheck::FcsContent cb = fcscheck::ReadFcsByLayout(b[f]);
        ASSERT_TRUE(ca.error.isEmpty() && cb.error.isEmpty());
        EXPECT_EQ(ca.events, cb.events);
        // Both dye file A and the mixture with weight 1 carry sigs[0], while NoDye carries zeros.
        const std::vector<float> signal = f == 0 ? std::vector<float>(3, 0.f) : sigs[0];
        for (const auto& event : ca.events)
            for (size_t j = 0; j < 3; ++j) {
                const double g = lumora::common::RandomGaussian();
                ASSERT_EQ(event[j],
                          double(float(double(signal[j]) + level * std::max(0.0, g + 3.0))));
                ASSERT_GE(event[j], double(signal[j]));
                zeros += event[j] == double(signal[j]);
                ++values;
            }
    }
    // There are 3 files × 300 events × 3 channels = 2700 values. At about 0.13 % that is roughly
    // 3.5 expected zeros, well under the bound of 27.
    EXPECT_LT(zeros, values / 100); // g below -3: about 0.13 %
}

TEST(TestDataWriter, PoissonCounts) {
    QTemporaryDir dir;
    const std::vector<std::vector<float>> sigs = {{2.0f, 0.5f, 0.0f}};
    TTestDataWriter writer(dir.path(), kChannels, {"A"}, sigs, Poisson(10, 2000));
    // With no mixtures, only the NoDye and dye files are written.
    const QStringList written = writer.WriteAll({});
    ASSERT_EQ(written.size(), 2);
    const fcscheck::FcsContent none = fcscheck::ReadFcsByLayout(written[0]);
    for (const auto& event : none.events)
        EXPECT_EQ(event, (std::vector<double>{0, 0, 0}));
    const fcscheck::FcsContent dye = fcscheck::ReadFcsByLayout(written[1]);
    ASSERT_EQ(dye.events.size(), 2000u);
    std::vector<double> mean(3, 0.0);
    for (const auto& event : dye.events)
        for (size_t j = 0; j < 3; ++j) {
            ASSERT_EQ(event[j], std::floor(event[j]));
            ASSERT_GE(event[j], 0.0);
            mean[j] += event[j] / 2000.0;
        }
    // Means are photons × signal: 10 × 2 = 20 and 10 × 0.5 = 5. Standard errors of sqrt(20 / 2000)
    // = 0.1 and sqrt(5 / 2000) = 0.05 put both tolerances at six of them. A zero signal gives
    // exactly zero.
    EXPECT_NEAR(mean[0], 20.0, 0.6);
    EXPECT_NEAR(mean[1], 5.0, 0.3);
    EXPECT_EQ(mean[2], 0.0);

    // No photons: nothing but zeros.
    QTemporaryDir dark;
    // With a photon count of 0, even the dye and mixture files hold only zeros.
    TTestDataWriter noPhotons(dark.path(), kChannels, {"A"}, sigs, Poisson(0, 50));
    for (const QString& path : noPhotons.WriteAll({{"1"}}))
        for (const auto& event : fcscheck::ReadFcsByLayout(path).events)
            EXPECT_EQ(event, (std::vector<double>{0, 0, 0}));
}

// A decimal photon count is a count: 2.5 photons per unit of signal give means of 2.5 x signal.
TEST(TestDataWriter, DecimalPhotonCounts) {
    QTemporaryDir dir;
    TTestDataWriter writer(dir.path(), kChannels, {"A"}, {{2.0f, 0.5f, 0.0f}}, Poisson(2.5, 4000));
    const fcscheck::FcsContent dye = fcscheck::ReadFcsByLayout(writer.WriteAll({})[1]);
    ASSERT_EQ(dye.events.size(), 4000u);
    std::vector<double> mean(3, 0.0);
    for (const auto& event : dye.events)
        for (size_t j = 0; j < 3; ++j)
            mean[j] += event[j] / 4000.0;
    // Standard errors sqrt(5 / 4000) = 0.035 and sqrt(1.25 / 4000) = 0.018: five of them.
    EXPECT_NEAR(mean[0], 5.0, 0.18);
    EXPECT_NEAR(mean[1], 1.25, 0.09);
    EXPECT_EQ(mean[2], 0.0);
}

// Every file names its instrument as the cytometer, and a comma in a channel name (which FCS
// forbids in $PnN) becomes "_".
TEST(TestDataWriter, CytometerAndChannelNames) {
    QTemporaryDir dir;
    TTestDataSettings settings = Additive(0.0f, 2);
    settings.Cytometer = "Spectro 5L";
    // The second channel, "UV,1", holds a comma and must come back as "UV_1".
    TTestDataWriter writer(dir.path(), {"405nm - 450/50", "UV,1"}, {"A"}, {{1.f, 2.f}}, settings);
    const QStringList written = writer.WriteAll({{"1"}});
    ASSERT_EQ(written.size(), 3);
    for (const QString& path : written) {
        const fcscheck::FcsContent c = fcscheck::ReadFcsByLayout(path);
        ASSERT_TRUE(c.error.isEmpty()) << c.error.toStdString();
        EXPECT_EQ(c.Value("$CYT"), "Spectro 5L");
        EXPECT_EQ(c.Value("$P2N"), "UV_1");
    }
    // A second, independent reader must be installed; the test then checks that it also reads the
    // $CYT of every written file.
    const QString missing = fcscheck::NpmReaderMissing();
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    for (const fcscheck::FcsContent& c : fcscheck::ReadFcsWithNpm(written)) {
        ASSERT_TRUE(c.error.isEmpty()) << c.error.toStdString();
        EXPECT_EQ(c.Value("$CYT"), "Spectro 5L");
    }
    // Without an instrument's name the program names itself.
    QTemporaryDir other;
    TTestDataWriter unnamed(other.path(), kChannels, {"A"}, {{1.f, 2.f, 3.f}}, Additive(0, 1));
    EXPECT_EQ(fcscheck::ReadFcsByLayout(unnamed.WriteAll({})[0]).Value("$CYT"), "Lumora");
}

// With zero events the files are still valid FCS with $TOT 0 and no data.
TEST(TestDataWriter, NoEventsGivesEmptyFiles) {
    QTemporaryDir dir;
    TTestDataWriter writer(dir.path(), kChannels, {"A"}, {{1.f, 2.f, 3.f}}, Additive(0.05f, 0));
    for (const QString& path : writer.WriteAll({{"1"}})) {
        const fcscheck::FcsContent c = fcscheck::ReadFcsByLayout(path);
        ASSERT_TRUE(c.error.isEmpty()) << c.error.toStdString();
        EXPECT_EQ(c.Value("$TOT"), "0");
        EXPECT_TRUE(c.events.empty());
    }
}

TEST(TestDataWriter, AFailureStopsTheRunAndKeepsEarlierFilesWhole) {
    QTemporaryDir dir;
    // A folder in the place of the second file: it cannot be replaced by a file.
    ASSERT_TRUE(QDir(dir.path()).mkdir("Well_A2_B.fcs"));
    TTestDataWriter writer(dir.path(), kChannels, {"B", "C"}, {{1.f, 2.f, 3.f}, {3.f, 2.f, 1.f}},
                           Additive(0.0f, 5));
    // The first file, NoDye, is written; the second cannot replace the folder, so WriteAll throws
    // at that point.
    EXPECT_THROW(writer.WriteAll({{"1", "1"}}), lumora::Error);
    const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    // The listing holds files only, so the blocking folder does not appear, and the first file is
    // still readable.
    EXPECT_EQ(files, QStringList({"Well_A1_NoDye.fcs"}));
    EXPECT_TRUE(fcscheck::ReadFcsByLayout(dir.filePath(files.value(0))).error.isEmpty());

    // A mixture weight that is not a number stops before that mixture's file.
    QTemporaryDir other;
    TTestDataWriter second(other.path(), kChannels, {"B"}, {{1.f, 2.f, 3.f}}, Additive(0.0f, 5));
    // NoDye, B and the mixture "1" are written; "x" then throws before its file, so the mixture
    // "2" is never reached.
    EXPECT_THROW(second.WriteAll({{"1"}, {"x"}, {"2"}}), lumora::Error);
    EXPECT_EQ(QDir(other.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST(TestDataWriter, LongNamesAreCutToAFileNameLength) {
    QTemporaryDir dir;
    TTestDataWriter writer(dir.path(), kChannels, {QString(400, 'x')}, {{1.f, 2.f, 3.f}},
                           Additive(0.0f, 1));
    const QStringList written = writer.WriteAll({});
    ASSERT_EQ(written.size(), 2);
    // A 400-character dye name is cut so that the whole file name, extension included, is 255
    // characters long.
    EXPECT_EQ(QFileInfo(written[1]).fileName().size(), 255);
    EXPECT_TRUE(QFileInfo::exists(written[1]));
}
