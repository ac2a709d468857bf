#pragma once
// What a device function sees of a dye: its relative excitation at each channel's laser and its
// emission on the grid. Excitation below a dye's measured range can be borrowed from library dyes
// whose measured excitation has a similar shape.
#include "spectra/device_functions/spectral_grid.h"

#include <vector>

namespace lumora::spectra {

class TQZSpectrum;
class TLumoraList;

struct TChannelGeometry {
    double Laser = 0;
    double Lo = 0;
    double Hi = 0;
    bool operator==(const TChannelGeometry&) const = default;
};

// The excitation curves of a dye library, for estimating a dye's excitation at a laser below its
// measured range from library dyes of similar shape.
class TExcitationReference {
public:
    explicit TExcitationReference(const TLumoraList* library);
    int Count() const { return int(Y.size()); }
    // Relative excitation at laser of a dye measured from exStart to exStop with excitation row
    // ex; NaN when no estimate can be made.
    double Borrow(const GridRow& ex, double exStart, double exStop, double laser) const;

private:
    friend class TBorrowCache;
    std::vector<GridRow> Y; // NaN outside each dye's measured range
    std::vector<double> Start;
    std::vector<double> Stop;
    std::vector<double> Peak;
};

// What stays the same while many dyes are predicted on one channel geometry: for each laser of
// the geometry, the reference curves measured down to it and their values there. Borrow gives
// exactly the result of the reference's own Borrow.
class TBorrowCache {
public:
    TBorrowCache(const TExcitationReference& ref, const std::vector<TChannelGeometry>& geometry);
    double Borrow(const GridRow& ex, double exStart, double exStop, double laser) const;

private:
    struct Candidate {
        int r;       // reference curve
        double v;    // its value at the laser
        double peak; // its peak wavelength
    };
    const TExcitationReference& ref_;
    std::vector<double> lasers_;
    // Per laser: the curves measured down to it with a value there, ordered by peak wavelength.
    std::vector<std::vector<Candidate>> candidates_;
    std::vector<int> firstValid_; // per curve: grid range it was measured in
    std::vector<int> lastValid_;
};

// The model inputs of one dye: excitation per channel and the emission grid row.
void ComputeDyeInputs(const TQZSpectrum& spectrum, const std::vector<TChannelGeometry>& geometry,
                      std::vector<double>& ex, GridRow& em, bool complete,
                      const TExcitationReference* ref);
// The same with a cache for the borrowed excitation (same results).
void ComputeDyeInputs(const TQZSpectrum& spectrum, const std::vector<TChannelGeometry>& geometry,
                      std::vector<double>& ex, GridRow& em, bool complete,
                      const TExcitationReference* ref, const TBorrowCache* cache);

} // namespace lumora::spectra
