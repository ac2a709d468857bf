// Builds the sample measured-spectra database: single-stain measurements simulated from the
// sample dye library on two sample instruments. A hidden "true" instrument model (per-channel
// gains, band edges moved by a few nm) predicts each dye's signal; brightness, replicate
// scatter, counting noise and background subtraction (which leaves a few values below zero) are
// added on top. Dye names come in variant spellings, a few dyes are unknown to the library, one
// assay has channel names that give the geometry ("405nm - 428/16"), one has names that do not
// ("V1-A"), and one derived assay lists spectra of another.
//
// Usage: lumora_spectrumdb <dye library file> <Devices folder> <output SpectrumDB.DB>
#include "common/date_time.h"
#include "common/error.h"
#include "common/file_size_signal.h"
#include "spectra/device_functions/device_function.h"
#include "spectra/device_functions/spectrum_collection.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/dyes/dye_name_search.h"
#include "spectra/dyes/dye_spectrum.h"
#include "spectra/instruments/device_spectra.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cmath>
#include <cstdio>
#include <random>

using namespace lumora;
using namespace lumora::spectra;

namespace {

// Reproducible normal numbers from the raw generator output (the library's distributions may
// differ between standard libraries).
class Noise {
public:
    explicit Noise(uint32_t seed) : engine_(seed) {}
    double Uniform() { return (double(engine_()) + 0.5) / 4294967296.0; }
    double Normal() {
        const double u1 = Uniform();
        const double u2 = Uniform();
        return std::sqrt(-2 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    }

private:
    std::mt19937 engine_;
};

struct Instrument {
    std::vector<TChannelGeometry> geometry;
    std::vector<QString> laserPrefix; // per channel, for names like V1-A
    std::vector<int> indexOnLaser;
};

Instrument ReadInstrument(const QString& fileName) {
    const TDeviceInfo info(fileName);
    if (info.BandCount() == 0)
        throw Error(QStringLiteral("No bands in %1").arg(fileName));
    Instrument out;
    for (const auto& laser : info.Lasers) {
        const double wl = laser->LaserWL;
        const QString prefix = wl < 380   ? "UV"
                               : wl < 450 ? "V"
                               : wl < 530 ? "B"
                               : wl < 600 ? "YG"
                                          : "R";
        int k = 0;
        for (const TBand& band : *laser) {
            const double lo = double(band.Center) - double(band.SPWidth);
            const double hi = double(band.Center) + double(band.LPWidth);
            out.geometry.push_back({wl, lo, hi});
            out.laserPrefix.push_back(prefix);
            out.indexOnLaser.push_back(++k);
        }
    }
    return out;
}

QString Number(double v) {
    return QLocale::c().toString(v, 'g', 6);
}

// "405nm - 428/16": laser, band centre and width.
QStringList ParsingNames(const Instrument& inst) {
    QStringList names;
    for (const TChannelGeometry& g : inst.geometry)
        names << QStringLiteral("%1nm - %2/%3")
                     .arg(Number(g.Laser), Number((g.Lo + g.Hi) / 2), Number(g.Hi - g.Lo));
    return names;
}

// "V1-A", "B12-A": the laser's short name and the channel's place on it.
QStringList ShortNames(const Instrument& inst) {
    QStringList names;
    for (size_t c = 0; c < inst.geometry.size(); ++c)
        names << QStringLiteral("%1%2-A").arg(inst.laserPrefix[c]).arg(inst.indexOnLaser[c]);
    return names;
}

// The instrument as it really is: band edges a few nm off, uneven channel gains.
std::unique_ptr<TDeviceFunction> TrueModel(const Instrument& inst, const QStringList& pars,
                                           const TLumoraList& library, Noise& noise) {
    std::vector<TChannelGeometry> actual = inst.geometry;
    for (TChannelGeometry& g : actual) {
        const double shift = 2.5 * noise.Normal();
        g.Lo += shift + 0.8 * noise.Normal();
        g.Hi += shift + 0.8 * noise.Normal();
    }
    auto model = std::make_unique<TDeviceFunction>("truth", "", pars, actual);
    double drift = 0;
    for (double& gain : model->Gain) {
        drift = 0.7 * drift + 0.3 * noise.Normal();
        gain = std::exp(0.35 * drift + 0.1 * noise.Normal());
    }
    model->Reference = &library;
    return model;
}

// A variant spelling that still names the same dye: one of its synonyms, or the name with case,
// separators and blanks changed.
QString Variant(const TQZSpectrum& dye, int kind) {
    QString v = dye.Dye();
    switch (kind % 4) {
    case 0:
        return v;
    case 1:
        return dye.SynonymCount() > 1 ? dye.GetSynonym(1) : v.toUpper();
    case 2:
        v.replace(QLatin1Char('-'), QLatin1Char(' '));
        return v.toLower();
    default:
        v.replace(QLatin1Char(' '), QLatin1Char('-'));
        return v.toUpper();
    }
}

struct Measured {
    QString dye;
    const TQZSpectrum* known;   // the library dye; null for a dye the library does not know
    std::vector<double> signal; // relative, before brightness
};

TSpectrumData Replicate(const Measured& m, double brightness, int day, Noise& noise,
                        const QString& analyte) {
    TSpectrumData s;
    s.Dye = m.dye;
    s.Analyte = analyte;
    s.Carrier = "Beads";
    s.Vendor = "Sample Reagents";
    s.DateTime = common::EncodeDate(2025, 11, 3 + day) + 0.4 + 0.01 * noise.Uniform();
    const int n = int(m.signal.size());
    s.Data.SetSize(n);
    for (int c = 0; c < n; ++c) {
        const double mean = brightness * m.signal[size_t(c)];
        const double background = 180 + 40 * noise.Uniform();
        // Background subtracted, with a little autofluorescence left: a dark channel scatters
        // just above zero and now and then below it.
        const double residual = 8 + 20 * noise.Uniform();
        const double value = mean + residual + 0.35 * std::sqrt(mean + background) * noise.Normal();
        s.Data.S[size_t(c)] = value;
        s.Data.SV[size_t(c)] = std::sqrt(mean + background) * (1 + 0.1 * noise.Uniform());
        s.Data.B[size_t(c)] = background;
        s.Data.BV[size_t(c)] = std::sqrt(background) * (1 + 0.1 * noise.Uniform());
    }
    return s;
}

// An unknown dye: a smooth bump over the channels, on one laser and its neighbours.
Measured UnknownDye(const QString& name, const Instrument& inst, double laser, double peak) {
    Measured m{name, nullptr, {}};
    for (const TChannelGeometry& g : inst.geometry) {
        const double centre = (g.Lo + g.Hi) / 2;
        const double exc = std::exp(-std::pow((g.Laser - laser) / 60, 2));
        m.signal.push_back(exc * std::exp(-0.5 * std::pow((centre - peak) / 25, 2)));
    }
    return m;
}

// Library dyes with a usable signal on the instrument, the wanted names first.
std::vector<Measured> KnownDyes(const TLumoraList& library, const TDeviceFunction& truth,
                                const QStringList& wanted, int count) {
    std::vector<Measured> out;
    std::vector<int> used;
    auto tryDye = [&](int k) {
        if (k < 0 || std::find(used.begin(), used.end(), k) != used.end())
            return;
        const TQZSpectrum& dye = library[k];
        std::vector<double> signal = truth.Predict(dye);
        double top = 0;
        for (double v : signal)
            top = std::max(top, v);
        if (!(top > 0))
            return;
        for (double& v : signal)
            v /= top;
        used.push_back(k);
        out.push_back({dye.Dye(), &dye, std::move(signal)});
    };
    for (const QString& name : wanted)
        if (int(out.size()) < count)
            tryDye(FindMatchCompactedIndex(library, name));
    for (int k = 0; k < library.Count() && int(out.size()) < count; k += 3)
        tryDye(k);
    return out;
}

void AddAssay(TSpectrumCollection& db, const TLumoraList& library, TAssayData& assay,
              const std::vector<Measured>& dyes, const QStringList& unknownNames,
              const Instrument& inst, Noise& noise, int firstDay,
              std::vector<int64_t>* firstReplicates) {
    std::vector<TSpectrumData> spectra;
    std::vector<size_t> firstOfDye;
    int i = 0;
    for (const Measured& m : dyes) {
        const double brightness = 2000 * std::exp(1.5 * noise.Uniform() + 1.5);
        const int replicates = 2 + (i % 2);
        Measured named = m;
        firstOfDye.push_back(spectra.size());
        for (int r = 0; r < replicates; ++r) {
            named.dye = Variant(*m.known, i + r);
            spectra.push_back(Replicate(named, brightness * (1 + 0.05 * noise.Normal()),
                                        firstDay + r, noise, r == 0 ? "CD4" : "CD8"));
        }
        ++i;
    }
    int u = 0;
    for (const QString& name : unknownNames) {
        if (FindMatchCompactedIndex(library, name) >= 0)
            throw Error(QStringLiteral("%1 is in the library").arg(name));
        const TChannelGeometry& g = inst.geometry[size_t(u * 7 % inst.geometry.size())];
        const Measured m = UnknownDye(name, inst, g.Laser, g.Hi + 30);
        for (int r = 0; r < 2; ++r)
            spectra.push_back(Replicate(m, 8000, firstDay + r, noise, "Viability"));
        ++u;
    }
    db.Add(assay, spectra);
    if (firstReplicates)
        for (size_t k : firstOfDye)
            firstReplicates->push_back(spectra[k].ID);
}

} // namespace

int main(int argc, char** argv) {
    lumora::common::IgnoreFileSizeSignal();
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale::c()); // the instrument files are read with "." decimals
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <dye library> <Devices folder> <SpectrumDB.DB>\n", argv[0]);
        return 2;
    }
    const QString libraryFile = QString::fromLocal8Bit(argv[1]);
    const QString devicesDir = QString::fromLocal8Bit(argv[2]);
    const QString output = QString::fromLocal8Bit(argv[3]);
    try {
        TLumoraList library;
        library.LoadFromFile(libraryFile);
        if (library.Count() == 0)
            throw Error(QStringLiteral("No dyes in %1").arg(libraryFile));

        const Instrument four = ReadInstrument(devicesDir + "/Spectral-4L-48ch.ini");
        const Instrument five = ReadInstrument(devicesDir + "/Spectral-5L-64ch.ini");
        const QStringList fourPars = ParsingNames(four);
        const QStringList fivePars = ShortNames(five);
        Noise noise(20251103);
        const auto fourTruth = TrueModel(four, fourPars, library, noise);
        const auto fiveTruth = TrueModel(five, fivePars, library, noise);

        const QStringList wanted = {
            "BV421",  "Pacific Blue", "BV510",       "FITC", "Alexa Fluor 488", "PE",
            "PE-Cy5", "PE-Cy7",       "PerCP-Cy5.5", "APC",  "Alexa Fluor 647", "APC-Cy7",
            "BUV395", "BV605",        "BV786"};
        const auto fourDyes = KnownDyes(library, *fourTruth, wanted, 14);
        const auto fiveDyes = KnownDyes(library, *fiveTruth, wanted, 13);

        // Written beside the target and renamed over it when complete.
        const QString temp = output + ".part";
        for (const QString& f : {temp, temp + "-wal", temp + "-shm"})
            QFile::remove(f);
        {
            QFile create(temp);
            if (!create.open(QIODevice::WriteOnly))
                throw Error(QStringLiteral("Cannot create %1").arg(temp));
        }
        {
            TSpectrumCollection db(temp);
            TAssayData run1;
            run1.DateTime = common::EncodeDate(2025, 11, 3) + 0.375;
            run1.Description = "Single stains 2025-11-03";
            run1.Device = "Spectral 4-laser";
            run1.SN = "S4-0042";
            run1.Lasers = "405, 488, 561, 640";
            run1.Pars = fourPars;
            std::vector<int64_t> firsts;
            AddAssay(db, library, run1, fourDyes, {"Zombie Aqua X", "Mystery 712"}, four, noise, 0,
                     &firsts);

            TAssayData run2;
            run2.DateTime = common::EncodeDate(2025, 11, 10) + 0.42;
            run2.Description = "Reference controls UV-R";
            run2.Device = "Spectral 5-laser";
            run2.SN = "S5-0007";
            run2.Lasers = "355, 405, 488, 561, 640";
            run2.Pars = fivePars;
            AddAssay(db, library, run2, fiveDyes, {"LiveDead Unknown"}, five, noise, 7, nullptr);

            TAssayData derived;
            derived.DateTime = common::EncodeDate(2025, 11, 12) + 0.5;
            derived.Description = "First replicates of 2025-11-03";
            derived.Device = run1.Device;
            derived.SN = run1.SN;
            derived.Lasers = run1.Lasers;
            derived.Pars = fourPars;
            db.AddDerivedAssay(derived, firsts);
        }
        QFile::remove(output);
        if (!QFile::rename(temp, output))
            throw Error(QStringLiteral("Cannot rename %1").arg(temp));
        std::printf("%s: %d + %d dyes measured\n", qPrintable(output), int(fourDyes.size()),
                    int(fiveDyes.size()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lumora_spectrumdb: %s\n", e.what());
        return 1;
    }
    return 0;
}
