/*
 * Checks how the training-data code turns a cytometer's channel names or instrument definition
 * into per-channel laser and band edges, lists installed instruments matching a channel count and
 * name, and groups stored assays into per-instrument configurations before building a training set
 * of normalised dye spectra. InstalledDevicesTest prepares a temporary home, program folders, an
 * error log and a Devices folder, and undoes them in reverse order. TrainingDataTest opens a
 * spectrum collection on a new empty file and fills a library with three synthetic dyes. Assays
 * are added through AddAssay before BuildDeviceConfigs, and a configuration plus parsed geometry
 * is needed before BuildTrainingSet.
 */
#include "common/error_log.h"
#include "common/program_folders.h"
#include "gtest_qt.h"
#include "spectra/device_functions/spectrum_collection.h"
#include "spectra/device_functions/training_data.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/dyes/dye_spectrum.h"
#include "spectra/instruments/device_spectra.h"
#include "support/files.h"
#include "support/synthetic_dye.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::spectra;

namespace {

// Each case gives laser and band edges: "450/50" is centre 450 with 25 on each side (425 to 475),
// LP runs to 1000, SP starts at 300, and a bare peak like "421nm" gets the default 10 nm width
// (416 to 426). On laser 405 the gaps 20 and 30 give a median width of 25, so 420 becomes 407.5 to
// 432.5, and the lone 530 on 488 also gets 25.
TEST(ChannelGeometryTest, ParsesNamesOfChannels) {
    struct Case {
        QStringList names;
        bool ok;
        // Left empty for failing cases, since only successful parses are compared.
        std::vector<TChannelGeometry> want;
    };
    const std::vector<Case> cases = {
        {{"405nm - 450/50"}, true, {{405, 425, 475}}},
        {{"405nm - 450/LP"}, true, {{405, 450, 1000}}},
        {{"405nm - 450 / sp"}, true, {{405, 300, 450}}},
        {{"405nm - BV421 421nm"}, true, {{405, 416, 426}}},
        {{"405.5nm - 450.5/50.5"}, true, {{405, 424.75, 475.25}}},
        // No widths: the median spacing of neighbours on one laser.
        {{"405nm - 420", "405nm - 440", "405nm - 470", "488nm - 530"},
         true,
         {{405, 407.5, 432.5}, {405, 427.5, 452.5}, {405, 457.5, 482.5}, {488, 517.5, 542.5}}},
        // A width of 0 falls back to the default width (10 nm without neighbours).
        {{"405nm - 450/0", "488nm - 530/30"}, true, {{405, 445, 455}, {488, 515, 545}}},
        // Numbers outside 250-1100 are passed over.
        {{"200 405nm 450/40"}, true, {{405, 430, 470}}},
        {{"FSC-A"}, false, {}},
        {{"405nm - 450/50", "B530-A"}, false, {}},
        {{"640nm - 1200/40"}, false, {}},
        {{}, false, {}},
    };
    for (const Case& c : cases) {
        std::vector<TChannelGeometry> g;
        EXPECT_EQ(ParseChannelGeometry(c.names, g), c.ok) << c.names.join("|").toStdString();
        // The output is sized to the name count even when parsing fails, so an empty list gives an
        // empty result.
        EXPECT_EQ(g.size(), size_t(c.names.size()));
        if (c.ok)
            EXPECT_EQ(g, c.want) << c.names.join("|").toStdString();
    }
}

// A zero-width band {450, 0, 0} becomes 449 to 451, and a negative upper width on 780 opens the
// band to 1000. The unchecked red laser still yields a channel, and the ini path never has to
// exist.
TEST(ChannelGeometryTest, FromAnInstrumentDefinition) {
    TDeviceInfo info(QStringLiteral("/nonexistent/none.ini"));
    auto violet = std::make_unique<TBandList>();
    violet->LaserWL = 405;
    violet->Add({450, 25, 25});
    violet->Add({450, 0, 0});
    auto red = std::make_unique<TBandList>();
    red->LaserWL = 640;
    red->Checked = false;
    red->Add({780, 20, -1});
    info.Lasers.Add(std::move(violet));
    info.Lasers.Add(std::move(red));
    const std::vector<TChannelGeometry> want = {{405, 425, 475}, {405, 449, 451}, {640, 760, 1000}};
    EXPECT_EQ(GeometryFromDevice(info), want);
}

class InstalledDevicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        common::InitProgramFolders("/opt/apps/lumora");
        common::InitErrorLog();
        devices = common::Folders().DataDir + "Devices";
        ASSERT_TRUE(QDir().mkpath(devices));
    }
    // Shuts down in the reverse order of SetUp.
    void TearDown() override {
        DoneInstalledDevices();
        common::DoneErrorLog();
        common::DoneProgramFolders();
    }
    lumora::support::TempHome home{QStringLiteral("cfg")};
    QString devices;
};

TEST_F(InstalledDevicesTest, MatchingDevicesPutNameMatchesFirst) {
    // Before InitInstalledDevices there is no instrument list, so no name can match.
    EXPECT_TRUE(MatchingDevices(2, "Aurora").empty()); // no instrument list yet
    ASSERT_TRUE(lumora::support::WriteFile(
        devices + "/1.ini", "[Header]\nDeviceName=Spectro One\n[405]\n450=50\n525=50\n"));
    ASSERT_TRUE(lumora::support::WriteFile(devices + "/2.ini",
                                           "[Header]\nDeviceName=Other\n[488]\n530=30\n580=30\n"));
    ASSERT_TRUE(lumora::support::WriteFile(devices + "/3.ini",
                                           "[Header]\nDeviceName=Three\n[488]\n530=30\n"));
    ASSERT_TRUE(lumora::support::WriteFile(
        devices + "/4.ini", "[Header]\nDeviceName=my other box\n[640]\n670=30\n700=30\n"));
    // Four instruments: two-channel ones on 405, 488 and 640, and a one-channel one on 488.
    InitInstalledDevices();
    const auto names = [](const std::vector<TDeviceInfo*>& list) {
        QStringList out;
        for (const TDeviceInfo* d : list)
            out << d->DeviceName;
        return out;
    };
    EXPECT_EQ(names(MatchingDevices(2, "")), QStringList({"Spectro One", "Other", "my other box"}));
    // The first argument is the channel count. The name is trimmed and matched without case, also
    // inside longer names such as "my other box", and matches come first, followed by the
    // remaining devices of that count.
    EXPECT_EQ(names(MatchingDevices(2, " OTHER ")),
              QStringList({"Other", "my other box", "Spectro One"}));
    EXPECT_EQ(names(MatchingDevices(1, "x")), QStringList({"Three"}));
    EXPECT_TRUE(MatchingDevices(5, "").empty());
}

// Builds a library dye from two Gaussian curves for the config and training tests to match against
// by name.
std::unique_ptr<TQZSpectrum> LibraryDye(const QString& name, double peak) {
    return lumora::support::SyntheticDye(
        name, lumora::support::GaussianCurve(350, 520, float(peak - 40), 25),
        lumora::support::GaussianCurve(400, 800, float(peak), 20));
}

class TrainingDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath("SpectrumDB.DB");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        db = std::make_unique<TSpectrumCollection>(path);
        library.Add(LibraryDye("Alpha Blue", 450));
        library.Add(LibraryDye("Beta Green", 520));
        library.Add(LibraryDye("Gamma Red", 600));
    }
    // Every dye row becomes one spectrum whose data is sized to its vector before the values are
    // copied in. The collection then stores the assay with its spectra.
    TAssayData AddAssay(const QString& name, const QString& device, const QString& sn,
                        const QStringList& pars,
                        const std::vector<std::pair<QString, std::vector<double>>>& dyes) {
        TAssayData a;
        a.Description = name;
        a.Device = device;
        a.SN = sn;
        a.Pars = pars;
        std::vector<TSpectrumData> spectra;
        for (const auto& [dye, s] : dyes) {
            TSpectrumData d;
            d.Dye = dye;
            d.Data.SetSize(int(s.size()));
            d.Data.S = s;
            spectra.push_back(d);
        }
        db->Add(a, spectra);
        return a;
    }
    QTemporaryDir dir;
    std::unique_ptr<TSpectrumCollection> db;
    TLumoraList library;
};

// Run 1 and Run 2 share one configuration because device, serial and channel names match after
// trimming and ignoring case. Run 3 has other channel names and serial 8 is another instrument,
// which gives three configurations.
TEST_F(TrainingDataTest, ConfigurationsPerInstrumentAndChannelList) {
    const QStringList pars = {"405nm - 450/50", "488nm - 530/30"};
    AddAssay("Run 1", "Cyto", "7", pars, {{"alpha blue", {10, 1}}, {"Mystery", {1, 1}}});
    AddAssay("Run 2", " CYTO ", "7 ", {"405NM - 450/50", "488NM - 530/30"},
             {{"AlphaBlue", {9, 2}}, {"Beta Green", {1, 8}}, {"mystery", {2, 2}}});
    AddAssay("Run 3", "Cyto", "7", {"V1-A", "B1-A", "B2-A"}, {{"Gamma Red", {0, 1, 5}}});
    AddAssay("Empty", "Cyto", "7", pars, {});
    AddAssay("Other", "Cyto", "8", pars, {{"Gamma Red", {1, 3}}});

    const auto configs = BuildDeviceConfigs(*db, library);
    ASSERT_EQ(configs.size(), 3u);
    const TDeviceConfig* main = nullptr;
    const TDeviceConfig* named = nullptr;
    for (const auto& c : configs) {
        if (c.SN == "7" && c.Pars.size() == 2)
            main = &c;
        if (c.SN == "7" && c.Pars.size() == 3)
            named = &c;
    }
    ASSERT_NE(main, nullptr);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(main->Device.toUpper(), "CYTO"); // trimmed, as the first assay in device order has it
    // "Empty" has no spectra, so it is left out of AssayNames but kept in DeviceAssays.
    EXPECT_EQ(main->AssayNames.split(", ").size(), 2);
    EXPECT_TRUE(main->AssayNames.contains("Run 1"));
    EXPECT_TRUE(main->AssayNames.contains("Run 2"));
    EXPECT_EQ(main->DeviceAssays.size(), 4u); // every assay of Cyto 7, also the empty one
    EXPECT_EQ(named->DeviceAssays.size(), 4u);
    // Counts every spectrum of Run 1 and Run 2, matched or not: 2 + 3 = 5.
    EXPECT_EQ(main->Spectra, 5);
    EXPECT_EQ(main->Dyes, QStringList({"Alpha Blue", "Beta Green"}));
    // "Mystery" and "mystery" are one unmatched name, while "alpha blue" and "AlphaBlue" both
    // resolve to Alpha Blue.
    EXPECT_EQ(main->Unmatched.size(), 1);
    EXPECT_EQ(main->Unmatched[0].compare("mystery", Qt::CaseInsensitive), 0);
    EXPECT_EQ(named->Dyes, QStringList({"Gamma Red"}));
}

// Each Alpha Blue spelling is divided by its maximum, giving {1, 0.5, -0.1}, {1, 1, 0} and {1,
// 0.5, 0}. The second channel averages to 2/3, and negatives count as 0, so the third channel is
// exactly 0.
TEST_F(TrainingDataTest, TrainingSetAveragesNormalisedVectorsPerLibraryDye) {
    const QStringList pars = {"405nm - 450/50", "488nm - 530/30", "488nm - 610/20"};
    AddAssay("Run 1", "Cyto", "", pars,
             {{"Alpha Blue", {10, 5, -1}},
              {"alphablue", {4, 4, 0}},
              {"Alpha-Blue", {2, 1, 0}},
              {"Dark", {0, -2, 0}},
              {"Gamma Red", {0, 0, 0}},
              {"Beta Green", {1, 8, 2}}});
    const auto configs = BuildDeviceConfigs(*db, library);
    ASSERT_EQ(configs.size(), 1u);
    std::vector<TChannelGeometry> geometry;
    ASSERT_TRUE(ParseChannelGeometry(pars, geometry));
    // Needs the geometry parsed from the same channel names as the configuration.
    const TTrainingSet ts = BuildTrainingSet(*db, library, configs[0], geometry);
    ASSERT_EQ(ts.Count(), 2); // Gamma Red has no positive value, Dark is not in the library
    const int a = ts.Dyes.indexOf("Alpha Blue");
    ASSERT_GE(a, 0);
    EXPECT_TRUE(ts.Dyes.contains("Beta Green"));
    EXPECT_NEAR(ts.Target[size_t(a)][0], 1.0, 1e-15);
    EXPECT_NEAR(ts.Target[size_t(a)][1], (0.5 + 1.0 + 0.5) / 3, 1e-15);
    EXPECT_EQ(ts.Target[size_t(a)][2], 0);
    ASSERT_EQ(ts.Ex[size_t(a)].size(), 3u);
    // Channels 2 and 3 both sit on the 488 laser, so their excitation values are equal.
    EXPECT_EQ(ts.Ex[size_t(a)][1], ts.Ex[size_t(a)][2]); // same laser
    EXPECT_EQ(ts.Em[size_t(a)].size(), size_t(kGridPoints));

    // No usable spectra at all: an empty set.
    TDeviceConfig none = configs[0];
    // The set is drawn only from the configuration's own assays, so clearing them leaves nothing.
    none.DeviceAssays.clear();
    EXPECT_EQ(BuildTrainingSet(*db, library, none, geometry).Count(), 0);
}

} // namespace
