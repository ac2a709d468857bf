#include "dyelib/dye_curves.h"

#include "common/ansi_codepage.h"
#include "common/error.h"
#include "common/number_text.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace lumora::dyelib {

using common::TPointF;

namespace {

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
    return 0.3;
}

// Asymmetry of the emission band in wave numbers: the red half-width over the blue one. Dyes
// in a rigid protein or polymer shell relax less and have the more symmetric bands; quantum
// dot emission is nearly Gaussian.
double EmissionAsymmetry(const QString& kind) {
    if (kind == u"qdot")
        return 1.05;
    if (kind == u"fp" || kind == u"protein" || kind == u"polymer")
        return 1.4;
    return 1.55;
}

// Absorption bands carry their vibronic progression on the blue side. The bilins of PE and APC
// and the pigments of PerCP sit in a protein that keeps each band nearly symmetric; tandems
// excited above 450 nm have such a protein donor, those below a polymer one.
double ExcitationAsymmetry(const DyeFacts& dye) {
    const bool proteinDonor =
        dye.kind == u"protein" || (dye.kind == u"tandem" && dye.ex.peak >= 450);
    return proteinDonor ? 1.15 : 1.5;
}

// The absorption small dyes have between their first band and the UV, relative to the main
// band: the higher vibronic levels of S1 (a broad plateau about 4000 cm^-1 above it) and the
// S0->S2 band (about 10500 cm^-1 above it, but not below about 365 nm: the red and near-infrared
// cyanines keep theirs in the near UV). Values typical of xanthene, coumarin, cyanine and
// rhodamine spectra; rows that list a UV band of their own replace them.
struct BlueSide {
    double plateau, s2;
};
BlueSide DefaultBlueSide(const QString& kind) {
    if (kind == u"fp") // the chromophore in its barrel absorbs little toward the UV
        return {0.04, 0.05};
    if (kind == u"dna")
        return {0.06, 0.15};
    return {0.05, 0.06};
}
constexpr double kPlateauShift = 4000.0, kPlateauWidth = 5000.0;
constexpr double kS2Shift = 10500.0, kS2Lowest = 27500.0, kS2Width = 6000.0;

// A log-normal band (Siano and Metzler) in wave numbers: full width at half maximum delta,
// rho the half-width on the tail side over that on the steep side. tail = +1 puts the tail
// toward low energy (emission), -1 toward high energy (absorption).
double LogNormal(double nu, double nu0, double delta, double rho, int tail) {
    const double t = tail * (nu0 - nu);
    if (rho < 1.001) {
        const double d = t / (delta / 2.3548);
        return std::exp(-0.5 * d * d);
    }
    const double arg = 1.0 + t * (rho * rho - 1.0) / (rho * delta);
    if (arg <= 0)
        return 0;
    const double l = std::log(arg) / std::log(rho);
    return std::exp(-std::numbers::ln2 * l * l);
}

// FWHM in nm at a peak -> FWHM in cm^-1.
double Delta(double peakNm, double fwhmNm) {
    return 1e7 * fwhmNm / (peakNm * peakNm);
}

struct Component {
    double nu0, delta, height;
};

struct Shape {
    int tail;   // +1 emission, -1 excitation
    double rho; // asymmetry of every band
    // The main band and its vibronic shoulder, which move together to put the peak in place,
    // then the bands that stay where they are.
    std::vector<Component> moving, fixed;
    double Value(double wl) const {
        const double nu = 1e7 / wl;
        double v = 0;
        for (const Component& c : moving)
            v += c.height * LogNormal(nu, c.nu0, c.delta, rho, tail);
        for (const Component& c : fixed)
            v += c.height * LogNormal(nu, c.nu0, c.delta, rho, tail);
        return v;
    }
    void Move(double dnu) {
        for (Component& c : moving)
            c.nu0 += dnu;
    }
};

// The main band, its vibronic shoulder (toward the tail) and the listed bands.
Shape MakeShape(int tail, double rho, const Band& main, double shoulder,
                const std::vector<Band>& extra) {
    Shape shape{tail, rho, {}, {}};
    const double nu0 = 1e7 / main.peak, delta = Delta(main.peak, main.width);
    shape.moving.push_back({nu0, delta, 1.0});
    if (shoulder > 0) {
        // Narrow bands carry their shoulder closer, so that it stays a shoulder.
        const double shift = std::min(kVibronic, 1.2 * delta);
        shape.moving.push_back({nu0 - tail * shift, delta * 1.3, shoulder});
    }
    for (const Band& b : extra)
        shape.fixed.push_back({1e7 / b.peak, Delta(b.peak, b.width), b.height});
    return shape;
}

std::vector<TPointF> Sample(Shape shape, double targetPeak) {
    // Move the main band so that the sum peaks where the table says (the shoulder and the
    // extra bands pull it a little), unless another band is the highest.
    for (int round = 0; round < 4; ++round) {
        double best = -1, bestWL = targetPeak;
        for (double wl = kFirstWL; wl <= kLastWL; wl += 0.25) {
            const double v = shape.Value(wl);
            if (v > best)
                best = v, bestWL = wl;
        }
        if (std::fabs(bestWL - targetPeak) > 15 || std::fabs(bestWL - targetPeak) < 0.2)
            break;
        shape.Move(1e7 / targetPeak - 1e7 / bestWL);
    }
    std::vector<double> values;
    double max = 0;
    for (int wl = int(kFirstWL); wl <= int(kLastWL); ++wl) {
        values.push_back(shape.Value(wl));
        max = std::max(max, values.back());
    }
    size_t first = 0, last = values.size() - 1;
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
    const QStringList lines = common::DecodeTextFile(file.readAll()).split(u'\n');
    std::vector<DyeFacts> dyes;
    bool header = true;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (header) {
            header = false;
            continue;
        }
        const QStringList f = line.split(u',');
        if (f.size() != 11)
            throw Error(QStringLiteral("Dye table line %1: 11 fields expected").arg(i + 1));
        DyeFacts d;
        d.name = f[0].trimmed();
        d.synonyms = f[1].split(u'|', Qt::SkipEmptyParts);
        d.kind = f[2].trimmed();
        d.ex = Band{Number(f[3], i + 1), 1, Number(f[4], i + 1)};
        d.em = Band{Number(f[5], i + 1), 1, Number(f[6], i + 1)};
        d.exExtra = Bands(f[7], i + 1);
        d.emExtra = Bands(f[8], i + 1);
        d.shoulder = f[9].trimmed().isEmpty() ? -1 : Number(f[9], i + 1);
        d.source = f[10].trimmed();
        dyes.push_back(std::move(d));
    }
    return dyes;
}

// Quantum dots absorb ever more strongly toward the UV, with a small first-exciton peak just
// below their emission and nothing beyond it.
std::vector<TPointF> QdotExcitation(const DyeFacts& dye) {
    std::vector<TPointF> points;
    const double exciton = dye.em.peak - 18.0;
    std::vector<double> values;
    double max = 0;
    for (int wl = int(kFirstWL); wl <= int(kLastWL); ++wl) {
        const double d = (wl - exciton) / (25.0 / 2.3548);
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
    // Protein dyes and tandems list the bands of their chromophores (donor, acceptor, UV
    // bands); polymers are broad and featureless and list their UV band. Small dyes get their
    // vibronic shoulder and the absorption toward the UV of their kind.
    const bool listed = dye.kind == u"protein" || dye.kind == u"tandem" || dye.kind == u"polymer";
    const double shoulder = listed              ? 0.0
                            : dye.shoulder >= 0 ? dye.shoulder
                                                : DefaultShoulder(dye.kind);
    Shape shape = MakeShape(-1, ExcitationAsymmetry(dye), dye.ex, shoulder, dye.exExtra);
    if (!listed) {
        const double nu0 = 1e7 / dye.ex.peak;
        const BlueSide blue = DefaultBlueSide(dye.kind);
        shape.fixed.push_back({nu0 + kPlateauShift, kPlateauWidth, blue.plateau});
        // A listed band well below the main one is the dye's own S0->S2 band.
        const bool ownS2 = std::any_of(dye.exExtra.begin(), dye.exExtra.end(),
                                       [&](const Band& b) { return b.peak < dye.ex.peak - 60; });
        if (!ownS2)
            shape.fixed.push_back({std::max(nu0 + kS2Shift, kS2Lowest), kS2Width, blue.s2});
    }
    return Sample(shape, dye.ex.peak);
}

std::vector<TPointF> EmissionCurve(const DyeFacts& dye) {
    const double shoulder = dye.shoulder >= 0 ? dye.shoulder : DefaultShoulder(dye.kind);
    // Steep on the blue side, the vibronic shoulder and the long tail toward the red; listed
    // bands (a tandem's donor) have the same shape.
    const Shape shape = MakeShape(+1, EmissionAsymmetry(dye.kind), dye.em, shoulder, dye.emExtra);
    return Sample(shape, dye.em.peak);
}

std::unique_ptr<spectra::TQZSpectrum> MakeDye(const DyeFacts& dye) {
    auto spectrum =
        std::make_unique<spectra::TQZSpectrum>(ExcitationCurve(dye), EmissionCurve(dye), dye.name);
    for (const QString& s : dye.synonyms)
        spectrum->AddSynonym(s.trimmed());
    spectrum->CompactSynonyms();
    return spectrum;
}

void FillSyntheticLibrary(spectra::TLumoraList& library, int count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> exPeak(340, 780), stokes(12, 160), width(25, 70),
        height(0, 0.8);
    for (int i = 0; i < count; ++i) {
        DyeFacts d;
        d.name = QStringLiteral("Synthetic %1").arg(i + 1, 4, 10, QLatin1Char('0'));
        d.synonyms = {QStringLiteral("SYN%1").arg(i + 1)};
        d.kind = i % 5 == 0 ? QStringLiteral("tandem") : QStringLiteral("organic");
        d.ex = Band{exPeak(random), 1, width(random)};
        d.em = Band{std::min(880.0, d.ex.peak + stokes(random)), 1, width(random)};
        if (i % 3 == 0)
            d.exExtra.push_back(Band{std::max(310.0, d.ex.peak - 150), height(random), 40});
        if (d.kind == u"tandem")
            d.emExtra.push_back(Band{d.ex.peak + 12, 0.05, 28});
        library.Add(MakeDye(d));
    }
}

} // namespace lumora::dyelib
