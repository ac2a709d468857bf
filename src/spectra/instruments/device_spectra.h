#pragma once
// Instruments: lasers with the detector bands they serve, read from the INI files of the data
// folder's Devices folder.
//
// An instrument file has a [Header] section (DeviceName, ShortPass, LongPass, DefaultWidth and,
// for the named band form, a Version key) and one section per laser, named after its wavelength.
// Each key of a laser section is one band:
//   plain form  450=50        centre=width, width "LP" or "SP" or blank (DefaultWidth);
//               500=550       a width larger than the centre is the upper edge (500 to 550)
//   named form  BV421=450,50  name=centre,width (one field: DefaultWidth)
// Numbers follow the user's regional settings. Entries that cannot be read are skipped.
//
// A dye's signal in a band is its excitation at the laser line times the sum of its emission at
// every whole nanometre of the band. Channels are named in two forms:
//   matrix form  "405nm - BV421 450nm"  (laser section, band name, rounded centre)
//   width form   "405nm - 450/50"       (laser section, rounded centre, WidthToStr)
#include "common/numeric_arrays.h"
#include "common/ordered_dictionary.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace lumora::common {
class IniFile;
}

namespace lumora::spectra {

class TQZPointList;
class TQZSpectrum;
class TLumoraList;

// One detector band. The lower edge is Center - SPWidth, the upper edge Center + LPWidth.
struct TBand {
    float Center = 0;
    float SPWidth = 0;
    float LPWidth = 0;
    QString Name; // only the named file form gives bands a name

    float ShortEdge() const;
    float GetWidth() const;
    // Symmetric band: each half is width / 2.
    void SetWidth(float width);
    // "LP" for a band without lower half, "SP" for one without upper half, else the whole width
    // rounded to an integer.
    QString WidthToStr() const;
    // The sum of the curve's values at every whole wavelength from the rounded lower edge to the
    // rounded upper edge (halves to even), accumulated in single precision; 0 when the upper
    // edge lies below the lower one.
    float GetIntensity(const TQZPointList& qzs) const;
};

// One laser and its bands, in file order.
class TBandList {
public:
    TBandList() = default;

    // Whether the laser takes part in the signal matrices; the laser check boxes set it.
    bool Checked = true;
    QString LaserName; // the section name as written
    float LaserWL = 0; // the first run of digits in LaserName, 0 without one

    int Count() const { return int(bands_.size()); }
    const TBand& operator[](int i) const { return bands_[size_t(i)]; }
    TBand& operator[](int i) { return bands_[size_t(i)]; }
    void Add(const TBand& band) { bands_.push_back(band); }
    auto begin() const { return bands_.begin(); }
    auto end() const { return bands_.end(); }

    // Writes the bands as plain-form keys of the section LaserName, plus the Checked flag; the
    // header gets the edges of long- and short-pass bands.
    void SaveToINI(common::IniFile& f) const;

    // Appends the matrix-form name and signal of every band; with StoksOnly a band whose lower
    // edge is at or below the laser line is left out.
    void GetValues(const TQZSpectrum& qzs, common::TOrderedDictionary<QString, double>& DevSpec,
                   bool StoksOnly) const;
    // The same with each signal rounded to single precision.
    void GetValues(const TQZSpectrum& qzs, common::TOrderedDictionary<QString, float>& DevSpec,
                   bool StoksOnly) const;
    // Matrix-form names of all bands, in band order.
    QStringList ParNameList() const;

private:
    std::vector<TBand> bands_;
};

// The lasers of one instrument, in file order; owns them.
class TLaserList {
public:
    int Count() const { return int(lasers_.size()); }
    TBandList& operator[](int i) const { return *lasers_[size_t(i)]; }
    void Add(std::unique_ptr<TBandList> laser) { lasers_.push_back(std::move(laser)); }
    auto begin() const { return lasers_.begin(); }
    auto end() const { return lasers_.end(); }

    // Bands over all lasers, checked or not.
    int ParCount() const;
    QStringList LaserNamesAsArray() const;
    // Width-form names of all bands of all lasers, checked or not.
    QStringList ParNameList() const;
    // The dye's signals in all bands of all lasers, checked or not, without the Stokes-only
    // rule, in the order of ParNameList; rounded to single precision.
    common::SingleVector ValueList(const TQZSpectrum& qzs) const;

private:
    std::vector<std::unique_ptr<TBandList>> lasers_;
};

// One instrument.
class TDeviceInfo {
public:
    // Reads one instrument file; a missing file reads as an empty one. Raises lumora::Error
    // "Cannot open file ..." when the file exists but cannot be opened for reading.
    explicit TDeviceInfo(const QString& FileName);
    TDeviceInfo(const TDeviceInfo&) = delete;
    TDeviceInfo& operator=(const TDeviceInfo&) = delete;

    QString DeviceName;
    TLaserList Lasers;

    float LongPass() const { return longPass_; }
    float ShortPass() const { return shortPass_; }
    float DefaultWidth() const { return defaultWidth_; }

    // Bands over all lasers, checked or not.
    int BandCount() const;
    // Writes the instrument in the plain form to Dir/<DeviceName>.ini, keeping what that file
    // already holds. Characters that cannot stand in a file name are replaced.
    void SaveToFile(const QString& Dir) const;

    // One row per dye over the bands of the checked lasers (with StokesOnly, only the bands
    // whose lower edge lies above their laser line); Dyes receives the matrix-form channel names
    // of the columns (empty without dyes).
    common::DoubleMatrix SpectrumMatrix(std::span<TQZSpectrum* const> qzs, QStringList& Dyes,
                                        bool StokesOnly) const;
    common::DoubleMatrix SpectrumMatrix(std::span<TQZSpectrum* const> qzs, bool StokesOnly) const;
    // The matrix of the library's checked dyes.
    common::DoubleMatrix CheckedMatrix(const TLumoraList& qzsl, bool StokesOnly) const;
    // Matrix-form names of every band of every checked laser; empty without dyes.
    QStringList SpectrumPars(std::span<TQZSpectrum* const> qzs) const;
    // Indices into qzsl of the n dyes (checked or not) whose signal vectors over the checked
    // lasers are best separated, in the order the selection holds them; Mat, when given,
    // receives their rows. Raises the selection's errors ("M must be >= 1.", "Not enough
    // non-zero vectors: need n, found c.").
    common::IntVector FindSubset(const TLumoraList& qzsl, int n, bool StokesOnly,
                                 common::PMatrix Mat = nullptr) const;

private:
    float longPass_ = 0;
    float shortPass_ = 0;
    float defaultWidth_ = 0;
};

// Reads one instrument file (the folder reader's hook for tests).
using TDeviceReader = std::function<std::unique_ptr<TDeviceInfo>(const QString& fileName)>;

// The instruments of one folder; owns them.
class TDevices {
public:
    // Reads every file of the folder (no sub-folders, no hidden files), in name order. A missing
    // folder gives an empty list; a file that cannot be read is left out with a warning in the
    // log, and the reading goes on with the next file.
    explicit TDevices(const QString& DirName);
    TDevices(const QString& DirName, const TDeviceReader& readFile);
    TDevices(const TDevices&) = delete;
    TDevices& operator=(const TDevices&) = delete;

    int Count() const { return int(devices_.size()); }
    TDeviceInfo& operator[](int i) const { return *devices_[size_t(i)]; }
    auto begin() const { return devices_.begin(); }
    auto end() const { return devices_.end(); }

    // Clears aList and adds the DeviceName of every instrument in list order.
    void GetDeviceList(QStringList& aList) const;
    // The same with "None" first, so that item k + 1 names instrument k.
    void GetDeviceListWithNone(QStringList& aList) const;
    void SaveToDir(const QString& Dir) const;

private:
    std::vector<std::unique_ptr<TDeviceInfo>> devices_;
};

// Start-up: reads the data folder's Devices folder into the installed instrument list. A failure
// is swallowed and leaves the list unassigned. Counted: only the first call works, only the
// matching last DoneInstalledDevices frees.
void InitInstalledDevices();
void DoneInstalledDevices();
// The installed instruments; null before InitInstalledDevices, after the last
// DoneInstalledDevices, and when reading them failed.
TDevices* InstalledDevices();

} // namespace lumora::spectra
