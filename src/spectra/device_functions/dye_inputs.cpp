#include "spectra/device_functions/dye_inputs.h"

#include "spectra/dyes/dye_library.h"
#include "spectra/dyes/dye_spectrum.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumora::spectra {

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Match {
    double distance;
    double value;
    size_t r;
};

// The first min(5, count) matches by distance, ascending, the curve that comes first in the
// reference among equal distances. Matches that arrive in reference order keep their order.
class ClosestFive {
public:
    void Add(double distance, double value, size_t r) {
        size_t pos = count_;
        while (pos > 0 && (distance < best_[pos - 1].distance ||
                           (distance == best_[pos - 1].distance && r < best_[pos - 1].r)))
            --pos;
        if (pos >= 5)
            return;
        for (size_t k = std::min(count_, size_t(4)); k > pos; --k)
            best_[k] = best_[k - 1];
        best_[pos] = {distance, value, r};
        count_ = std::min(count_ + 1, size_t(5));
    }
    bool Full() const { return count_ == 5; }
    double Worst() const { return best_[count_ - 1].distance; }
    double Median() const {
        std::vector<double> values;
        for (size_t k = 0; k < count_; ++k)
            values.push_back(best_[k].value);
        return MedianOrNaN(values);
    }

private:
    Match best_[5] = {};
    size_t count_ = 0;
};

// The window of the dye's excitation that curves are compared on; false when it is empty.
bool ComparisonWindow(double exStart, double exStop, int& lo, int& hi) {
    const double loReal = std::max(std::ceil(exStart - kGridStart), 0.0);
    const double hiReal =
        std::min(std::floor(std::min(exStop, exStart + 100) - kGridStart), double(kGridPoints - 1));
    if (!(loReal < hiReal))
        return false;
    lo = int(loReal);
    hi = int(hiReal);
    return true;
}

// Sum of squared differences over the grid points in [from, to] where the curve is known.
void Distance(const GridRow& y, const GridRow& ex, int from, int to, int& m, double& sum) {
    for (int k = from; k <= to; ++k) {
        const double yk = y[size_t(k)];
        if (std::isnan(yk))
            continue;
        ++m;
        const double d = yk - ex[size_t(k)];
        sum += d * d;
    }
}

// Grid index at or above w, clipped to the grid; w may be infinite.
int CeilIndex(double w) {
    const double t = std::ceil(w - kGridStart);
    return t < 0 ? 0 : (t > kGridPoints ? kGridPoints : int(t));
}

int FloorIndex(double w) {
    const double t = std::floor(w - kGridStart);
    return t < -1 ? -1 : (t > kGridPoints - 1 ? kGridPoints - 1 : int(t));
}

} // namespace

TExcitationReference::TExcitationReference(const TLumoraList* library) {
    if (!library)
        return;
    for (int i = 0; i < library->Count(); ++i) {
        const TQZSpectrum& dye = (*library)[i];
        double start, stop, peakWL, peakHeight;
        if (dye.ex.Count() < 2 || !ScanPoints(&dye.ex, start, stop, peakWL, peakHeight))
            continue;
        GridRow row = SampleOnGrid(&dye.ex);
        for (int k = 0; k < kGridPoints; ++k) {
            const double w = kGridStart + k;
            if (w < start || w > stop)
                row[size_t(k)] = kNaN;
        }
        Y.push_back(std::move(row));
        Start.push_back(start);
        Stop.push_back(stop);
        Peak.push_back(peakWL);
    }
}

double TExcitationReference::Borrow(const GridRow& ex, double exStart, double exStop,
                                    double laser) const {
    if (exStart <= laser)
        return kNaN;
    int lo = 0, hi = 0;
    if (!ComparisonWindow(exStart, exStop, lo, hi))
        return kNaN;
    ClosestFive closest;
    for (size_t r = 0; r < Y.size(); ++r) {
        if (!(Start[r] <= laser && exStart <= Peak[r] && Peak[r] <= exStop))
            continue;
        const double v = GridValueAt(Y[r], laser);
        if (std::isnan(v))
            continue;
        int m = 0;
        double sum = 0;
        Distance(Y[r], ex, lo, hi, m, sum);
        if (m >= (hi - lo + 1) / 2)
            closest.Add(std::sqrt(sum / m), v, r);
    }
    return closest.Median();
}

TBorrowCache::TBorrowCache(const TExcitationReference& ref,
                           const std::vector<TChannelGeometry>& geometry)
    : ref_(ref) {
    for (const TChannelGeometry& g : geometry) {
        if (std::find(lasers_.begin(), lasers_.end(), g.Laser) != lasers_.end())
            continue;
        lasers_.push_back(g.Laser);
        std::vector<Candidate> list;
        for (size_t r = 0; r < ref.Y.size(); ++r) {
            // A NaN peak never lies within a dye's range.
            if (!(ref.Start[r] <= g.Laser) || std::isnan(ref.Peak[r]))
                continue;
            const double v = GridValueAt(ref.Y[r], g.Laser);
            if (!std::isnan(v))
                list.push_back({int(r), v, ref.Peak[r]});
        }
        std::stable_sort(list.begin(), list.end(),
                         [](const Candidate& a, const Candidate& b) { return a.peak < b.peak; });
        candidates_.push_back(std::move(list));
    }
    // Outside these indices a curve is NaN by construction, so the distance loop may skip them.
    for (size_t r = 0; r < ref.Y.size(); ++r) {
        firstValid_.push_back(CeilIndex(ref.Start[r]));
        lastValid_.push_back(FloorIndex(ref.Stop[r]));
    }
}

double TBorrowCache::Borrow(const GridRow& ex, double exStart, double exStop, double laser) const {
    const auto at = std::find(lasers_.begin(), lasers_.end(), laser);
    if (at == lasers_.end())
        return ref_.Borrow(ex, exStart, exStop, laser);
    if (exStart <= laser)
        return kNaN;
    int lo = 0, hi = 0;
    if (!ComparisonWindow(exStart, exStop, lo, hi))
        return kNaN;
    // With finite values in the window every distance is a number, and the order in which the
    // curves are tried no longer matters: the closest five come out the same.
    int top = lo;
    for (int k = lo; k <= hi; ++k) {
        if (!std::isfinite(ex[size_t(k)]))
            return ref_.Borrow(ex, exStart, exStop, laser);
        if (ex[size_t(k)] > ex[size_t(top)])
            top = k;
    }
    const std::vector<Candidate>& list = candidates_[size_t(at - lasers_.begin())];
    // The curves whose peaks lie within the dye's measured range, tried from the dye's own
    // peak outwards: close curves come early and let far ones be dropped after a few points.
    const auto first = std::lower_bound(list.begin(), list.end(), exStart,
                                        [](const Candidate& c, double w) { return c.peak < w; });
    const auto last = std::upper_bound(first, list.end(), exStop,
                                       [](double w, const Candidate& c) { return w < c.peak; });
    const double pivot = kGridStart + top;
    auto right = std::lower_bound(first, last, pivot,
                                  [](const Candidate& c, double w) { return c.peak < w; });
    auto left = right;
    const int needed = (hi - lo + 1) / 2;
    ClosestFive closest;
    while (left != first || right != last) {
        const Candidate* c;
        if (right == last || (left != first && pivot - (left - 1)->peak < right->peak - pivot))
            c = &*--left;
        else
            c = &*right++;
        const size_t r = size_t(c->r);
        const int from = std::max(lo, firstValid_[r]);
        const int to = std::min(hi, lastValid_[r]);
        if (to - from + 1 < needed)
            continue; // too few known points to be a match
        // Once five matches are in, a curve whose partial sum already puts it (with a wide
        // margin for rounding) beyond the fifth cannot enter.
        const double bound = closest.Full()
                                 ? closest.Worst() * closest.Worst() * (to - from + 1) * (1 + 1e-9)
                                 : std::numeric_limits<double>::infinity();
        const GridRow& y = ref_.Y[r];
        int m = 0;
        double sum = 0;
        bool dropped = false;
        for (int block = from; block <= to; block += 8) {
            Distance(y, ex, block, std::min(block + 7, to), m, sum);
            if (sum > bound) {
                dropped = true;
                break;
            }
        }
        if (!dropped && m >= needed)
            closest.Add(std::sqrt(sum / m), c->v, r);
    }
    return closest.Median();
}

void ComputeDyeInputs(const TQZSpectrum& spectrum, const std::vector<TChannelGeometry>& geometry,
                      std::vector<double>& ex, GridRow& em, bool complete,
                      const TExcitationReference* ref) {
    ComputeDyeInputs(spectrum, geometry, ex, em, complete, ref, nullptr);
}

void ComputeDyeInputs(const TQZSpectrum& spectrum, const std::vector<TChannelGeometry>& geometry,
                      std::vector<double>& ex, GridRow& em, bool complete,
                      const TExcitationReference* ref, const TBorrowCache* cache) {
    em = complete ? SampleEmissionWithTail(&spectrum.em) : SampleOnGrid(&spectrum.em);
    const size_t channels = geometry.size();
    ex.assign(channels, 0.0);
    double start, stop, peakWL, peakHeight;
    if (!ScanPoints(&spectrum.ex, start, stop, peakWL, peakHeight))
        return;
    GridRow exRow;
    bool sampled = false;
    for (size_t c = 0; c < channels; ++c) {
        const double laser = geometry[c].Laser;
        if (c >= 1 && laser == geometry[c - 1].Laser) {
            ex[c] = ex[c - 1];
        } else if (laser >= start) {
            const float value = spectrum.ex.Value(float(laser));
            ex[c] = double(std::max(value, 0.0f)) / peakHeight;
        } else if (complete && ref) {
            if (!sampled) {
                exRow = SampleOnGrid(&spectrum.ex);
                sampled = true;
            }
            const double b = cache ? cache->Borrow(exRow, start, stop, laser)
                                   : ref->Borrow(exRow, start, stop, laser);
            ex[c] = std::isnan(b) ? 0.0 : b;
        } else {
            ex[c] = 0.0;
        }
    }
}

} // namespace lumora::spectra
