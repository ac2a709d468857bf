/*
 * Exercises the signal side of an instrument: a band's sum of a curve over whole wavelengths,
 * channel names in centre and width form, the dye signal matrix with its Stokes-only and
 * unchecked-laser rules, and FindSubset with its errors and faint-dye floor. Instruments come
 * either from INI text written to a temporary folder through InstrumentFile or from the shipped
 * Devices folder under LUMORA_SOURCE_DIR. Most expected values come from the linear ramp dye, so
 * each signal is the excitation at the laser times a RampSum.
 */
#include "common/error.h"
#include "gtest_qt.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/dyes/dye_spectrum.h"
#include "spectra/dyes/point_list.h"
#include "spectra/instruments/channel_name.h"
#include "spectra/instruments/device_spectra.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace lumora;
using namespace lumora::spectra;
using lumora::common::TPointF;

namespace {

TQZPointList Curve(std::vector<TPointF> points) {
    return TQZPointList(points);
}

std::unique_ptr<TQZSpectrum> Dye(const QString& name, std::vector<TPointF> ex,
                                 std::vector<TPointF> em) {
    return std::make_unique<TQZSpectrum>(ex, em, name);
}

// Excitation rising by 1 per nm from 300 (so 405 -> 105, 488 -> 188, 640 -> 340) and emission
// rising by 1 per nm from 400 to 800.
std::unique_ptr<TQZSpectrum> RampDye(const QString& name = "Ramp") {
    return Dye(name, {{300, 0}, {700, 400}}, {{400, 0}, {800, 400}});
}

// Sum of (w - 400) for the whole w from lo to hi.
double RampSum(int lo, int hi) {
    double s = 0;
    for (int w = lo; w <= hi; ++w)
        s += w - 400;
    return s;
}

// Writes the given INI text to dev.ini in its own temporary folder and loads it as a TDeviceInfo.
// Because dir is declared before device, the device is destroyed before the folder is removed.
class InstrumentFile {
public:
    explicit InstrumentFile(const QByteArray& text) {
        const QString path = dir.filePath("dev.ini");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        device = std::make_unique<TDeviceInfo>(path);
    }
    QTemporaryDir dir;
    std::unique_ptr<TDeviceInfo> device;
};

TEST(BandSum, WholeWavelengthsBetweenTheRoundedEdges) {
    // The value at w is w - 400 from 400 to 500, which matches what RampSum adds over the same
    // span.
    const TQZPointList ramp = Curve({{400, 0}, {500, 100}});
    // Each case gives a centre and two half widths. The band sums the curve's values at each whole
    // wavelength from the rounded centre - sp up to the rounded centre + lp, rounding halves to
    // even. Wavelengths outside the curve add 0, and a band whose upper edge falls below its lower
    // edge sums to 0.
    const struct {
        float center, sp, lp;
        double sum;
    } cases[] = {
        {450, 25, 25, RampSum(425, 475)},        // 51 wavelengths
        {450, 12.5f, 12.5f, RampSum(438, 462)},  // 437.5 and 462.5 round to the even 438, 462
        {450.5f, 0.5f, 0.5f, RampSum(450, 451)}, // both edges are whole already
        {400, 10, 10, RampSum(400, 410)},        // below the curve's first wavelength counts 0
        {500, 5, 5, RampSum(495, 500)},          // the last point itself counts
        {450, 0, 0, 50},                         // one wavelength
        {530, 0, -530, 0},                       // long pass without LongPass: hi below lo
        {450, -5, -5, 0},
    };
    for (const auto& c : cases) {
        const TBand band{c.center, c.sp, c.lp, {}};
        EXPECT_EQ(band.GetIntensity(ramp), float(c.sum)) << c.center << " " << c.sp;
    }
    // An empty curve sums to 0 whatever the band.
    EXPECT_EQ((TBand{450, 25, 25, {}}).GetIntensity(TQZPointList()), 0.0f);
}

TEST(BandSum, AccumulatesInSinglePrecision) {
    // 2^24 + 1 is not a Single: each +1 is lost, where a double sum would give 2^24 + 2.
    const TQZPointList curve = Curve({{0, 16777216.0f}, {1, 1}, {2, 1}});
    // Centre 1 with half widths 1 covers wavelengths 0, 1 and 2.
    EXPECT_EQ((TBand{1, 1, 1, {}}).GetIntensity(curve), 16777216.0f);
    // Interpolated values are added as the Singles they are.
    const TQZPointList third = Curve({{0, 0}, {3, 1}});
    const float third1 = third.Value(1), third2 = third.Value(2), third3 = third.Value(3);
    // The band 1.5 ± 1.5 covers 0 to 3, and the value at 0 is 0. The expected sum is therefore
    // rounded to Single after each of the other two additions.
    EXPECT_EQ((TBand{1.5f, 1.5f, 1.5f, {}}).GetIntensity(third),
              float(double(float(double(third1) + double(third2))) + double(third3)));
}

// Plain form: each key is a centre and its value a width, and LP runs up to the LongPass of 800.
// 412.5 and 417.5 with width 25 give lower edges 400 and 405, which the Stokes-only rule tests
// against the 405 laser.
constexpr char kPlain[] = "[Header]\nDeviceName=Test\nLongPass=800\nShortPass=380\n"
                          "[405]\n450=50\n412.5=25\n417.5=25\n"
                          "[488]\n530=30\n"
                          "[640]\n670=LP\n";

TEST(ChannelNames, MatrixAndWidthForms) {
    InstrumentFile plain(kPlain);
    const TDeviceInfo& dev = *plain.device;
    // A laser's own list names bands by centre without a width, rounded half to even (412.5 to
    // 412, 417.5 to 418). The instrument's list uses the width form, with a width or LP.
    EXPECT_EQ(dev.Lasers[0].ParNameList(),
              QStringList({"405nm -  450nm", "405nm -  412nm", "405nm -  418nm"}));
    EXPECT_EQ(dev.Lasers.ParNameList(),
              QStringList({"405nm - 450/50", "405nm - 412/25", "405nm - 418/25", "488nm - 530/30",
                           "640nm - 670/LP"}));

    // A Version in the header selects the named form, where each key is a band name and its value
    // is the centre followed by a width or SP/LP.
    InstrumentFile named("[Header]\nVersion=1\nShortPass=380\n[405]\nBV421=450,50\n"
                         "Low=430.5,SP\nHalf=451.5,10\n");
    // The band name goes between the laser and the centre, and 430.5 and 451.5 round to the even
    // 430 and 452. The width form below still leaves the name out.
    EXPECT_EQ(named.device->Lasers[0].ParNameList(),
              QStringList({"405nm - BV421 450nm", "405nm - Low 430nm", "405nm - Half 452nm"}));
    EXPECT_EQ(named.device->Lasers.ParNameList(),
              QStringList({"405nm - 450/50", "405nm - 430/SP", "405nm - 452/10"}));
}

TEST(SignalMatrix, ExcitationAtTheLaserTimesTheBandSum) {
    InstrumentFile plain(kPlain);
    const TDeviceInfo& dev = *plain.device;
    auto ramp = RampDye();
    // The ramp's excitation stops at 600: nothing from the 640 laser.
    auto shortEx = Dye("Short", {{300, 0}, {600, 300}}, {{400, 0}, {800, 400}});
    std::vector<TQZSpectrum*> dyes{ramp.get(), shortEx.get()};

    // The list starts non-empty to show that the call replaces the names rather than appending to
    // them.
    QStringList names{"stale"};
    const common::DoubleMatrix all = dev.SpectrumMatrix(dyes, names, false);
    EXPECT_EQ(names, QStringList({"405nm -  450nm", "405nm -  412nm", "405nm -  418nm",
                                  "488nm -  530nm", "640nm -  670nm"}));
    // The 405 bands are excitation 105 times the emission sum, and the 640 band is 340 times the
    // sum from 670 up to LongPass 800. The largest value, 340 × 43885 = 14920900, is below 2^24,
    // so every value is exact both as a Single and as a double.
    const common::DoubleVector want{105 * RampSum(425, 475), 105 * RampSum(400, 425),
                                    105 * RampSum(405, 430), 188 * RampSum(515, 545),
                                    340 * RampSum(670, 800)};
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], want);
    // Short has no excitation at 640, so its long-pass signal is 0. At 405 both dyes excite alike,
    // so their first signals match.
    EXPECT_EQ(all[1][4], 0.0);
    EXPECT_EQ(all[1][0], want[0]);

    // Stokes-only: lower edges 400 and exactly 405 are left out, with their names.
    const common::DoubleMatrix stokes = dev.SpectrumMatrix(dyes, names, true);
    EXPECT_EQ(names, QStringList({"405nm -  450nm", "488nm -  530nm", "640nm -  670nm"}));
    EXPECT_EQ(stokes[0], common::DoubleVector({want[0], want[3], want[4]}));

    // The same values through the per-laser dictionary, and rounded to Single.
    common::TOrderedDictionary<QString, double> d;
    // GetValues appends each band's name and signal to the dictionary, so two lasers fill one
    // ordered list. Passing true applies the Stokes-only rule, which drops the 405 laser's two low
    // bands.
    dev.Lasers[0].GetValues(*ramp, d, true);
    dev.Lasers[1].GetValues(*ramp, d, true);
    EXPECT_EQ(d.Keys(), std::vector<QString>({"405nm -  450nm", "488nm -  530nm"}));
    EXPECT_EQ(d.Values(), std::vector<double>({want[0], want[3]}));
    common::TOrderedDictionary<QString, float> f;
    // Read into a float dictionary, the same signal arrives as a Single.
    dev.Lasers[2].GetValues(*ramp, f, false);
    EXPECT_EQ(f.Values(), std::vector<float>({float(want[4])}));
}

TEST(SignalMatrix, UncheckedLasersAreLeftOutOfMatricesOnly) {
    InstrumentFile plain(kPlain);
    TDeviceInfo& dev = *plain.device;
    // Unchecking the 405 laser drops its three bands both from the matrix and from SpectrumPars.
    dev.Lasers[0].Checked = false;
    auto ramp = RampDye();
    std::vector<TQZSpectrum*> dyes{ramp.get()};
    QStringList names;
    const common::DoubleMatrix rows = dev.SpectrumMatrix(dyes, names, false);
    EXPECT_EQ(names, QStringList({"488nm -  530nm", "640nm -  670nm"}));
    EXPECT_EQ(rows[0], common::DoubleVector({188 * RampSum(515, 545), 340 * RampSum(670, 800)}));
    EXPECT_EQ(dev.SpectrumPars(dyes), QStringList({"488nm -  530nm", "640nm -  670nm"}));

    // All bands, checked or not, without the Stokes-only rule.
    EXPECT_EQ(dev.Lasers.ParNameList().size(), 5);
    // ValueList gives one Single for each of the five bands, whether its laser is checked or not.
    EXPECT_EQ(dev.Lasers.ValueList(*ramp),
              common::SingleVector({float(105 * RampSum(425, 475)), float(105 * RampSum(400, 425)),
                                    float(105 * RampSum(405, 430)), float(188 * RampSum(515, 545)),
                                    float(340 * RampSum(670, 800))}));

    // With every laser unchecked, each dye still gets a row, but the row is empty and no names
    // remain.
    for (auto& laser : dev.Lasers)
        laser->Checked = false;
    const common::DoubleMatrix none = dev.SpectrumMatrix(dyes, names, false);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_TRUE(none[0].empty());
    EXPECT_TRUE(names.isEmpty());
}

TEST(SignalMatrix, RowsEqualTheBandByBandSignalsOnEveryShippedInstrument) {
    // Irregular sampling, curves that start and end between whole wavelengths, one curve with a
    // wavelength step backwards, and one that ends inside the bands.
    std::vector<TPointF> smooth, ragged;
    for (int i = 0; i < 700; ++i) {
        // Runs from 301.3 in steps of 0.77 to about 839.5, with a Gaussian peaking at 560.
        const float w = 301.3f + 0.77f * float(i);
        smooth.push_back({w, float(std::exp(-0.5 * std::pow((w - 560) / 40.0, 2)))});
    }
    for (int i = 0; i < 60; ++i)
        ragged.push_back({float(380 + 7 * i - (i == 30 ? 9 : 0)), float((i * 37) % 11)});
    std::vector<std::unique_ptr<TQZSpectrum>> owned;
    owned.push_back(Dye("Smooth", smooth, smooth));
    owned.push_back(Dye("Ragged", ragged, ragged));
    owned.push_back(Dye("Cut", smooth, {{500.5f, 1}, {610.25f, 3}}));
    std::vector<TQZSpectrum*> dyes;
    for (const auto& d : owned)
        dyes.push_back(d.get());

    const TDevices list(qEnvironmentVariable("LUMORA_SOURCE_DIR") + "/data/Devices");
    ASSERT_GE(list.Count(), 4);
    for (const auto& device : list) {
        SCOPED_TRACE(device->DeviceName.toStdString());
        // Each dye's matrix row must equal the signals GetValues gives laser by laser, in laser
        // order, without the Stokes-only rule.
        const common::DoubleMatrix rows = device->SpectrumMatrix(dyes, false);
        for (size_t d = 0; d < dyes.size(); ++d) {
            common::TOrderedDictionary<QString, double> direct;
            for (const auto& laser : device->Lasers)
                laser->GetValues(*dyes[d], direct, false);
            EXPECT_EQ(rows[d], direct.Values()) << d;
        }
    }
}

TEST(SignalMatrix, NoDyesGiveNoRowsAndNoNames) {
    InstrumentFile plain(kPlain);
    QStringList names{"stale"};
    // With no dyes there are no rows, the stale names are cleared, and SpectrumPars gives no names
    // either.
    EXPECT_TRUE(plain.device->SpectrumMatrix({}, names, false).empty());
    EXPECT_TRUE(names.isEmpty());
    EXPECT_TRUE(plain.device->SpectrumPars({}).isEmpty());
}

TEST(SignalMatrix, CheckedMatrixTakesTheCheckedDyes) {
    InstrumentFile plain(kPlain);
    TLumoraList library;
    library.Add(RampDye("A"));
    // B's excitation rises by 0.1 per nm from 300, giving 10.5 at 405. With the ramp emission, its
    // first signal is 10.5 × RampSum(425, 475).
    library.Add(Dye("B", {{300, 0}, {700, 40}}, {{400, 0}, {800, 400}}));
    library.Add(RampDye("C"));
    // Only B is checked, so CheckedMatrix returns a single row.
    library[1].Checked = true;
    const common::DoubleMatrix rows = plain.device->CheckedMatrix(library, false);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0][0], 10.5 * RampSum(425, 475));
}

// Dyes that light one band each of a three-laser instrument, with dark dyes between them.
class FindSubsetTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = std::make_unique<InstrumentFile>(
            "[Header]\nDeviceName=Three\n[405]\n450=20\n[488]\n530=20\n[640]\n700=20\n");
        // Dark has no curves, and Dark2 excites only below 310, so both rows are zero. VioletToo's
        // row is twice Violet's, so that pair has cosine 1. That leaves four non-zero rows.
        library.Add(Dye("Dark", {}, {}));
        library.Add(Dye("Violet", {{395, 1}, {415, 1}}, {{440, 1}, {460, 1}}));
        library.Add(Dye("Blue", {{478, 1}, {498, 1}}, {{520, 1}, {540, 1}}));
        library.Add(Dye("Dark2", {{300, 1}, {310, 1}}, {{400, 1}, {410, 1}}));
        library.Add(Dye("Red", {{630, 1}, {650, 1}}, {{690, 1}, {710, 1}}));
        library.Add(Dye("VioletToo", {{395, 2}, {415, 2}}, {{440, 1}, {460, 1}}));
    }
    std::unique_ptr<InstrumentFile> file;
    TLumoraList library;
};

TEST_F(FindSubsetTest, ReturnsIndicesIntoTheLibraryAndTheirRows) {
    common::DoubleMatrix mat;
    // mat receives the picked rows in pick order, one for each returned index.
    common::IntVector picked = file->device->FindSubset(library, 3, false, &mat);
    ASSERT_EQ(picked.size(), 3u);
    common::IntVector sorted = picked;
    std::sort(sorted.begin(), sorted.end());
    // Violet or its brighter twin, with Blue and Red: every pair orthogonal.
    EXPECT_TRUE(sorted == common::IntVector({1, 2, 4}) || sorted == common::IntVector({2, 4, 5}));
    std::vector<TQZSpectrum*> all(library.begin(), library.end());
    const common::DoubleMatrix rows = file->device->SpectrumMatrix(all, false);
    ASSERT_EQ(mat.size(), 3u);
    // Each returned row is the library dye's row from the full matrix.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(mat[i], rows[size_t(picked[i])]);
    // Dyes are taken checked or not, and nothing is checked by the call.
    for (const auto* dye : library)
        EXPECT_FALSE(dye->Checked);
}

TEST_F(FindSubsetTest, PassesOnTheSelectionsErrors) {
    // Returns the Error's message, or an empty string when the call succeeds.
    const auto message = [&](int n) {
        try {
            file->device->FindSubset(library, n, false);
        } catch (const Error& e) {
            return e.message();
        }
        return QString();
    };
    // 0 is rejected outright. 5 exceeds the four non-zero rows: Violet, Blue, Red and VioletToo.
    EXPECT_EQ(message(0), "M must be >= 1.");
    EXPECT_EQ(message(5), "Not enough non-zero vectors: need 5, found 4.");
    for (auto& laser : file->device->Lasers)
        laser->Checked = false;
    // With every laser unchecked no row has a signal, so even a single pick fails.
    EXPECT_EQ(message(1), "Not enough non-zero vectors: need 1, found 0.");
}

// A dye whose signal on the instrument is below a hundredth of the others' (1/128, exact in
// binary) is one it does not see: never picked, and not counted among the dyes there are to pick.
// A dye at 1/64 is seen.
TEST(FindSubsetFloor, ADyeBelowAHundredthAsBrightIsNeverPicked) {
    const InstrumentFile file(
        "[Header]\nDeviceName=Four\n[405]\n450=20\n[488]\n530=20\n[561]\n610=20\n[640]\n700=20\n");
    // Every emission is 1 across its band, so each row is one band of 21 ones times the
    // excitation. Scaling Yellow's excitation by share therefore scales its row's length to share
    // of the others'.
    const auto library = [](float share) {
        auto list = std::make_unique<TLumoraList>();
        list->Add(Dye("Violet", {{395, 1}, {415, 1}}, {{440, 1}, {460, 1}}));
        list->Add(Dye("Blue", {{478, 1}, {498, 1}}, {{520, 1}, {540, 1}}));
        list->Add(Dye("Yellow", {{551, share}, {571, share}}, {{600, 1}, {620, 1}}));
        list->Add(Dye("Red", {{630, 1}, {650, 1}}, {{690, 1}, {710, 1}}));
        return list;
    };
    // Returns the picked dye names sorted by library index, or the error message.
    const auto picked = [&](const TLumoraList& list, int n) {
        try {
            common::IntVector indices = file.device->FindSubset(list, n, false);
            std::sort(indices.begin(), indices.end());
            QStringList names;
            for (const int i : indices)
                names << list[i].Dye();
            return names.join(' ');
        } catch (const Error& e) {
            return e.message();
        }
    };
    const auto faint = library(1.0f / 128);
    EXPECT_EQ(picked(*faint, 3), "Violet Blue Red");
    // With Yellow unseen only three dyes count, so asking for four fails.
    EXPECT_EQ(picked(*faint, 4), "Not enough non-zero vectors: need 4, found 3.");
    const auto dim = library(1.0f / 64);
    EXPECT_EQ(picked(*dim, 4), "Violet Blue Yellow Red");
}

TEST(SampleInstruments, WidthFormNamesParseBackAsChannelNames) {
    const TDevices list(qEnvironmentVariable("LUMORA_SOURCE_DIR") + "/data/Devices");
    ASSERT_GE(list.Count(), 4);
    // ParNameList is one flat list over lasers and then bands, in order, so k walks it alongside
    // the nested loops.
    for (const auto& device : list) {
        const QStringList names = device->Lasers.ParNameList();
        ASSERT_EQ(names.size(), device->BandCount());
        int k = 0;
        for (const auto& laser : device->Lasers)
            for (const TBand& band : *laser) {
                const TQZFilter filter(names[k++]);
                SCOPED_TRACE(names[k - 1].toStdString());
                EXPECT_EQ(filter.Laser, laser->LaserWL);
                EXPECT_EQ(filter.LaserStr, laser->LaserName);
                EXPECT_EQ(filter.Width, band.WidthToStr());
                // Names round the centre to a whole number, so the parsed centre lies within 0.5
                // of the band's.
                EXPECT_NEAR(filter.Center, band.Center, 0.5);
            }
    }
}

} // namespace
