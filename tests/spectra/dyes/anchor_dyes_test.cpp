// The sample curves against what is known of well-studied dyes: their relative excitation at the
// five common laser lines and the share of their emission beyond 80 nm past the peak, from
// published absorption and excitation spectra (FITC: fluorescein dianion; PE, APC, PerCP: the
// phycobiliprotein and peridinin-chlorophyll spectra; the polymer dyes and tandems: the
// makers' excitation spectra). And the library's signatures on the 5-laser, 64-channel sample
// instrument against cross-laser shares measured on such an instrument.
#include "dyelib/dye_curves.h"
#include "dyelib/laser_shares.h"
#include "gtest_qt.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/instruments/device_spectra.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace lumora;

namespace {

QString Source(const char* path) {
    return qEnvironmentVariable("LUMORA_SOURCE_DIR") + u'/' + QLatin1String(path);
}

spectra::TLumoraList& Library() {
    static spectra::TLumoraList library = [] {
        spectra::TLumoraList l;
        for (const auto& f : dyelib::ReadDyeTable(Source("data/sources/dyes.csv")))
            l.Add(dyelib::MakeDye(f));
        return l;
    }();
    return library;
}

spectra::TQZSpectrum& Dye(const char* name) {
    const int i = Library().IndexOf(QString::fromUtf8(name));
    if (i < 0)
        throw std::runtime_error(std::string("no dye ") + name);
    return Library()[i];
}

struct Range {
    double lo, hi;
};

// Share of the emission curve (1 nm steps) at or beyond its peak + 80 nm.
double RedTail(spectra::TQZSpectrum& dye) {
    const double from = dye.em.MaxPeakWL() + 80.0;
    double all = 0, tail = 0;
    for (int i = 0; i < dye.em.Count(); ++i) {
        all += dye.em[i].Y;
        if (dye.em[i].X >= from)
            tail += dye.em[i].Y;
    }
    return tail / all;
}

struct Anchor {
    const char* name;
    Range ex355, ex405, ex488, ex561, ex640; // excitation relative to its maximum
    Range tail;                              // emission share beyond peak + 80 nm
};

// clang-format off
const Anchor kAnchors[] = {
    // Fluorescein: the 470 nm shoulder, a weak plateau toward the UV, nothing past 540 nm;
    // a long red tail.
    {"FITC",        {0.02, 0.15}, {0.03, 0.15}, {0.75, 0.95}, {0, 0.01},    {0, 0.005},  {0.03, 0.10}},
    // R-PE: bilin bands at 496, 546 and 565 nm, weak bilin absorption in the near UV.
    {"PE",          {0.08, 0.30}, {0.05, 0.20}, {0.55, 0.85}, {0.90, 1.0},  {0, 0.01},   {0.04, 0.12}},
    // APC: 650 nm with a 620 nm shoulder reaching into the yellow, the bilin UV band.
    {"APC",         {0.05, 0.20}, {0, 0.08},    {0, 0.08},    {0.15, 0.35}, {0.85, 1.0}, {0.02, 0.08}},
    // BV421: the polymer's steep rise from 350 to 407 nm.
    {"BV421",       {0.08, 0.30}, {0.95, 1.0},  {0, 0.01},    {0, 0.001},   {0, 0.001},  {0.02, 0.10}},
    // PE-Cy7: PE's excitation plus a little Cy7 directly excited at 640 nm.
    {"PE-Cy7",      {0.08, 0.30}, {0.05, 0.20}, {0.55, 0.85}, {0.90, 1.0},  {0.01, 0.10},{0.02, 0.10}},
    // PerCP: peridinin at 482 nm, chlorophyll a Soret (435 nm) and Qy (672 nm).
    {"PerCP",       {0.10, 0.35}, {0.25, 0.70}, {0.90, 1.0},  {0.05, 0.30}, {0, 0.05},   {0.0, 0.03}},
    // Alexa Fluor 647: the cyanine band at 650 nm, its 600 nm shoulder, a weak near-UV band.
    {"AF647",       {0.02, 0.12}, {0.01, 0.08}, {0.01, 0.06}, {0.04, 0.15}, {0.65, 0.90},{0.02, 0.10}},
    // Alexa Fluor 488: like fluorescein.
    {"AF488",       {0.02, 0.15}, {0.03, 0.15}, {0.80, 1.0},  {0, 0.01},    {0, 0.005},  {0.03, 0.10}},
    // BUV395: the UV polymer; nothing left at 405 nm.
    {"BUV395",      {0.90, 1.0},  {0, 0.05},    {0, 0.001},   {0, 0.001},   {0, 0.001},  {0.0, 0.08}},
    // PE-Cy5: strong direct excitation of Cy5 at 640 nm.
    {"PE-Cy5",      {0.08, 0.30}, {0.05, 0.20}, {0.55, 0.85}, {0.90, 1.0},  {0.15, 0.40},{0.03, 0.12}},
    // EGFP: the anionic chromophore at 488 nm and the neutral one near 400 nm.
    {"EGFP",        {0.01, 0.10}, {0.08, 0.25}, {0.95, 1.0},  {0, 0.005},   {0, 0.001},  {0.01, 0.06}},
};
// clang-format on

void PrintTo(const Anchor& a, std::ostream* os) {
    *os << a.name;
}

class AnchorDye : public ::testing::TestWithParam<Anchor> {};

TEST_P(AnchorDye, ExcitationAtTheLaserLinesAndRedTail) {
    const Anchor& a = GetParam();
    spectra::TQZSpectrum& dye = Dye(a.name);
    const struct {
        float wl;
        Range range;
    } lines[] = {{355, a.ex355}, {405, a.ex405}, {488, a.ex488}, {561, a.ex561}, {640, a.ex640}};
    for (const auto& l : lines) {
        const double v = dye.ex.Value(l.wl);
        EXPECT_GE(v, l.range.lo) << "excitation at " << l.wl;
        EXPECT_LE(v, l.range.hi) << "excitation at " << l.wl;
    }
    const double tail = RedTail(dye);
    EXPECT_GE(tail, a.tail.lo) << "emission beyond peak + 80 nm";
    EXPECT_LE(tail, a.tail.hi) << "emission beyond peak + 80 nm";
}

INSTANTIATE_TEST_SUITE_P(SampleLibrary, AnchorDye, ::testing::ValuesIn(kAnchors),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             std::erase(n, '-');
                             return n;
                         });

// Measured on a 355/405/488/561/640 nm, 64-channel instrument: the share of a dye's signal on
// one laser, and the library's median share off each dye's main laser.
struct Measured {
    const char* name;
    int laser; // index into 355, 405, 488, 561, 640
    double share;
};
const Measured kMeasured[] = {
    {"PE", 1, 0.13},     {"APC", 3, 0.23},   {"BV711", 4, 0.22},       {"BUV737", 4, 0.29},
    {"BUV615", 3, 0.46}, {"BV421", 0, 0.11}, {"PerCP-Cy5.5", 4, 0.15},
};

TEST(SampleSignatures, CrossLaserSharesNearMeasuredOnes) {
    const spectra::TDeviceInfo device(Source("data/Devices/Spectral-5L-64ch.ini"));
    ASSERT_EQ(device.Lasers.LaserNamesAsArray(), (QStringList{"355", "405", "488", "561", "640"}));
    ASSERT_EQ(device.BandCount(), 64);
    for (const Measured& m : kMeasured) {
        SCOPED_TRACE(m.name);
        const auto s = dyelib::SharesOf(device, Dye(m.name));
        // Within half to one and a half times the measured share: the curves know nothing of
        // laser powers and detector gains.
        EXPECT_GE(s.perLaser[size_t(m.laser)], 0.5 * m.share);
        EXPECT_LE(s.perLaser[size_t(m.laser)], 1.5 * m.share);
    }
    std::vector<double> off;
    for (const auto& s : dyelib::SharesOf(device, Library()))
        off.push_back(s.offMain);
    // 22.5% measured over 136 of these dyes.
    EXPECT_GE(dyelib::Median(off), 0.15);
    EXPECT_LE(dyelib::Median(off), 0.30);
}

TEST(SampleSignatures, MedianOfAFewValues) {
    EXPECT_EQ(dyelib::Median({}), 0.0);
    EXPECT_EQ(dyelib::Median({3, 1, 2}), 2.0);
    EXPECT_EQ(dyelib::Median({4, 1, 3, 2}), 2.5);
}

} // namespace
