/*
 * Reads instrument files (INI text) into lasers and their filter bands, writes them back, and
 * keeps one reference-counted, process-wide set of installed instruments. TDevices lists a
 * folder's files in name order and builds a TDeviceInfo from each. The TDeviceInfo constructor
 * first reads the Header section's pass edges and default width, then turns every other section
 * into a TBandList of TBand entries. Each band is read in one of two formats: if Header has a
 * Version key, keys are band names and values are "centre,width"; otherwise keys are centres and
 * values are widths. InitInstalledDevices and DoneInstalledDevices must be called in pairs, and
 * InstalledDevices gives null before the first Init, after the last Done, or when building failed.
 */
#include "spectra/device_spectra.h"

#include "common/ascii_text.h"
#include "common/error.h"
#include "common/error_log.h"
#include "common/ini_file.h"
#include "common/number_text.h"
#include "common/program_folders.h"
#include "common/rounding.h"
#include "common/text_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace lumora::spectra {

using common::IniFile;

namespace {

// The tolerance is 0.0001 on either side of zero, so a side left at a tiny non-zero value after
// float arithmetic still makes WidthToStr report LP or SP.
bool CountsAsZero(float value) {
    return std::fabs(double(value)) <= 0.0001;
}

// The first maximal run of decimal digits in the text as a number; 0 without one.
float FirstDigitRun(QStringView text) {
    // Example: the section name "Laser 405nm" skips "Laser ", takes the run "405" and gives 405; a
    // name with no digit gives 0 as the laser wavelength.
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

// These are the Header values the band readers need: LongPass and ShortPass turn "LP" and "SP"
// into widths, and DefaultWidth fills empty values.
struct HeaderValues {
    float shortPass = 0;
    float longPass = 0;
    float defaultWidth = 0;
};

// Gives the band centred on (or starting at) c the width text `width`; false when the text is
// neither a number nor "LP" nor "SP". The letters count only as the whole field.
bool ApplyWidth(TBand& band, float c, QStringView width, const HeaderValues& header) {
    // "LP" makes the band start at c and reach the file's LongPass edge, e.g. c = 600 and LongPass
    // = 800 give LPWidth 200 and SPWidth 0.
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
    // Example: c = 500 and "550" give a width of 50 centred at 525, while c = 500 and "50" give
    // the same width centred at 500, i.e. 25 on each side.
    if (w > c) { // an upper edge rather than a width
        band.SetWidth(float(double(w) - double(c)));
        band.Center = float(double(c) + double(band.GetWidth()) / 2);
    } else {
        band.SetWidth(w);
        band.Center = c;
    }
    return true;
}

// A key that does not parse as a number, such as the "Checked" key that SaveToINI writes, returns
// false, and the constructor drops that key.
bool ReadPlainBand(QStringView key, QStringView value, const HeaderValues& header, TBand& band) {
    double centre = 0;
    if (!common::TryStrToFloat(key, centre))
        return false;
    const QString width = common::TrimControl(value).isEmpty()
                              ? common::FloatToStr(double(header.defaultWidth))
                              : value.toString();
    return ApplyWidth(band, float(centre), width, header);
}

// An empty value becomes "0,<default width>", so the band gets centre 0. split always returns at
// least one field, so fields[0] exists even when the text has no comma.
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

std::unique_ptr<TDevices> installedDevices;
int initCount = 0;

} // namespace

// --- TBand ---

float TBand::ShortEdge() const {
    // This is the lower edge of the band: the centre minus the part of the band below it.
    return float(double(Center) - double(SPWidth));
}

float TBand::GetWidth() const {
    return float(double(SPWidth) + double(LPWidth));
}

// The width is split evenly around the centre, so 50 becomes 25 below and 25 above, and the band
// becomes symmetric whatever its sides were.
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

// --- TBandList ---

void TBandList::SaveToINI(IniFile& f) const {
    // Band centres are written as keys, which is the key layout ReadPlainBand expects. A laser
    // with no bands writes no section at all, so it is gone once the file is read again.
    for (const TBand& band : bands_) {
        QString widthText;
        // Every LP band writes the same Header key and every SP band writes another, matching the
        // reader, which has only one LongPass and one ShortPass per file.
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
    // This is the number of bands over all lasers; BandCount reports it as the instrument's
    // channel count.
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
    // The presence of Version alone picks the named "centre,width" format; its value is never
    // read.
    const bool named = ini.ValueExists(u"Header", u"Version");
    for (const QString& section : sections) {
        if (section == u"Header")
            continue;
        auto laser = std::make_unique<TBandList>();
        // Every section except Header becomes a laser, even one in which no band parsed.
        laser->LaserWL = FirstDigitRun(section);
        laser->LaserName = section;
        for (const QString& key : ini.ReadSection(section)) {
            const QString value = ini.ReadString(section, key, QString());
            TBand band;
            const bool ok = named ? ReadNamedBand(key, value, header, band)
                                  : ReadPlainBand(key, value, header, band);
            // Bands whose text neither ApplyWidth nor the number parser accepts are skipped
            // silently, so a damaged line removes only that band.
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
    IniFile f(Dir + u'/' + name + QStringLiteral(".ini"));
    f.WriteString(u"Header", u"DeviceName", DeviceName);
    for (const auto& laser : Lasers)
        laser->SaveToINI(f);
}

// --- TDevices ---

TDevices::TDevices(const QString& DirName)
    : TDevices(DirName,
               [](const QString& fileName) { return std::make_unique<TDeviceInfo>(fileName); }) {}

// readFile is the per-file reader and can be replaced. A reader that returns null skips its file
// without a warning.
TDevices::TDevices(const QString& DirName, const TDeviceReader& readFile) {
    try {
        const QDir dir(DirName);
        // An empty name or a missing folder leaves the list empty instead of failing.
        if (DirName.isEmpty() || !dir.exists())
            return;
        // The files are sorted by name, so the instrument order does not change from one run to
        // the next.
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
    // Because "None" takes index 0, device i of devices_ sits at index i + 1 in this list.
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
    // Only the first of nested calls builds the set; later calls only raise the count that
    // DoneInstalledDevices lowers.
    if (initCount++ > 0)
        return;
    try {
        // Without a data folder there is no Devices folder either (never a relative path).
        const QString dataDir = common::Folders().DataDir;
        installedDevices = std::make_unique<TDevices>(
            dataDir.isEmpty() ? QString() : dataDir + QStringLiteral("Devices"));
    } catch (...) {
        // After a failure the pointer stays null, so callers of InstalledDevices must handle null.
        installedDevices.reset();
    }
}

void DoneInstalledDevices() {
    // A Done call without a matching Init is ignored; only the call that brings the count down to
    // zero frees the set.
    if (initCount == 0 || --initCount > 0)
        return;
    installedDevices.reset();
}

TDevices* InstalledDevices() {
    return installedDevices.get();
}

} // namespace lumora::spectra
