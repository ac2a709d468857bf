#include "spectra/instruments/device_spectra.h"

#include "common/ascii_text.h"
#include "common/error.h"
#include "common/error_log.h"
#include "common/ini_file.h"
#include "common/number_text.h"
#include "common/parallel_loop.h"
#include "common/program_folders.h"
#include "common/rounding.h"
#include "common/text_helpers.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/dyes/dye_spectrum.h"
#include "spectra/dyes/maximin_subset.h"
#include "spectra/dyes/point_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace lumora::spectra {

using common::IniFile;

namespace {

bool CountsAsZero(float value) {
    return std::fabs(double(value)) <= 0.0001;
}

// The first maximal run of decimal digits in the text as a number; 0 without one.
float FirstDigitRun(QStringView text) {
    qsizetype start = 0;
    while (start < text.size() && !(text[start] >= u'0' && text[start] <= u'9'))
        ++start;
    qsizetype end = start;
    while (end < text.size() && text[end] >= u'0' && text[end] <= u'9')
        ++end;
    if (end == start)
        return 0;
    double value = 0;
    for (qsizetype i = start; i < end; ++i)
        value = value * 10 + double(text[i].unicode() - u'0');
    return float(value);
}

struct HeaderValues {
    float shortPass = 0;
    float longPass = 0;
    float defaultWidth = 0;
};

// Gives the band centred on (or starting at) c the width text `width`; false when the text is
// neither a number nor "LP" nor "SP". The letters count only as the whole field.
bool ApplyWidth(TBand& band, float c, QStringView width, const HeaderValues& header) {
    if (common::AsciiSameText(width, u"LP")) {
        band.SPWidth = 0;
        band.LPWidth = float(double(header.longPass) - double(c));
        band.Center = c;
        return true;
    }
    if (common::AsciiSameText(width, u"SP")) {
        band.SPWidth = float(double(c) - double(header.shortPass));
        band.LPWidth = 0;
        band.Center = c;
        return true;
    }
    double parsed = 0;
    if (!common::TryStrToFloat(width, parsed))
        return false;
    const float w = float(parsed);
    if (w > c) { // an upper edge rather than a width
        band.SetWidth(float(double(w) - double(c)));
        band.Center = float(double(c) + double(band.GetWidth()) / 2);
    } else {
        band.SetWidth(w);
        band.Center = c;
    }
    return true;
}

bool ReadPlainBand(QStringView key, QStringView value, const HeaderValues& header, TBand& band) {
    double centre = 0;
    if (!common::TryStrToFloat(key, centre))
        return false;
    const QString width = common::TrimControl(value).isEmpty()
                              ? common::FloatToStr(double(header.defaultWidth))
                              : value.toString();
    return ApplyWidth(band, float(centre), width, header);
}

bool ReadNamedBand(QStringView key, QStringView value, const HeaderValues& header, TBand& band) {
    const QString text =
        common::TrimControl(value).isEmpty()
            ? QStringLiteral("0,") + common::FloatToStr(double(header.defaultWidth))
            : value.toString();
    const QList<QStringView> fields = QStringView(text).split(u',');
    double centre = 0;
    if (!common::TryStrToFloat(fields[0], centre))
        return false;
    band.Name = key.toString();
    if (fields.size() < 2)
        return ApplyWidth(band, float(centre), common::FloatToStr(double(header.defaultWidth)),
                          header);
    return ApplyWidth(band, float(centre), fields[1], header);
}

// Integer text of a value rounded half to even; the writer only meets finite band edges.
QString RoundedText(double value) {
    return QString::number(common::Round(value));
}

void SkipWarning(const QString& path, const QString& reason) {
    common::WarningMessage(QStringLiteral("Instrument file skipped: %1: %2").arg(path, reason));
}

// --- band sums ---

// The whole wavelengths of a band: its edges rounded half to even; empty when hi < lo.
struct WholeRange {
    int64_t lo = 0;
    int64_t hi = -1;
};

WholeRange BandRange(const TBand& band) {
    return {common::Round(double(band.Center) - double(band.SPWidth)),
            common::Round(double(band.Center) + double(band.LPWidth))};
}

// A curve is 0 outside its first and last wavelength, and adding 0 leaves a sum unchanged, so
// only the whole wavelengths inside the curve need a look-up. That also keeps an absurdly wide
// band from running for minutes.
WholeRange ClampToCurve(WholeRange r, const TQZPointList& curve) {
    if (curve.IsEmpty() || r.hi < r.lo)
        return {};
    const double first = double(curve[0].X);
    const double last = double(curve[curve.Count() - 1].X);
    if (!std::isfinite(first) || !std::isfinite(last))
        return r;
    const double lo = std::max(double(r.lo), std::ceil(first));
    const double hi = std::min(double(r.hi), std::floor(last));
    if (hi < lo)
        return {};
    return {int64_t(lo), int64_t(hi)};
}

// Single-precision running sum: each addition in double precision, stored back as Single.
inline float AddSingle(float sum, float value) {
    return float(double(sum) + double(value));
}

float SumCurve(const TQZPointList& curve, WholeRange r) {
    r = ClampToCurve(r, curve);
    float sum = 0;
    for (int64_t w = r.lo; w <= r.hi; ++w)
        sum = AddSingle(sum, curve.Value(float(w)));
    return sum;
}

// The emission of one dye at the whole wavelengths that the bands of a signal matrix cover,
// looked up once for all of its bands (the lasers of a spectral instrument share most of the
// range). Sums read from it equal the direct ones: the same values, added in the same order.
class WholeNmValues {
public:
    WholeNmValues(const TQZPointList& curve, WholeRange span) : curve_(curve) {
        constexpr int64_t kMaxTable = 1 << 16; // beyond this, look each value up directly
        span = ClampToCurve(span, curve);
        if (span.hi >= span.lo && span.hi - span.lo < kMaxTable) {
            first_ = span.lo;
            values_.reserve(size_t(span.hi - span.lo + 1));
            for (int64_t w = span.lo; w <= span.hi; ++w)
                values_.push_back(curve.Value(float(w)));
        }
    }

    float Sum(WholeRange r) const {
        r = ClampToCurve(r, curve_);
        const int64_t last = first_ + int64_t(values_.size()) - 1;
        if (r.hi < r.lo)
            return 0;
        if (r.lo < first_ || r.hi > last)
            return SumCurve(curve_, r);
        float sum = 0;
        for (int64_t w = r.lo; w <= r.hi; ++w)
            sum = AddSingle(sum, values_[size_t(w - first_)]);
        return sum;
    }

private:
    const TQZPointList& curve_;
    int64_t first_ = 0;
    std::vector<float> values_;
};

// "<laser>nm - <name> <centre>nm"
QString MatrixFormName(const TBandList& laser, const TBand& band) {
    return laser.LaserName + QStringLiteral("nm - ") + band.Name + u' ' +
           QString::number(common::Round(double(band.Center))) + QStringLiteral("nm");
}

// "<laser>nm - <centre>/<width>"
QString WidthFormName(const TBandList& laser, const TBand& band) {
    return laser.LaserName + QStringLiteral("nm - ") +
           QString::number(common::Round(double(band.Center))) + u'/' + band.WidthToStr();
}

// Stokes-only rule: a band reaching down to its laser line would see scattered laser light.
bool PassesStokes(const TBandList& laser, const TBand& band, bool stokesOnly) {
    return !stokesOnly || !(laser.LaserWL >= band.ShortEdge());
}

double Signal(float excitation, float bandSum) {
    return double(excitation) * double(bandSum);
}

template <typename V>
void AppendValues(const TBandList& laser, const TQZSpectrum& qzs,
                  common::TOrderedDictionary<QString, V>& devSpec, bool stokesOnly) {
    const float excitation = qzs.ex.Value(laser.LaserWL);
    const QStringList names = laser.ParNameList();
    for (int i = 0; i < laser.Count(); ++i) {
        const TBand& band = laser[i];
        if (PassesStokes(laser, band, stokesOnly))
            devSpec.Add(names[i], V(Signal(excitation, band.GetIntensity(qzs.em))));
    }
}

// The columns of a signal matrix: every band of every checked laser that passes the rule.
struct MatrixPlan {
    struct Laser {
        const TBandList* laser;
        std::vector<WholeRange> bands;
    };
    std::vector<Laser> lasers;
    QStringList names;
    WholeRange span; // all bands together
};

MatrixPlan PlanMatrix(const TLaserList& lasers, bool stokesOnly) {
    MatrixPlan plan;
    bool any = false;
    for (const auto& laser : lasers) {
        if (!laser->Checked)
            continue;
        MatrixPlan::Laser columns{laser.get(), {}};
        for (const TBand& band : *laser) {
            if (!PassesStokes(*laser, band, stokesOnly))
                continue;
            const WholeRange r = BandRange(band);
            columns.bands.push_back(r);
            plan.names.append(MatrixFormName(*laser, band));
            if (r.hi >= r.lo) {
                plan.span =
                    any ? WholeRange{std::min(plan.span.lo, r.lo), std::max(plan.span.hi, r.hi)}
                        : r;
                any = true;
            }
        }
        plan.lasers.push_back(std::move(columns));
    }
    return plan;
}

common::DoubleVector MatrixRow(const MatrixPlan& plan, const TQZSpectrum& dye) {
    const WholeNmValues emission(dye.em, plan.span);
    common::DoubleVector row;
    row.reserve(size_t(plan.names.size()));
    for (const MatrixPlan::Laser& laser : plan.lasers) {
        const float excitation = dye.ex.Value(laser.laser->LaserWL);
        for (const WholeRange& r : laser.bands)
            row.push_back(Signal(excitation, emission.Sum(r)));
    }
    return row;
}

common::DoubleMatrix BuildMatrix(const MatrixPlan& plan, std::span<TQZSpectrum* const> qzs) {
    // Rows are independent and only read their dye: large libraries share them out over the
    // shared pool in blocks of dyes; each row is the same whichever thread makes it.
    constexpr int kBlock = 64;
    common::DoubleMatrix rows(qzs.size());
    const int blocks = int((qzs.size() + kBlock - 1) / kBlock);
    const auto block = [&](int b) {
        const size_t end = std::min(qzs.size(), size_t(b + 1) * kBlock);
        for (size_t i = size_t(b) * kBlock; i < end; ++i)
            rows[i] = MatrixRow(plan, *qzs[i]);
    };
    if (blocks > 1)
        common::ParallelFor(0, blocks, block);
    else if (blocks == 1)
        block(0);
    return rows;
}

std::unique_ptr<TDevices> installedDevices;
int initCount = 0;

} // namespace

// --- TBand ---

float TBand::ShortEdge() const {
    return float(double(Center) - double(SPWidth));
}

float TBand::GetWidth() const {
    return float(double(SPWidth) + double(LPWidth));
}

void TBand::SetWidth(float width) {
    SPWidth = float(double(width) / 2);
    LPWidth = SPWidth;
}

QString TBand::WidthToStr() const {
    if (CountsAsZero(SPWidth))
        return QStringLiteral("LP");
    if (CountsAsZero(LPWidth))
        return QStringLiteral("SP");
    return RoundedText(double(SPWidth) + double(LPWidth));
}

float TBand::GetIntensity(const TQZPointList& qzs) const {
    return SumCurve(qzs, BandRange(*this));
}

// --- TBandList ---

void TBandList::GetValues(const TQZSpectrum& qzs,
                          common::TOrderedDictionary<QString, double>& DevSpec,
                          bool StoksOnly) const {
    AppendValues(*this, qzs, DevSpec, StoksOnly);
}

void TBandList::GetValues(const TQZSpectrum& qzs,
                          common::TOrderedDictionary<QString, float>& DevSpec,
                          bool StoksOnly) const {
    AppendValues(*this, qzs, DevSpec, StoksOnly);
}

QStringList TBandList::ParNameList() const {
    QStringList names;
    for (const TBand& band : bands_)
        names.append(MatrixFormName(*this, band));
    return names;
}

void TBandList::SaveToINI(IniFile& f) const {
    for (const TBand& band : bands_) {
        QString widthText;
        if (band.SPWidth == 0) {
            widthText = QStringLiteral("LP");
            f.WriteString(u"Header", u"LongPass",
                          RoundedText(double(band.Center) + double(band.LPWidth)));
        } else if (band.LPWidth == 0) {
            widthText = QStringLiteral("SP");
            f.WriteString(u"Header", u"ShortPass",
                          RoundedText(double(band.Center) - double(band.SPWidth)));
        } else {
            widthText = common::FloatToStr(double(band.GetWidth()));
        }
        f.WriteString(LaserName, common::FloatToStr(double(band.Center)), widthText);
        f.WriteBool(LaserName, u"Checked", Checked);
    }
}

// --- TLaserList ---

int TLaserList::ParCount() const {
    int count = 0;
    for (const auto& laser : lasers_)
        count += laser->Count();
    return count;
}

QStringList TLaserList::LaserNamesAsArray() const {
    QStringList names;
    for (const auto& laser : lasers_)
        names.append(laser->LaserName);
    return names;
}

QStringList TLaserList::ParNameList() const {
    QStringList names;
    for (const auto& laser : lasers_)
        for (const TBand& band : *laser)
            names.append(WidthFormName(*laser, band));
    return names;
}

common::SingleVector TLaserList::ValueList(const TQZSpectrum& qzs) const {
    common::SingleVector values;
    for (const auto& laser : lasers_) {
        const float excitation = qzs.ex.Value(laser->LaserWL);
        for (const TBand& band : *laser)
            values.push_back(float(Signal(excitation, band.GetIntensity(qzs.em))));
    }
    return values;
}

// --- TDeviceInfo ---

TDeviceInfo::TDeviceInfo(const QString& FileName) {
    // The settings reader takes a file it cannot open for an empty one; an instrument file that
    // is there but unreadable must not pass for an empty instrument.
    if (QFileInfo::exists(FileName)) {
        QFile probe(FileName);
        if (!probe.open(QIODevice::ReadOnly))
            throw Error(
                QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, probe.errorString()));
    }
    const IniFile ini(FileName);
    DeviceName = ini.ReadString(u"Header", u"DeviceName", QStringLiteral("Unknown"));
    HeaderValues header;
    header.shortPass = float(ini.ReadFloat(u"Header", u"ShortPass", 0));
    header.longPass = float(ini.ReadFloat(u"Header", u"LongPass", 0));
    header.defaultWidth = float(ini.ReadFloat(u"Header", u"DefaultWidth", 0));
    shortPass_ = header.shortPass;
    longPass_ = header.longPass;
    defaultWidth_ = header.defaultWidth;

    const QStringList sections = ini.ReadSections();
    const bool named = ini.ValueExists(u"Header", u"Version");
    for (const QString& section : sections) {
        if (section == u"Header")
            continue;
        auto laser = std::make_unique<TBandList>();
        laser->LaserWL = FirstDigitRun(section);
        laser->LaserName = section;
        // One pass over the section: a look-up per key would search the file anew each time.
        for (const auto& [key, value] : ini.ReadSectionEntries(section)) {
            TBand band;
            const bool ok = named ? ReadNamedBand(key, value, header, band)
                                  : ReadPlainBand(key, value, header, band);
            if (ok)
                laser->Add(band);
        }
        Lasers.Add(std::move(laser));
    }
}

int TDeviceInfo::BandCount() const {
    return Lasers.ParCount();
}

void TDeviceInfo::SaveToFile(const QString& Dir) const {
    // The name comes from a file's text: keep the written file inside Dir.
    const QString name = common::ValidFileName(DeviceName, u"_");
    IniFile file(Dir + u'/' + name + QStringLiteral(".ini"));
    // Stored once, whole: a save cut short leaves the old file, never a mix of old and new.
    file.Update([this](IniFile& f) {
        f.WriteString(u"Header", u"DeviceName", DeviceName);
        for (const auto& laser : Lasers)
            laser->SaveToINI(f);
    });
}

common::DoubleMatrix TDeviceInfo::SpectrumMatrix(std::span<TQZSpectrum* const> qzs,
                                                 QStringList& Dyes, bool StokesOnly) const {
    Dyes.clear();
    if (qzs.empty())
        return {};
    MatrixPlan plan = PlanMatrix(Lasers, StokesOnly);
    common::DoubleMatrix rows = BuildMatrix(plan, qzs);
    Dyes = std::move(plan.names);
    return rows;
}

common::DoubleMatrix TDeviceInfo::SpectrumMatrix(std::span<TQZSpectrum* const> qzs,
                                                 bool StokesOnly) const {
    QStringList names;
    return SpectrumMatrix(qzs, names, StokesOnly);
}

common::DoubleMatrix TDeviceInfo::CheckedMatrix(const TLumoraList& qzsl, bool StokesOnly) const {
    return SpectrumMatrix(qzsl.CheckedToArray(), StokesOnly);
}

QStringList TDeviceInfo::SpectrumPars(std::span<TQZSpectrum* const> qzs) const {
    QStringList names;
    if (qzs.empty())
        return names;
    for (const auto& laser : Lasers)
        if (laser->Checked)
            names.append(laser->ParNameList());
    return names;
}

common::IntVector TDeviceInfo::FindSubset(const TLumoraList& qzsl, int n, bool StokesOnly,
                                          common::PMatrix Mat) const {
    const std::vector<TQZSpectrum*> dyes(qzsl.begin(), qzsl.end());
    const common::DoubleMatrix rows = SpectrumMatrix(dyes, StokesOnly);
    const TSelectionResult selection =
        SelectMaximinSubset(rows, n, 16, true, VisibleRowFloor(rows));
    common::IntVector indices(selection.Indices.begin(), selection.Indices.end());
    if (Mat) {
        Mat->clear();
        for (const int i : indices)
            Mat->push_back(rows[size_t(i)]);
    }
    return indices;
}

// --- TDevices ---

TDevices::TDevices(const QString& DirName)
    : TDevices(DirName,
               [](const QString& fileName) { return std::make_unique<TDeviceInfo>(fileName); }) {}

TDevices::TDevices(const QString& DirName, const TDeviceReader& readFile) {
    try {
        const QDir dir(DirName);
        if (DirName.isEmpty() || !dir.exists())
            return;
        const QStringList files = dir.entryList(QDir::Files, QDir::Name);
        for (const QString& file : files) {
            const QString path = dir.filePath(file);
            // One bad file must not hide the instruments after it.
            try {
                if (auto device = readFile(path))
                    devices_.push_back(std::move(device));
            } catch (const std::exception& e) {
                SkipWarning(path, QString::fromUtf8(e.what()));
            } catch (...) {
                SkipWarning(path, QStringLiteral("unknown failure"));
            }
        }
    } catch (...) {
        // Whatever was read stays; the folder as a whole never fails the start-up.
    }
}

void TDevices::GetDeviceList(QStringList& aList) const {
    aList.clear();
    for (const auto& device : devices_)
        aList.append(device->DeviceName);
}

void TDevices::GetDeviceListWithNone(QStringList& aList) const {
    aList.clear();
    aList.append(QStringLiteral("None"));
    for (const auto& device : devices_)
        aList.append(device->DeviceName);
}

void TDevices::SaveToDir(const QString& Dir) const {
    for (const auto& device : devices_)
        device->SaveToFile(Dir);
}

// --- installed instruments ---

void InitInstalledDevices() {
    if (initCount++ > 0)
        return;
    try {
        // Without a data folder there is no Devices folder either (never a relative path).
        const QString dataDir = common::Folders().DataDir;
        installedDevices = std::make_unique<TDevices>(
            dataDir.isEmpty() ? QString() : dataDir + QStringLiteral("Devices"));
    } catch (...) {
        installedDevices.reset();
    }
}

void DoneInstalledDevices() {
    if (initCount == 0 || --initCount > 0)
        return;
    installedDevices.reset();
}

TDevices* InstalledDevices() {
    return installedDevices.get();
}

} // namespace lumora::spectra
