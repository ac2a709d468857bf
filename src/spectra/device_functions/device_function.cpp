/*
 * Models an instrument's detector channels: each channel has a band filter, stored as weights over
 * a stretch of the wavelength grid starting at First, and a gain. Reset rebuilds the filters from
 * the channel geometry. Prediction multiplies a channel's gain by the dye's excitation for that
 * channel and by the filter-weighted sum of its emission. For spectra, ComputeDyeInputs first
 * turns a dye into those inputs, with an excitation reference built only when some scan starts
 * above the lowest laser line. SaveToStream and LoadFromStream write and read the same fields in
 * the same order, with the channel count before the per-channel records.
 */
#include "spectra/device_functions/device_function.h"

#include "common/ascii_text.h"
#include "common/error.h"
#include "common/parallel_loop.h"
#include "common/stream_tools.h"
#include "common/whole_file_writer.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/dyes/dye_spectrum.h"
#include "spectra/dyes/maximin_subset.h"

#include <QFile>
#include <QLocale>
#include <cmath>
#include <limits>

namespace lumora::spectra {

namespace {

// Fit figures start as NaN until they are set; Figure prints them as a dash.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
// Version written by SaveToStream; version 1 files lack the final Completes byte.
constexpr int32_t kFileVersion = 2;

QString Figure(double value) {
    return std::isnan(value) ? QStringLiteral("-") : QLocale().toString(value, 'f', 2);
}

// A value the conversion rejects yields an empty date in Summary rather than an exception.
QString ShortDate(common::TDateTime value) {
    try {
        return QLocale().toString(common::QtFromDateTime(value).date(), QLocale::ShortFormat);
    } catch (const lumora::Error&) {
        return QString(); // a date no calendar holds
    }
}

} // namespace

// Rows come in the order of inds, and a repeated index repeats its row. All four arrays are
// indexed the same way, so each must hold at least max(inds)+1 rows.
TTrainingSet TTrainingSet::Subset(const std::vector<int>& inds) const {
    TTrainingSet out;
    for (int i : inds) {
        const size_t k = size_t(i);
        out.Dyes.append(Dyes.at(i));
        out.Ex.push_back(Ex.at(k));
        out.Em.push_back(Em.at(k));
        out.Target.push_back(Target.at(k));
    }
    return out;
}

TDeviceFunction::TDeviceFunction() : BandFit(kNaN), Fit(kNaN), CVFit(kNaN), CVMedian(kNaN) {}

TDeviceFunction::TDeviceFunction(const QString& device, const QString& sn, const QStringList& pars,
                                 const std::vector<TChannelGeometry>& geometry)
    : TDeviceFunction() {
    Device = device;
    SN = sn;
    Pars = pars;
    Geometry = geometry;
    // Reset sizes Gain, First and Filter to the geometry; every prediction and SaveToStream index
    // these by channel.
    Reset();
}

QString TDeviceFunction::Caption() const {
    return SN.isEmpty() ? Device : Device + QLatin1Char(' ') + SN;
}

bool TDeviceFunction::SameDevice(const QString& device, const QString& sn) const {
    return common::AsciiSameText(common::TrimControl(Device), common::TrimControl(device)) &&
           common::AsciiSameText(common::TrimControl(SN), common::TrimControl(sn));
}

void TDeviceFunction::Reset() {
    const size_t n = Geometry.size();
    Gain.assign(n, 1.0);
    First.assign(n, 0);
    Filter.assign(n, {});
    for (size_t c = 0; c < n; ++c) {
        const double lo = Geometry[c].Lo;
        const double hi = Geometry[c].Hi;
        // Example, on a grid starting at 300 nm: a band from 500 to 550 gives firstReal ceil(170)
        // = 170 and lastReal 280, so 111 weights from 470 to 580 nm. Each is Sigmoid((w − Lo)/4) ×
        // Sigmoid((Hi − w)/4), and both ends are clamped to the grid.
        const double firstReal = std::max(std::ceil(lo - 30 - kGridStart), 0.0);
        const double lastReal = std::min(std::floor(hi + 30 - kGridStart), double(kGridPoints - 1));
        // Written as a negation so that a NaN bound, which fails every comparison, also lands
        // here.
        if (!(firstReal <= lastReal)) {
            // An empty filter; a band beyond the grid still keeps First on it, so that the
            // function can be stored and read back.
            First[c] =
                std::isnan(firstReal) ? 0 : int32_t(std::min(firstReal, double(kGridPoints)));
            continue;
        }
        const int first = int(firstReal);
        const int count = int(lastReal) - first + 1;
        First[c] = first;
        std::vector<double>& weights = Filter[c];
        weights.resize(size_t(count));
        for (int k = 0; k < count; ++k) {
            const double w = kGridStart + first + k;
            weights[size_t(k)] = Sigmoid((w - lo) / 4) * Sigmoid((hi - w) / 4);
        }
    }
}

// Weight k multiplies the emission at grid point First + k, so em must reach at least First plus
// the filter length.
double TDeviceFunction::ChannelResponse(int c, const GridRow& em) const {
    const std::vector<double>& weights = Filter[size_t(c)];
    const size_t first = size_t(First[size_t(c)]);
    double sum = 0;
    for (size_t k = 0; k < weights.size(); ++k)
        sum += em[first + k] * weights[k];
    return sum;
}

DoubleMatrix TDeviceFunction::Predict(const TTrainingSet& ts) const {
    const int channels = ChannelCount();
    DoubleMatrix out(size_t(ts.Count()), std::vector<double>(size_t(channels), 0.0));
    for (int d = 0; d < ts.Count(); ++d) {
        const std::vector<double>& ex = ts.Ex[size_t(d)];
        for (int c = 0; c < channels; ++c) {
            const double e = ex[size_t(c)];
            // A zero excitation leaves the entry at 0 and skips the emission sum.
            if (e != 0)
                out[size_t(d)][size_t(c)] =
                    Gain[size_t(c)] * e * ChannelResponse(c, ts.Em[size_t(d)]);
        }
    }
    return out;
}

namespace {

// The single-dye form of Predict, used by the spectrum paths once ComputeDyeInputs has produced ex
// and em.
std::vector<double> PredictInputs(const TDeviceFunction& f, const std::vector<double>& ex,
                                  const GridRow& em) {
    const int channels = f.ChannelCount();
    std::vector<double> out(size_t(channels), 0.0);
    for (int c = 0; c < channels; ++c)
        if (ex[size_t(c)] != 0)
            out[size_t(c)] = f.Gain[size_t(c)] * ex[size_t(c)] * f.ChannelResponse(c, em);
    return out;
}

} // namespace

std::vector<double> TDeviceFunction::PredictSpectrum(const TQZSpectrum& spectrum,
                                                     const TExcitationReference* ref) const {
    std::vector<double> ex;
    GridRow em;
    ComputeDyeInputs(spectrum, Geometry, ex, em, Completes, ref);
    return PredictInputs(*this, ex, em);
}

std::unique_ptr<TExcitationReference>
TDeviceFunction::MakeExcitationReference(const std::vector<const TQZSpectrum*>& spectra) const {
    // Without Completes or without channels, no reference is ever built, and ComputeDyeInputs gets
    // null.
    if (!Completes || Geometry.empty())
        return nullptr;
    double lowest = Geometry[0].Laser;
    for (const TChannelGeometry& g : Geometry)
        lowest = std::min(lowest, g.Laser);
    bool needed = false;
    for (const TQZSpectrum* s : spectra) {
        double start, stop, peakWL, peakHeight;
        // A null entry is skipped. One excitation scan starting above the lowest laser is enough,
        // e.g. lasers at 405 and 488 with a scan from 450 nm.
        if (s && ScanPoints(&s->ex, start, stop, peakWL, peakHeight) && start > lowest) {
            needed = true;
            break;
        }
    }
    if (!needed)
        return nullptr;
    return std::make_unique<TExcitationReference>(Reference ? Reference : ReferenceLibrary());
}

std::vector<double> TDeviceFunction::Predict(const TQZSpectrum& spectrum) const {
    const auto ref = MakeExcitationReference({&spectrum});
    return PredictSpectrum(spectrum, ref.get());
}

DoubleMatrix TDeviceFunction::SpectrumMatrix(const std::vector<const TQZSpectrum*>& spectra) const {
    DoubleMatrix rows(spectra.size());
    // One reference serves the whole list, and a cache is made only when there is a reference;
    // both are built before the loop and shared by its iterations.
    const auto ref = MakeExcitationReference(spectra);
    std::unique_ptr<TBorrowCache> cache;
    if (ref)
        cache = std::make_unique<TBorrowCache>(*ref, Geometry);
    // rows is sized beforehand, so each iteration writes only its own row.
    common::ParallelFor(0, int(spectra.size()), [&](int i) {
        std::vector<double> ex;
        GridRow em;
        ComputeDyeInputs(*spectra[size_t(i)], Geometry, ex, em, Completes, ref.get(), cache.get());
        rows[size_t(i)] = PredictInputs(*this, ex, em);
    });
    return rows;
}

DoubleMatrix
TDeviceFunction::SpectrumMatrixPlain(const std::vector<const TQZSpectrum*>& spectra) const {
    DoubleMatrix rows(spectra.size());
    const auto ref = MakeExcitationReference(spectra);
    for (size_t i = 0; i < spectra.size(); ++i)
        rows[i] = PredictSpectrum(*spectra[i], ref.get());
    return rows;
}

// Indices follow library order, since dyes is filled index by index and the matrix rows follow it.
std::vector<int> TDeviceFunction::FindSubset(const TLumoraList& library, int n) const {
    std::vector<const TQZSpectrum*> dyes;
    dyes.reserve(size_t(library.Count()));
    for (int i = 0; i < library.Count(); ++i)
        dyes.push_back(library.Items(i));
    const DoubleMatrix m = SpectrumMatrix(dyes);
    return SelectMaximinSubset(m, n, 16, true, VisibleRowFloor(m)).Indices;
}

QString TDeviceFunction::Summary() const {
    QString text = QStringLiteral("%1: trained %2 on %3 dyes")
                       .arg(Caption(), ShortDate(TrainedAt), QString::number(Dyes.size()));
    if (!Assays.isEmpty())
        text += QStringLiteral(" (") + Assays + QStringLiteral(")");
    text += QStringLiteral("; channel geometry: ") + GeometrySource;
    if (!Regime.isEmpty())
        text += QStringLiteral("; learnt: ") + Regime;
    text += QStringLiteral(".\r\n");
    text += QStringLiteral("Similarity to the recorded spectra - untrained bands %1, trained %2, "
                           "dyes held out of the training %3.")
                .arg(Figure(BandFit), Figure(Fit), Figure(CVFit));
    // Added only when both figures are numbers and the held-out dyes score below the untrained
    // bands.
    if (!std::isnan(CVFit) && !std::isnan(BandFit) && BandFit > CVFit)
        text += QStringLiteral(" The dyes held out come out no better than with the untrained "
                               "bands: more dyes would help.");
    if (!Unmatched.isEmpty())
        text += QStringLiteral("\r\nNot in Lumora: ") + Unmatched.join(QStringLiteral(", ")) +
                QStringLiteral(".");
    return text;
}

// Fields are written in exactly the order LoadFromStream reads them, so any change to one must be
// mirrored in the other.
void TDeviceFunction::SaveToStream(QIODevice& stream) const {
    using namespace common;
    WriteInt32(stream, kFileVersion);
    WriteUnicodeString(stream, Device);
    WriteUnicodeString(stream, SN);
    WriteUnicodeString(stream, Assays);
    WriteUnicodeString(stream, GeometrySource);
    WriteDouble(stream, TrainedAt);
    WriteStringArray(stream, Pars);
    WriteInt32(stream, ChannelCount());
    for (int c = 0; c < ChannelCount(); ++c) {
        const size_t k = size_t(c);
        WriteDouble(stream, Geometry[k].Laser);
        WriteDouble(stream, Geometry[k].Lo);
        WriteDouble(stream, Geometry[k].Hi);
        WriteDouble(stream, Gain[k]);
        WriteInt32(stream, First[k]);
        WriteDoubleArray(stream, Filter[k]);
    }
    WriteStringArray(stream, Dyes);
    WriteStringArray(stream, Unmatched);
    WriteUnicodeString(stream, Regime);
    WriteDouble(stream, BandFit);
    WriteDouble(stream, Fit);
    WriteDouble(stream, CVFit);
    WriteDouble(stream, CVMedian);
    WriteByte(stream, Completes ? 1 : 0);
}

void TDeviceFunction::LoadFromStream(QIODevice& stream) {
    using namespace common;
    const int32_t version = ReadInt32(stream);
    // Older versions are read; only a version above kFileVersion is refused, and that happens
    // before any field is read.
    if (version > kFileVersion)
        throw lumora::Error(
            QStringLiteral("Device function version %1 is newer than this program's (%2)")
                .arg(version)
                .arg(kFileVersion));
    // Read into a fresh function: a file that fails half way leaves this one as it was.
    TDeviceFunction read;
    read.Device = ReadUnicodeString(stream);
    read.SN = ReadUnicodeString(stream);
    read.Assays = ReadUnicodeString(stream);
    read.GeometrySource = ReadUnicodeString(stream);
    read.TrainedAt = ReadDouble(stream);
    read.Pars = ReadStringArray(stream);
    const int32_t n = ReadInt32(stream);
    // A channel takes at least four Doubles and an Int32 of the file.
    CheckCount(stream, n, 36);
    read.Geometry.resize(size_t(n));
    read.Gain.resize(size_t(n));
    read.First.resize(size_t(n));
    read.Filter.resize(size_t(n));
    for (int32_t c = 0; c < n; ++c) {
        const size_t k = size_t(c);
        read.Geometry[k].Laser = ReadDouble(stream);
        read.Geometry[k].Lo = ReadDouble(stream);
        read.Geometry[k].Hi = ReadDouble(stream);
        read.Gain[k] = ReadDouble(stream);
        read.First[k] = ReadInt32(stream);
        read.Filter[k] = ReadDoubleArray(stream);
        // The sum is taken in 64 bits so a huge First cannot wrap. E.g. with 701 grid points,
        // First 700 and two weights give 702, and the file is refused.
        if (read.First[k] < 0 ||
            qint64(read.First[k]) + qint64(read.Filter[k].size()) > kGridPoints)
            throw lumora::Error(
                QStringLiteral("Device function: channel %1 is off the grid").arg(c));
    }
    read.Dyes = ReadStringArray(stream);
    read.Unmatched = ReadStringArray(stream);
    read.Regime = ReadUnicodeString(stream);
    read.BandFit = ReadDouble(stream);
    read.Fit = ReadDouble(stream);
    read.CVFit = ReadDouble(stream);
    read.CVMedian = ReadDouble(stream);
    // A fresh function defaults Completes to true, so version 1 files set it to false explicitly.
    read.Completes = version < 2 ? false : ReadByte(stream) != 0;

    // The borrowing library is no part of the file: a loaded function borrows from the
    // reference library, not from whatever the function it replaces was given.
    read.Reference = nullptr;
    // Keeps this object's file name; LoadFromFile replaces it only after the load succeeds.
    read.FileName = FileName;
    *this = std::move(read);
}

void TDeviceFunction::SaveToFile(const QString& fileName) {
    // FileName changes only after Commit returns, so a failed write leaves the old name in place.
    common::WholeFileWriter file(fileName);
    file.Open();
    SaveToStream(file.Device());
    file.Commit();
    FileName = fileName;
}

void TDeviceFunction::LoadFromFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw lumora::Error(
            QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    LoadFromStream(file);
    FileName = fileName;
}

} // namespace lumora::spectra
