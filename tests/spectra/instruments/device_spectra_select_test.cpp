// Select Colors on the shipped instruments, checked against the plain maximin reference.
#include "dyelib/dye_curves.h"
#include "gtest_qt.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/dyes/dye_spectrum.h"
#include "spectra/instruments/device_spectra.h"
#include "support/maximin_reference.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <random>

using namespace lumora;
using namespace lumora::spectra;

namespace {

QString SampleDevice(const QString& file) {
    return qEnvironmentVariable("LUMORA_SOURCE_DIR") + "/data/Devices/" + file;
}

std::vector<common::TPointF> Peak(double centre, double width, double redWidth) {
    std::vector<common::TPointF> points;
    for (int w = 300; w <= 900; w += 2) {
        const double d = (w - centre) / (w > centre ? redWidth : width);
        points.push_back({float(w), float(std::exp(-0.5 * d * d))});
    }
    return points;
}

// Dyes spread over the lasers and Stokes shifts of real libraries, some of them near twins.
std::unique_ptr<TLumoraList> SyntheticLibrary(int count) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> ex(340, 760), shift(15, 240), width(10, 35);
    auto library = std::make_unique<TLumoraList>();
    for (int i = 0; i < count; ++i) {
        const double e = ex(rng), w = width(rng);
        library->Add(std::make_unique<TQZSpectrum>(
            Peak(e, w, w * 0.6), Peak(std::min(e + shift(rng), 860.0), w, w * 1.5),
            QStringLiteral("Dye %1").arg(i)));
    }
    // Dyes without a signal anywhere must not shift the indices.
    library->Insert(3, std::make_unique<TQZSpectrum>());
    library->Insert(40, std::make_unique<TQZSpectrum>());
    return library;
}

// The largest cosine between two of the given rows, computed the reference's way.
double LargestCosine(const common::DoubleMatrix& rows) {
    maximin_reference::Matrix unit;
    std::vector<int32_t> kept;
    maximin_reference::NormalizeUsableRows(rows, 1e-12, unit, kept);
    std::vector<int> all(unit.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = int(i);
    return maximin_reference::MaxPairwiseCosine(maximin_reference::CosineMatrix(unit), all);
}

// The length a signal row must pass to be picked, worked out here: a dye whose row is at most a
// hundredth as long as the brightest dye's is one the instrument does not see.
double SeenFloor(const common::DoubleMatrix& rows) {
    double longest = 0;
    for (const auto& row : rows)
        longest = std::max(longest, maximin_reference::VectorNorm(row));
    return std::max(1e-12, longest / 100);
}

void ExpectSameAsReference(const TDeviceInfo& device, const TLumoraList& library, int n,
                           bool stokesOnly) {
    SCOPED_TRACE(device.DeviceName.toStdString() + " N=" + std::to_string(n) +
                 (stokesOnly ? " Stokes only" : ""));
    const std::vector<TQZSpectrum*> dyes(library.begin(), library.end());
    const common::DoubleMatrix rows = device.SpectrumMatrix(dyes, stokesOnly);
    const maximin_reference::Result want =
        maximin_reference::SelectMaximinSubset(rows, n, 16, true, SeenFloor(rows));

    common::DoubleMatrix picked;
    const common::IntVector got = device.FindSubset(library, n, stokesOnly, &picked);
    EXPECT_EQ(got, common::IntVector(want.Indices.begin(), want.Indices.end()));
    ASSERT_EQ(picked.size(), size_t(n));
    EXPECT_EQ(LargestCosine(picked), want.MaxDot);
    EXPECT_LT(want.MaxDot, 1.0);
}

TEST(SelectColors, ShippedInstrumentsAgreeWithTheReference) {
    const auto library = SyntheticLibrary(160);
    TDeviceInfo spectral(SampleDevice("Spectral-5L-64ch.ini"));
    ASSERT_EQ(spectral.BandCount(), 64);
    for (const int n : {2, 10, 20})
        ExpectSameAsReference(spectral, *library, n, false);
    ExpectSameAsReference(spectral, *library, 12, true);

    TDeviceInfo conventional(SampleDevice("Conventional-3L-12ch.ini"));
    ASSERT_EQ(conventional.BandCount(), 12);
    conventional.Lasers[1].Checked = false; // the 488 nm laser
    ExpectSameAsReference(conventional, *library, 6, true);
}

// A large library's signal rows are made in blocks on several threads: each must be the dye's
// values read band by band, and the picks those of the reference.
TEST(SelectColors, ALargeLibraryAgreesRowByRowAndWithTheReference) {
    const auto library = SyntheticLibrary(700);
    TDeviceInfo spectral(SampleDevice("Spectral-5L-64ch.ini"));
    ASSERT_EQ(spectral.BandCount(), 64);
    const std::vector<TQZSpectrum*> dyes(library->begin(), library->end());
    const common::DoubleMatrix rows = spectral.SpectrumMatrix(dyes, false);
    ASSERT_EQ(rows.size(), dyes.size());
    for (size_t d = 0; d < dyes.size(); ++d) {
        common::TOrderedDictionary<QString, double> direct;
        for (const auto& laser : spectral.Lasers)
            laser->GetValues(*dyes[d], direct, false);
        ASSERT_EQ(rows[d], direct.Values()) << d;
    }
    ExpectSameAsReference(spectral, *library, 24, false);
}

std::unique_ptr<TLumoraList> SampleLibrary() {
    auto library = std::make_unique<TLumoraList>();
    for (const auto& facts :
         dyelib::ReadDyeTable(qEnvironmentVariable("LUMORA_SOURCE_DIR") + "/data/sources/dyes.csv"))
        library->Add(dyelib::MakeDye(facts));
    return library;
}

TEST(SelectColors, SampleLibraryOnTheSampleInstruments) {
    const auto sample = SampleLibrary();
    const TLumoraList& library = *sample;
    ASSERT_GE(library.Count(), 100);
    const TDevices list(qEnvironmentVariable("LUMORA_SOURCE_DIR") + "/data/Devices");
    ASSERT_GE(list.Count(), 4);
    for (const auto& device : list) {
        ExpectSameAsReference(*device, library, 8, true);
        if (device->BandCount() >= 40)
            ExpectSameAsReference(*device, library, 20, false);
    }
}

// Every curve peaks at 1, so a short signal row is a dye the instrument misses, not a dim one:
// without a UV laser the ultraviolet-excited dyes leave only a faint tail on the detectors, and a
// far-red emitter without a detector there shows little more. No pick on any sample instrument is
// such a dye; with its UV laser the 5-laser instrument sees every dye and picks as the plain
// search does.
TEST(SelectColors, TheSampleInstrumentsPickOnlyDyesTheySee) {
    const auto library = SampleLibrary();
    const std::vector<TQZSpectrum*> dyes(library->begin(), library->end());
    TDevices list(qEnvironmentVariable("LUMORA_SOURCE_DIR") + "/data/Devices");
    std::vector<TDeviceInfo*> devices;
    TDeviceInfo* withUv = nullptr;
    int withoutUv = 0;
    for (const auto& device : list) {
        bool uv = false;
        for (const auto& laser : device->Lasers)
            uv = uv || laser->LaserWL < 380;
        if (uv)
            withUv = device.get();
        else
            ++withoutUv;
        devices.push_back(device.get());
    }
    ASSERT_NE(withUv, nullptr);
    ASSERT_GE(withoutUv, 3);
    for (const int n : {5, 10, 20})
        for (const bool stokesOnly : {false, true}) {
            SCOPED_TRACE("N=" + std::to_string(n) + (stokesOnly ? " Stokes only" : ""));
            const common::DoubleMatrix rows = withUv->SpectrumMatrix(dyes, stokesOnly);
            const maximin_reference::Result plain =
                maximin_reference::SelectMaximinSubset(rows, n, 16, true, 1e-12);
            EXPECT_EQ(withUv->FindSubset(*library, n, stokesOnly),
                      common::IntVector(plain.Indices.begin(), plain.Indices.end()));
        }

    // The same instrument with its UV laser off is one more instrument without it.
    TDeviceInfo uvOff(SampleDevice("Spectral-5L-64ch.ini"));
    ASSERT_EQ(uvOff.DeviceName, withUv->DeviceName);
    for (auto& laser : uvOff.Lasers)
        laser->Checked = laser->LaserWL >= 380;
    devices.push_back(&uvOff);
    int faintPicksOfThePlainSearch = 0;
    for (const TDeviceInfo* device : devices)
        for (const int n : {4, 5, 8, 10, 20})
            for (const bool stokesOnly : {false, true}) {
                SCOPED_TRACE(device->DeviceName.toStdString() + " N=" + std::to_string(n) +
                             (stokesOnly ? " Stokes only" : ""));
                const common::DoubleMatrix rows = device->SpectrumMatrix(dyes, stokesOnly);
                const double floor = SeenFloor(rows);
                for (const int i : device->FindSubset(*library, n, stokesOnly))
                    EXPECT_GT(maximin_reference::VectorNorm(rows[size_t(i)]), floor)
                        << (*library)[i].Dye().toStdString();
                for (const int i :
                     maximin_reference::SelectMaximinSubset(rows, n, 16, true, 1e-12).Indices)
                    faintPicksOfThePlainSearch +=
                        maximin_reference::VectorNorm(rows[size_t(i)]) <= floor;
            }
    // The case is real: the plain search picks unseen dyes on these instruments.
    EXPECT_GT(faintPicksOfThePlainSearch, 0);
}

} // namespace
