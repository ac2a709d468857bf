/*
 * Turns the measured-spectra database into training material for device functions.
 * BuildDeviceConfigs groups assays into configurations by device, serial number and channel list.
 * DeviceConfigSpectra collects the spectra owned by a configuration's device assays.
 * BuildTrainingSet matches those spectra to library dyes and averages their peak-normalised
 * signals per dye, next to the dye inputs computed from the channel geometry. The geometry comes
 * either from channel names (ParseChannelGeometry) or from an installed device description
 * (GeometryFromDevice), and MatchingDevices lists installed devices with the wanted band count.
 */
#include "spectra/device_functions/training_data.h"

#include "common/ascii_text.h"
#include "spectra/device_functions/spectral_grid.h"
#include "spectra/device_functions/spectrum_collection.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/dyes/dye_name_search.h"
#include "spectra/dyes/dye_spectrum.h"
#include "spectra/instruments/device_spectra.h"

#include <QCollator>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

namespace lumora::spectra {

namespace {

// Characters 1 and 2 separate the fields and the channel names, so device "AB" with SN "C" gives a
// different key from device "A" with SN "BC". Case is ignored, but the order of Pars counts.
QString ConfigKey(const TAssayData& assay) {
    const QChar sep1(1), sep2(2);
    return common::AsciiUpperCase(common::TrimControl(assay.Device)) + sep1 +
           common::AsciiUpperCase(common::TrimControl(assay.SN)) + sep1 +
           common::AsciiUpperCase(assay.Pars.join(sep2));
}

// Only device and serial number are compared, not the channel list. A configuration's DeviceAssays
// therefore also include assays of the same instrument that have other channels.
bool AssayIsOfDevice(const TAssayData& assay, const QString& device, const QString& sn) {
    return common::AsciiSameText(common::TrimControl(assay.Device), common::TrimControl(device)) &&
           common::AsciiSameText(common::TrimControl(assay.SN), common::TrimControl(sn));
}

// A case-insensitive, locale-collated list without entries equal ignoring case.
class SortedNames {
public:
    SortedNames() { collator_.setCaseSensitivity(Qt::CaseInsensitive); }
    void Add(const QString& name) {
        // A name equal to one already kept, ignoring case, is dropped, so the first spelling
        // stays. upper_bound places a name after any entries that collate equal to it.
        for (const QString& s : names_)
            if (s.compare(name, Qt::CaseInsensitive) == 0)
                return;
        const auto at = std::upper_bound(
            names_.begin(), names_.end(), name,
            [this](const QString& a, const QString& b) { return collator_.compare(a, b) < 0; });
        names_.insert(at, name);
    }
    QStringList List() const { return names_; }

private:
    QCollator collator_;
    QStringList names_;
};

} // namespace

std::vector<TDeviceConfig> BuildDeviceConfigs(TSpectrumCollection& collection,
                                              const TLumoraList& library) {
    const std::vector<TAssayData> assays = collection.AssayList(TAssaySortOrder::asoDevice, {});
    std::vector<TDeviceConfig> configs;
    std::unordered_map<QString, size_t> byKey;
    for (const TAssayData& a : assays) {
        // Assays without channels or without spectra neither start a configuration nor add their
        // description to one.
        if (a.Pars.isEmpty() || a.Spectra.empty())
            continue;
        const QString key = ConfigKey(a);
        auto it = byKey.find(key);
        if (it == byKey.end()) {
            TDeviceConfig config;
            config.Device = common::TrimControl(a.Device);
            config.SN = common::TrimControl(a.SN);
            config.Pars = a.Pars;
            // Every assay of the same device and serial joins DeviceAssays, including those
            // skipped above, so spectra can come from any of them.
            for (const TAssayData& b : assays)
                if (AssayIsOfDevice(b, a.Device, a.SN))
                    config.DeviceAssays.push_back(b);
            it = byKey.emplace(key, configs.size()).first;
            configs.push_back(std::move(config));
        }
        TDeviceConfig& config = configs[it->second];
        // Descriptions of the assays sharing the key are joined with ", " in query order.
        if (!config.AssayNames.isEmpty())
            config.AssayNames += QStringLiteral(", ");
        config.AssayNames += a.Description;
    }
    for (TDeviceConfig& config : configs) {
        const std::vector<TSpectrumData> spectra = DeviceConfigSpectra(collection, config);
        config.Spectra = int(spectra.size());
        SortedNames matched, unmatched;
        for (const TSpectrumData& s : spectra) {
            // Each spectrum's dye is counted either under its library name, when it matches, or
            // under its own text.
            const int k = FindMatchCompactedIndex(library, s.Dye);
            if (k < 0)
                unmatched.Add(s.Dye);
            else
                matched.Add(library[k].Dye());
        }
        config.Dyes = matched.List();
        config.Unmatched = unmatched.List();
    }
    return configs;
}

std::vector<TSpectrumData> DeviceConfigSpectra(TSpectrumCollection& collection,
                                               const TDeviceConfig& config) {
    std::set<int64_t> ids;
    for (const TAssayData& a : config.DeviceAssays)
        ids.insert(a.ID);
    // DyeList returns every spectrum linked to these assays. Only those whose owning assay is a
    // device assay are kept, so a spectrum that is merely listed by a device assay but owned
    // elsewhere is dropped.
    std::vector<TSpectrumData> list =
        collection.DyeList(TSpectrumSortOrder::ssoDye, config.DeviceAssays, config.Pars);
    std::vector<TSpectrumData> out;
    for (TSpectrumData& s : list)
        if (ids.count(s.MasterAssayID))
            out.push_back(std::move(s));
    return out;
}

TTrainingSet BuildTrainingSet(TSpectrumCollection& collection, const TLumoraList& library,
                              const TDeviceConfig& config,
                              const std::vector<TChannelGeometry>& geometry) {
    std::vector<int> order;                                 // library indices, first met first
    std::map<int, std::vector<std::vector<double>>> groups; // library index -> vectors
    for (const TSpectrumData& s : DeviceConfigSpectra(collection, config)) {
        const int k = FindMatchCompactedIndex(library, s.Dye);
        // A spectrum is skipped when its dye has no library match, when its values cannot be read
        // for the channel list, or when its clipped peak is not positive.
        if (k < 0)
            continue;
        std::vector<double> v;
        if (!collection.SpectrumValues(s, config.Pars, v))
            continue;
        double m = 0;
        // Negative values are clipped to 0 and the vector is scaled so its largest channel is 1;
        // for example {-2, 4, 8} becomes {0, 0.5, 1}.
        for (double& x : v) {
            if (x < 0)
                x = 0;
            m = std::max(m, x);
        }
        if (!(m > 0))
            continue;
        for (double& x : v)
            x /= m;
        auto& group = groups[k];
        // order records each dye the first time it is met, so the set follows the dye order of
        // DeviceConfigSpectra.
        if (group.empty())
            order.push_back(k);
        group.push_back(std::move(v));
    }

    TTrainingSet ts;
    const size_t n = order.size();
    ts.Ex.resize(n);
    ts.Em.resize(n);
    ts.Target.resize(n);
    const TExcitationReference ref(&library);
    for (size_t i = 0; i < n; ++i) {
        const int k = order[i];
        ts.Dyes.append(library[k].Dye());
        ComputeDyeInputs(library[k], geometry, ts.Ex[i], ts.Em[i], true, &ref);
        const auto& group = groups[k];
        // Each target is the channel-wise mean of the dye's vectors, sized to the channel list;
        // for example {1, 0.5} and {0.6, 1} give {0.8, 0.75}. Channels beyond a shorter vector get
        // nothing from it.
        std::vector<double> mean(size_t(config.Pars.size()), 0.0);
        for (const auto& v : group)
            for (size_t p = 0; p < mean.size() && p < v.size(); ++p)
                mean[p] += v[p] / double(group.size());
        ts.Target[i] = std::move(mean);
    }
    return ts;
}

bool ParseChannelGeometry(const QStringList& pars, std::vector<TChannelGeometry>& geometry) {
    // Each match is a three-digit number that is not part of a longer word or number. It may carry
    // decimals and "nm", and may be followed by "/width", "/LP" or "/SP".
    static const QRegularExpression number(
        QStringLiteral("(?<![A-Za-z0-9.])(\\d{3})(?:\\.\\d+)?(?![0-9])\\s*(?:nm)?"
                       "(?:\\s*/\\s*(\\d+(?:\\.\\d+)?|LP|SP))?"),
        QRegularExpression::CaseInsensitiveOption);
    const int n = int(pars.size());
    geometry.assign(size_t(n), TChannelGeometry{});
    if (n == 0)
        return false;
    std::vector<double> centre(size_t(n), 0.0);
    std::vector<QString> widthText(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        int accepted = 0;
        auto it = number.globalMatch(pars[i]);
        // The first number in the range 250 to 1100 is the laser, and the second is the band
        // centre with its width text; "488 nm 530/30" gives laser 488, centre 530 and width 30. If
        // any name has fewer than two such numbers, the whole list fails, and geometry keeps only
        // what was set so far.
        while (it.hasNext() && accepted < 2) {
            const QRegularExpressionMatch m = it.next();
            const double value = m.captured(1).toDouble();
            if (value < 250 || value > 1100)
                continue;
            if (accepted == 0) {
                geometry[size_t(i)].Laser = value;
            } else {
                centre[size_t(i)] = value;
                widthText[size_t(i)] = m.captured(2);
            }
            ++accepted;
        }
        if (accepted < 2)
            return false;
    }

    // The default width is the median gap between neighbouring channels on the same laser with
    // different centres, for example the gaps 20 and 30 for centres 450, 470 and 500. When there
    // is no such pair it is 10.
    std::vector<double> spacings;
    for (int i = 1; i < n; ++i)
        if (geometry[size_t(i)].Laser == geometry[size_t(i - 1)].Laser &&
            centre[size_t(i)] != centre[size_t(i - 1)])
            spacings.push_back(std::abs(centre[size_t(i)] - centre[size_t(i - 1)]));
    const double defaultWidth = spacings.empty() ? 10.0 : MedianOrNaN(spacings);

    for (int i = 0; i < n; ++i) {
        TChannelGeometry& g = geometry[size_t(i)];
        const QString& text = widthText[size_t(i)];
        const double c = centre[size_t(i)];
        // LP spans from the centre up to 1000 and SP from 300 up to the centre. Any other band is
        // centred on the centre with its own or the default width, so 530/30 gives 515 to 545.
        if (text.compare(QLatin1String("LP"), Qt::CaseInsensitive) == 0) {
            g.Lo = c;
            g.Hi = 1000;
        } else if (text.compare(QLatin1String("SP"), Qt::CaseInsensitive) == 0) {
            g.Lo = 300;
            g.Hi = c;
        } else {
            bool ok = false;
            // A missing, unreadable, zero or negative width falls back to the default.
            double width = text.isEmpty() ? 0 : text.toDouble(&ok);
            if (!ok || !(width > 0))
                width = defaultWidth;
            g.Lo = c - width / 2;
            g.Hi = c + width / 2;
        }
    }
    return true;
}

std::vector<TChannelGeometry> GeometryFromDevice(const TDeviceInfo& device) {
    std::vector<TChannelGeometry> out;
    for (const auto& laser : device.Lasers)
        for (const TBand& band : *laser) {
            const double centre = band.Center;
            TChannelGeometry g;
            g.Laser = laser->LaserWL;
            // SPWidth is subtracted from the centre and LPWidth added to it; a negative LPWidth
            // sets Hi to 1000. A band narrower than 2 becomes centre minus 1 to centre plus 1.
            g.Lo = centre - double(band.SPWidth);
            g.Hi = band.LPWidth < 0 ? 1000.0 : centre + double(band.LPWidth);
            if (g.Hi - g.Lo < 2) {
                g.Lo = centre - 1;
                g.Hi = centre + 1;
            }
            out.push_back(g);
        }
    return out;
}

// Keeps only devices with exactly bandCount bands. Those whose name contains the trimmed device
// text, ignoring case, come first and the rest after, each group in installation order. With no
// installed devices the list is empty.
std::vector<TDeviceInfo*> MatchingDevices(int bandCount, const QString& device) {
    std::vector<TDeviceInfo*> front, back;
    TDevices* devices = InstalledDevices();
    if (!devices)
        return front;
    const QString wanted = common::TrimControl(device);
    for (int i = 0; i < devices->Count(); ++i) {
        TDeviceInfo& info = (*devices)[i];
        if (info.BandCount() != bandCount)
            continue;
        if (!wanted.isEmpty() && info.DeviceName.toUpper().contains(wanted.toUpper()))
            front.push_back(&info);
        else
            back.push_back(&info);
    }
    front.insert(front.end(), back.begin(), back.end());
    return front;
}

} // namespace lumora::spectra
