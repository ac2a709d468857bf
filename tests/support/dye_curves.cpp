/*
 * Builds smooth test spectra for dyes from a comma-separated table or from random draws.
 * ReadDyeTable parses rows into DyeFacts. ExcitationCurve and EmissionCurve turn each row into a
 * Shape (a skewed Gaussian in wave numbers plus a shoulder and extra bands), which Sample
 * evaluates, normalises and trims. MakeDye joins both curves and the synonyms into one spectrum,
 * and FillSyntheticLibrary adds count of them to a library, the same dyes each time for the same
 * seed.
 */
#include "support/dye_curves.h"

#include "common/ansi_codepage.h"
#include "common/error.h"
#include "common/number_text.h"

#include <QFile>
#include <cmath>
#include <random>

namespace lumora::dyelib {

using common::TPointF;

namespace {

// Curves are sampled at whole nanometres across this range, 601 values.
constexpr double kFirstWL = 300.0;
constexpr double kLastWL = 900.0;
// Spacing of the vibronic shoulder, cm^-1 (a C=C stretch).
constexpr double kVibronic = 1300.0;

double Number(const QString& text, int line) {
    double value = 0;
    if (!common::TryStrToFloatInvariant(text, value))
        throw Error(QStringLiteral("Dye table line %1: '%2' is not a number").arg(line).arg(text));
    return value;
}

// Items are separated by '|' and empty items are skipped, so empty text gives no bands; each item
// must have exactly three ':'-separated numbers.
std::vector<Band> Bands(const QString& text, int line) {
    std::vector<Band> bands;
    for (const QString& item : text.split(u'|', Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(u':');
        if (parts.size() != 3)
            throw Error(QStringLiteral("Dye table line %1: band '%2' is not wl:height:width")
                            .arg(line)
                            .arg(item));
        bands.push_back(
            Band{Number(parts[0], line), Number(parts[1], line), Number(parts[2], line)});
    }
    return bands;
}

double DefaultShoulder(const QString& kind) {
    if (kind == u"polymer")
        return 0.2;
    if (kind == u"qdot")
        return 0.0;
    if (kind == u"protein" || kind == u"dna")
        return 0.12;
    // Any kind not named above, organic or tandem for example, gets 0.3.
    return 0.3;
}

// A band in wave numbers: a Gaussian whose two sides have different widths. skew > 1 widens
// the high-energy (short-wavelength) side.
double SkewedGauss(double nu, double nu0, double sigma, double skew) {
    // nu > nu0 is the short-wavelength side, which gets sigma·skew.
    const double s = nu > nu0 ? sigma * skew : sigma / skew;
    const double d = (nu - nu0) / s;
    return std::exp(-0.5 * d * d);
}

// FWHM in nm at a peak -> standard deviation in cm^-1.
double Sigma(double peakNm, double fwhmNm) {
    // Uses dν = 1e7·dλ/λ² and FWHM = 2.3548σ. For example, a peak at 500 nm with a 50 nm FWHM
    // gives 2000 cm⁻¹ FWHM, or σ ≈ 849.
    return 1e7 * fwhmNm / (peakNm * peakNm) / 2.3548;
}

struct Shape {
    double nu0, sigma, skew, shoulder, shoulderShift;
    std::vector<Band> extra;
    double Value(double wl) const {
        const double nu = 1e7 / wl;
        double v = SkewedGauss(nu, nu0, sigma, skew);
        if (shoulder > 0) {
            // Narrow bands carry their shoulder closer, so that it stays a shoulder.
            const double shift = std::copysign(
                std::min(std::fabs(shoulderShift), 1.2 * 2.3548 * sigma), shoulderShift);
            v += shoulder * SkewedGauss(nu, nu0 + shift, sigma * 1.5, skew);
        }
        for (const Band& b : extra)
            v += b.height * SkewedGauss(nu, 1e7 / b.peak, Sigma(b.peak, b.width), 1.0);
        return v;
    }
};

std::vector<TPointF> Sample(Shape shape, double targetPeak) {
    // Move the main band so that the sum peaks where the table says (the shoulder and the
    // extra bands pull it a little), unless another band is the highest.
    for (int round = 0; round < 4; ++round) {
        // Scans in 0.25 nm steps; bestWL starts at the target, so a shape that is nowhere positive
        // stops at once.
        double best = -1, bestWL = targetPeak;
        for (double wl = kFirstWL; wl <= kLastWL; wl += 0.25) {
            const double v = shape.Value(wl);
            if (v > best)
                best = v, bestWL = wl;
        }
        // Stops when already within 0.2 nm, or when more than 15 nm off, which means another band
        // is the highest; otherwise at most four rounds.
        if (std::fabs(bestWL - targetPeak) > 15 || std::fabs(bestWL - targetPeak) < 0.2)
            break;
        // Moves the main band by the error in wave numbers, not nanometres.
        shape.nu0 += 1e7 / targetPeak - 1e7 / bestWL;
    }
    std::vector<double> values;
    double max = 0;
    for (int wl = int(kFirstWL); wl <= int(kLastWL); ++wl) {
        values.push_back(shape.Value(wl));
        max = std::max(max, values.back());
    }
    size_t first = 0, last = values.size() - 1;
    // Only the ends are trimmed where they fall below 0.1 % of the maximum; low values between
    // kept points stay.
    while (first < last && values[first] / max < 0.001)
        ++first;
    while (last > first && values[last] / max < 0.001)
        --last;
    std::vector<TPointF> points;
    for (size_t i = first; i <= last; ++i) {
        // Four decimals are what a measured spectrum carries.
        const double y = std::nearbyint(values[i] / max * 10000.0) / 10000.0;
        points.push_back(TPointF{float(kFirstWL + double(i)), float(y)});
    }
    return points;
}

} // namespace

std::vector<DyeFacts> ReadDyeTable(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot open file \"%1\"").arg(fileName));
    // Line numbers in errors are 1-based lines of the file, counting blank and '#' lines.
    const QStringList lines = common::DecodeTextFile(file.readAll()).split(u'\n');
    std::vector<DyeFacts> dyes;
    bool header = true;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // The first line that is neither blank nor a comment is the header and is skipped.
        if (header) {
            header = false;
            continue;
        }
        const QStringList f = line.split(u',');
        if (f.size() != 10)
            throw Error(QStringLiteral("Dye table line %1: 10 fields expected").arg(i + 1));
        DyeFacts d;
        d.name = f[0].trimmed();
        d.synonyms = f[1].split(u'|', Qt::SkipEmptyParts);
        d.kind = f[2].trimmed();
        // The main bands always have height 1; the fields are peak then FWHM.
        d.ex = Band{Number(f[3], i + 1), 1, Number(f[4], i + 1)};
        d.em = Band{Number(f[5], i + 1), 1, Number(f[6], i + 1)};
        d.exExtra = Bands(f[7], i + 1);
        d.emExtra = Bands(f[8], i + 1);
        // An empty last field stores −1, which the curve builders read as "use the kind's default
        // shoulder".
        d.shoulder = f[9].trimmed().isEmpty() ? -1 : Number(f[9], i + 1);
        dyes.push_back(std::move(d));
    }
    return dyes;
}

// Quantum dots absorb ever more strongly toward the UV, with a small first-exciton peak just
// below their emission and nothing beyond it.
std::vector<TPointF> QdotExcitation(const DyeFacts& dye) {
    std::vector<TPointF> points;
    // The exciton lies 18 nm below the emission peak, with a 25 nm FWHM.
    const double exciton = dye.em.peak - 18.0;
    std::vector<double> values;
    double max = 0;
    for (int wl = int(kFirstWL); wl <= int(kLastWL); ++wl) {
        const double d = (wl - exciton) / (25.0 / 2.3548);
        // The logistic divisor is 0.5 at 6 nm below the emission peak and cuts off the UV rise
        // within a few 4 nm steps beyond it.
        const double v = (std::exp(-(wl - kFirstWL) / 110.0) + 0.08 * std::exp(-0.5 * d * d)) /
                         (1.0 + std::exp((wl - (dye.em.peak - 6.0)) / 4.0));
        values.push_back(v);
        max = std::max(max, v);
    }
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] / max >= 0.001)
            points.push_back(TPointF{float(kFirstWL + double(i)),
                                     float(std::nearbyint(values[i] / max * 10000.0) / 10000.0)});
    return points;
}

std::vector<TPointF> ExcitationCurve(const DyeFacts& dye) {
    if (dye.kind == u"qdot")
        return QdotExcitation(dye);
    // Listed excitation bands describe the structure of the excitation themselves.
    const double shoulder = !dye.exExtra.empty() ? 0.0
                            : dye.shoulder >= 0  ? dye.shoulder
                                                 : DefaultShoulder(dye.kind);
    // Absorption: steep on the red side, the vibronic shoulder and the tail toward the blue.
    Shape shape{1e7 / dye.ex.peak, Sigma(dye.ex.peak, dye.ex.width), 1.25, shoulder, kVibronic,
                dye.exExtra};
    return Sample(shape, dye.ex.peak);
}

std::vector<TPointF> EmissionCurve(const DyeFacts& dye) {
    const double shoulder = dye.shoulder >= 0 ? dye.shoulder : DefaultShoulder(dye.kind);
    // Emission mirrors it: steep on the blue side, shoulder and tail toward the red.
    Shape shape{1e7 / dye.em.peak, Sigma(dye.em.peak, dye.em.width), 0.8, shoulder, -kVibronic,
                dye.emExtra};
    return Sample(shape, dye.em.peak);
}

std::unique_ptr<spectra::TQZSpectrum> MakeDye(const DyeFacts& dye) {
    auto spectrum =
        std::make_unique<spectra::TQZSpectrum>(ExcitationCurve(dye), EmissionCurve(dye), dye.name);
    for (const QString& s : dye.synonyms)
        spectrum->AddSynonym(s.trimmed());
    // Synonyms are added trimmed and then compacted.
    spectrum->CompactSynonyms();
    return spectrum;
}

void FillSyntheticLibrary(spectra::TLumoraList& library, int count, unsigned seed) {
    // Each dye uses the generator in a fixed order, so a given seed and count always produce the
    // same library.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> exPeak(340, 780), stokes(12, 160), width(25, 70),
        height(0, 0.8);
    for (int i = 0; i < count; ++i) {
        DyeFacts d;
        // Names are zero-padded to four digits, for example "Synthetic 0001".
        d.name = QStringLiteral("Synthetic %1").arg(i + 1, 4, 10, QLatin1Char('0'));
        d.synonyms = {QStringLiteral("SYN%1").arg(i + 1)};
        d.kind = i % 5 == 0 ? QStringLiteral("tandem") : QStringLiteral("organic");
        d.ex = Band{exPeak(random), 1, width(random)};
        // The emission peak lies 12–160 nm above the excitation peak and is capped at 880 nm.
        d.em = Band{std::min(880.0, d.ex.peak + stokes(random)), 1, width(random)};
        if (i % 3 == 0)
            d.exExtra.push_back(Band{std::max(310.0, d.ex.peak - 150), height(random), 40});
        if (d.kind == u"tandem")
            d.emExtra.push_back(Band{d.ex.peak + 12, 0.05, 28});
        library.Add(MakeDye(d));
    }
}

} // namespace lumora::dyelib
