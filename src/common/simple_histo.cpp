/*
 * Builds equal-width histograms. Each builder lays out bins with a CreateXScale overload, then
 * feeds values to AddValue, which turns a value into a fractional bin position, picks the bin with
 * BinOf and counts it in Raise. Most builders end with EndUpdate, which derives YSigma from the
 * counts. Total, SumX and MaxY grow while values are added and are rebuilt from the bins by
 * GetStats. Shift moves the counts by whole bins against a snapshot kept in Shadow.
 */
#include "common/simple_histo.h"

#include "common/error.h"
#include "common/rounding.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumora::common {

namespace {

template <typename T> void VectorMinMax(const std::vector<T>& v, T& min, T& max) {
    min = 0;
    max = 0;
    if (v.empty())
        return;
    min = max = v[0];
    for (size_t i = 1; i < v.size(); ++i) {
        if (v[i] > max)
            max = v[i];
        else if (v[i] < min)
            min = v[i];
    }
}

template <typename T> void MatrixMinMax(const std::vector<std::vector<T>>& m, T& min, T& max) {
    min = 0;
    max = 0;
    if (m.empty())
        return;
    VectorMinMax(m[0], min, max);
    for (size_t r = 1; r < m.size(); ++r)
        for (T v : m[r]) {
            if (v > max)
                max = v;
            else if (v < min)
                min = v;
        }
}

// -1 takes every value, any other negative size takes none, and otherwise at most size: length 10
// gives 4 for size 4, 10 for size 20 and 0 for size -5.
size_t TakenCount(size_t length, int size) {
    return size == -1 ? length : std::min(length, size_t(std::max(size, 0)));
}

} // namespace

void HistoMinMax(const std::vector<float>& v, float& min, float& max) {
    VectorMinMax(v, min, max);
}
void HistoMinMax(const std::vector<double>& v, double& min, double& max) {
    VectorMinMax(v, min, max);
}
void HistoMinMax(const std::vector<std::vector<float>>& m, float& min, float& max) {
    MatrixMinMax(m, min, max);
}
void HistoMinMax(const std::vector<std::vector<double>>& m, double& min, double& max) {
    MatrixMinMax(m, min, max);
}

// --- construction ------------------------------------------------------------------------

void TSimplehistogram::AddSinglesRule(const Singles& v, int maxpoints, int size) {
    // False means an empty or single-valued range; CreateXScale has then stored any count in its
    // fixed bins, so nothing is added here.
    if (CreateXScale(v, maxpoints, size)) {
        const size_t n = TakenCount(v.size(), size);
        for (size_t i = 0; i < n; ++i)
            AddValue(v[i]);
    }
}

TSimplehistogram::TSimplehistogram(const Singles& v, int maxpoints, int size) {
    AddSinglesRule(v, maxpoints, size);
    EndUpdate();
}

TSimplehistogram::TSimplehistogram(const Doubles& v, int maxpoints, int size) {
    if (CreateXScale(v, maxpoints, size)) {
        const size_t n = TakenCount(v.size(), size);
        for (size_t i = 0; i < n; ++i)
            AddValue(v[i]);
    }
    EndUpdate();
}

TSimplehistogram::TSimplehistogram(const std::vector<int32_t>& v, int resolution) {
    AddSinglesRule(Singles(v.begin(), v.end()), resolution, -1);
}

TSimplehistogram::TSimplehistogram(const std::vector<int64_t>& v, int resolution) {
    Singles s(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        s[i] = float(v[i]);
    AddSinglesRule(s, resolution, -1);
}

TSimplehistogram::TSimplehistogram(const std::vector<Doubles>& m, int maxpoints) {
    double lo, hi;
    HistoMinMax(m, lo, hi);
    // There is no degeneracy check here: equal elements give fstep 0 and scale 1, so each value
    // maps to position -0.5 and BinOf puts it in bin 0.
    CreateXScale(lo, hi, maxpoints);
    for (const Doubles& r : m)
        for (double v : r)
            AddValue(v);
    EndUpdate();
}

TSimplehistogram::TSimplehistogram(const std::vector<Singles>& m, int maxpoints) {
    float lo, hi;
    HistoMinMax(m, lo, hi);
    CreateXScale(lo, hi, maxpoints);
    for (const Singles& r : m)
        for (float v : r)
            AddValue(v);
    EndUpdate();
}

TSimplehistogram::TSimplehistogram(const std::vector<Doubles>& m, double sigma, int maxpoints) {
    // Mean and sample deviation over rows x (length of row 0) elements.
    const size_t cols = m.empty() ? 0 : m[0].size();
    // n counts rows times the length of row 0, while the sums read at most that many elements per
    // row, so shorter rows add fewer values than n assumes.
    const size_t n = m.size() * cols;
    double mean = 0, sd = 1;
    if (n > 0) {
        double sum = 0;
        for (const Doubles& r : m)
            for (size_t j = 0; j < cols && j < r.size(); ++j)
                sum += r[j];
        mean = sum / double(n);
        if (n == 1) {
            sd = 0;
        } else {
            double sq = 0;
            for (const Doubles& r : m)
                for (size_t j = 0; j < cols && j < r.size(); ++j)
                    sq += (r[j] - mean) * (r[j] - mean);
            // Sample deviation with n - 1: the single row {1, 3} gives mean 2, sd sqrt(2) and, for
            // sigma 1, the range 0.586..3.414.
            sd = std::sqrt(sq / double(n - 1));
        }
    }
    const double lo = mean - sigma * sd, hi = mean + sigma * sd;
    CreateXScale(lo, hi, maxpoints);
    for (const Doubles& r : m)
        for (double v : r)
            if (v >= lo && v <= hi)
                AddValue(v);
    EndUpdate();
}

TSimplehistogram::TSimplehistogram(const std::vector<Doubles>& m, double minx, double maxx,
                                   int maxpoints) {
    CreateXScale(minx, maxx, maxpoints);
    for (const Doubles& r : m)
        for (double v : r)
            if (v >= minx && v <= maxx)
                AddValue(v);
    EndUpdate();
}

TSimplehistogram::TSimplehistogram(const Doubles& v, double minx, double maxx, int maxpoints) {
    CreateXScale(minx, maxx, maxpoints);
    for (double x : v)
        if (x >= minx && x <= maxx)
            AddValue(x);
    EndUpdate();
}

TSimplehistogram::TSimplehistogram(float vmin, float vmax, int npoints) {
    CreateXScale(double(vmin), double(vmax), npoints);
}

std::unique_ptr<TSimplehistogram> TSimplehistogram::FromSingles(const float* p, int size,
                                                                int maxpoints) {
    const Singles v(p, p + std::max(size, 0));
    return std::make_unique<TSimplehistogram>(v, maxpoints, -1);
}

std::unique_ptr<TSimplehistogram> TSimplehistogram::FromBytes(const uint8_t* p, int size,
                                                              int maxpoints) {
    const Singles v(p, p + std::max(size, 0));
    return std::make_unique<TSimplehistogram>(v, maxpoints, -1);
}

std::unique_ptr<TSimplehistogram> TSimplehistogram::CreateGaussian(double mean, double sigma,
                                                                   double nsigma, int maxpoints) {
    std::unique_ptr<TSimplehistogram> h(new TSimplehistogram());
    // A sigma of about zero gets a three-bin spike instead of a division by it; HistoPoints still
    // records maxpoints although only three bins exist.
    if (std::fabs(sigma) <= 1e-12) {
        h->Xvalue = {mean - 1, mean, mean + 1};
        h->Yvalue = {0, 1, 0};
        h->xmin = mean - 1;
        h->xmax = mean + 1;
        h->scale = 1;
        h->HistoPoints = maxpoints;
    } else {
        h->CreateXScale(mean - sigma * nsigma, mean + sigma * nsigma, maxpoints);
        for (size_t i = 0; i < h->Yvalue.size(); ++i) {
            const double z = (h->Xvalue[i] - mean) / sigma;
            // Unnormalised curve: a centre at the mean gets 1 and one at mean + sigma gets
            // exp(-0.5), about 0.607; Total stays 0.
            h->Yvalue[i] = std::exp(-(z * z) / 2);
        }
    }
    h->MaxY = 1;
    return h;
}

std::unique_ptr<TSimplehistogram> TSimplehistogram::CreateWithIndices(const Doubles& v,
                                                                      int maxpoints) {
    std::unique_ptr<TSimplehistogram> h(new TSimplehistogram());
    // When CreateXScale returns false, Indices stays null and only the fixed bins hold the count.
    if (h->CreateXScale(v, maxpoints, -1)) {
        // There is one list per bin, in bin order, so the index from BinOf also indexes Indices.
        h->Indices = std::make_unique<std::vector<TIndexList>>();
        for (double centre : h->Xvalue)
            h->Indices->emplace_back(centre);
        for (size_t i = 0; i < v.size(); ++i)
            h->AddValue(int32_t(i), v[i]);
    }
    return h;
}

std::unique_ptr<TSimplehistogram>
TSimplehistogram::CreateWithIndices(const std::vector<uint16_t>& v, int maxpoints) {
    return CreateWithIndices(Doubles(v.begin(), v.end()), maxpoints);
}

// --- bin layout --------------------------------------------------------------------------

void TSimplehistogram::CreateXScale(double x_min, double x_max, int maxpoints) {
    // Lays maxpoints equal steps over x_min..x_max, with Xvalue holding their centres: 0..10 in 5
    // bins gives fstep 2, scale 0.5 and centres 1, 3, 5, 7, 9.
    HistoPoints = maxpoints;
    const size_t bins = size_t(std::max(maxpoints, 0));
    Yvalue.resize(bins, 0.0);
    Xvalue.resize(bins, 0.0);
    xmin = x_min;
    xmax = x_max;
    delta = x_max - x_min;
    fstep = delta / maxpoints;
    halfstep = fstep / 2;
    // A zero-width range keeps scale 1 and skips the centre loop, leaving the centres as resize
    // left them.
    if (fstep != 0) {
        scale = 1 / fstep;
        for (size_t i = 0; i < bins; ++i)
            Xvalue[i] = xmin + fstep * (double(i) + 0.5);
    } else {
        scale = 1;
    }
}

bool TSimplehistogram::CreateXScale(const Singles& v, int maxpoints, int size) {
    const size_t n = TakenCount(v.size(), size);
    // With no values taken, two empty bins stand at 0 and 1; xmin and xmax are not touched.
    if (n == 0) {
        Xvalue = {0, 1};
        Yvalue = {0, 0};
        fstep = 1;
        return false;
    }
    float lo, hi;
    HistoMinMax(v, lo, hi);
    if (lo != hi) {
        CreateXScale(double(lo), double(hi), maxpoints);
        return true;
    }
    // Equal values get three bins one unit apart around the value, the middle one holding all n;
    // scale and fstep keep their earlier values.
    const double c = lo;
    Xvalue = {c - 1, c, c + 1};
    Yvalue = {0, double(n), 0};
    xmin = c - 1;
    xmax = c + 1;
    return false;
}

bool TSimplehistogram::CreateXScale(const Doubles& v, int maxpoints, int size) {
    const size_t n = TakenCount(v.size(), size);
    HistoMinMax(v, xmin, xmax);
    fstep = xmax - xmin;
    if (xmin != xmax) {
        CreateXScale(xmin, xmax, maxpoints);
        return true;
    }
    // A degenerate range gives one bin at the common value holding n; an empty v gives one bin at
    // 0 counting 0.
    Xvalue = {n == 0 ? 0.0 : v[0]};
    Yvalue = {double(n)};
    return false;
}

// --- adding values -----------------------------------------------------------------------

int TSimplehistogram::BinOf(double p) const {
    // p is the value's distance from the first centre, measured in bins, so int(p) is the largest
    // centre not above it. With xmin 0 and scale 0.5 (centres 1, 3, 5, 7, 9), x 4 gives p 1.5 and
    // bin 1, x 0.5 gives -0.25 and bin 0, and x 10 gives 4.5 and bin 4.
    const int last = Count() - 1;
    // NaN fails every comparison, so it is caught here and goes to bin 0.
    if (p < 0 || std::isnan(p))
        return 0;
    if (p >= last)
        return last;
    return int(p); // 0 <= p < last: truncation is defined
}

void TSimplehistogram::Raise(int k, double x) {
    // SumX sums the raw values, so Average is their exact mean until GetStats replaces SumX with a
    // centre-weighted sum.
    Yvalue[size_t(k)] += 1;
    MaxY = std::max(MaxY, Yvalue[size_t(k)]);
    Total += 1;
    SumX += x;
}

void TSimplehistogram::AddValue(float x) {
    if (Yvalue.empty())
        return; // no bin to count in
    const float p = float((double(x) - xmin) * scale - 0.5);
    Raise(BinOf(p), x);
}

void TSimplehistogram::AddValue(double x) {
    if (Yvalue.empty())
        return;
    Raise(BinOf((x - xmin) * scale - 0.5), x);
}

void TSimplehistogram::AddValue(int32_t position, double x) {
    if (Yvalue.empty())
        return;
    const int k = BinOf((x - xmin) * scale - 0.5);
    // Checked before Raise, so a throw leaves the counts, Total and SumX unchanged.
    if (!Indices || size_t(k) >= Indices->size())
        throw Error("Argument out of range");
    (*Indices)[size_t(k)].Items.push_back(position);
    Raise(k, x);
}

void TSimplehistogram::AddValues(const Singles& v) {
    for (float x : v)
        AddValue(x);
}

void TSimplehistogram::AddValues(const Doubles& v) {
    for (double x : v)
        AddValue(x);
}

void TSimplehistogram::AddValues(const Singles& v, int start, int stop) {
    // stop is inclusive; start is clamped to 0, and indices past the end of v are ignored.
    for (int i = std::max(start, 0); i <= stop && size_t(i) < v.size(); ++i)
        AddValue(v[size_t(i)]);
}

void TSimplehistogram::AddValues(const Doubles& v, int start, int stop) {
    for (int i = std::max(start, 0); i <= stop && size_t(i) < v.size(); ++i)
        AddValue(v[size_t(i)]);
}

// --- state -------------------------------------------------------------------------------

void TSimplehistogram::EndUpdate() {
    // YSigma estimates the noise of the counts from the differences between neighbouring bins, as
    // sqrt(sum of squared differences / (2(n - 1))): counts {1, 3, 2} give differences 2 and -1,
    // sum 5, and YSigma sqrt(1.25), about 1.118.
    const size_t n = Yvalue.size();
    if (n <= 1) {
        YSigma = 0;
        return;
    }
    double sum = 0;
    for (size_t i = 1; i < n; ++i)
        sum += (Yvalue[i] - Yvalue[i - 1]) * (Yvalue[i] - Yvalue[i - 1]);
    YSigma = std::sqrt(0.5 * sum / double(n - 1));
}

// Keeps the layout, Shadow and the accumulated shift; only the counts and statistics are zeroed.
void TSimplehistogram::Reset() {
    Total = 0;
    SumX = 0;
    YSigma = 0;
    MaxY = 0;
    std::fill(Yvalue.begin(), Yvalue.end(), 0.0);
}

void TSimplehistogram::Shift(int n) {
    const int count = int(Yvalue.size());
    if (count < 2)
        return;
    // The first shift, or one after the bin count changed, snapshots the counts. Later shifts
    // rebuild Yvalue from that snapshot, so bins pushed off an end come back when shifted back.
    if (Shadow.size() != Yvalue.size()) {
        Shadow = Yvalue;
        fullShift_ = 0;
    }
    // Shifts add up: counts {1, 2, 3} shifted by 1 give {0, 1, 2}, and a further shift of -1
    // brings fullShift_ to 0 and restores {1, 2, 3}.
    fullShift_ += n;
    std::fill(Yvalue.begin(), Yvalue.end(), 0.0);
    const int64_t s = fullShift_;
    for (int i = 0; i < count; ++i)
        if (i + s >= 0 && i + s < count)
            Yvalue[size_t(i + s)] = Shadow[size_t(i)];
    GetStats();
    EndUpdate();
}

std::unique_ptr<TSimplehistogram> TSimplehistogram::Clone() const {
    // Copies every field but StringTag; the index lists are copied deeply, so the clone changes
    // independently.
    std::unique_ptr<TSimplehistogram> h(new TSimplehistogram());
    h->scale = scale;
    h->fstep = fstep;
    h->halfstep = halfstep;
    h->delta = delta;
    h->HistoPoints = HistoPoints;
    h->Shadow = Shadow;
    h->fullShift_ = fullShift_;
    if (Indices)
        h->Indices = std::make_unique<std::vector<TIndexList>>(*Indices);
    h->xmax = xmax;
    h->xmin = xmin;
    h->SumX = SumX;
    h->Total = Total;
    h->YSigma = YSigma;
    h->MaxY = MaxY;
    h->Xvalue = Xvalue;
    h->Yvalue = Yvalue;
    h->Derivative = Derivative;
    h->ProbMaxInd = ProbMaxInd;
    h->LeftSigma = LeftSigma;
    h->RightSigma = RightSigma;
    h->Tag = Tag;
    h->col = col;
    h->row = row;
    return h;
}

// --- resampling and look-up --------------------------------------------------------------

TSimplehistogram::Singles TSimplehistogram::Rescale(int n) const {
    // Point k averages bins RoundCount(k(count - 1)/(n - 1)) to RoundCount((k + 1)(count - 1)/(n -
    // 1)), the upper end clamped to the last bin: with 5 bins and n 3, point 0 averages bins 0..2,
    // point 1 bins 2..4 and point 2 bin 4.
    Singles result(size_t(std::max(n, 0)), 0.0f);
    if (n <= 0)
        return result;
    const int count = Count();
    if (n == 1) {
        result[0] = count == 0 ? 0.0f : float(Yvalue[0]);
        return result;
    }
    if (count == 0)
        return result;
    for (int k = 0; k < n; ++k) {
        const int from = RoundCount(double(k) * (count - 1) / (n - 1));
        const int to = std::min(count - 1, RoundCount(double(k + 1) * (count - 1) / (n - 1)));
        float sum = 0;
        for (int i = from; i <= to; ++i)
            sum = float(sum + float(Yvalue[size_t(i)]));
        result[size_t(k)] = float(sum / float(to - from + 1));
    }
    return result;
}

TSimplehistogram::Doubles TSimplehistogram::RescaleD(int n) const {
    Doubles result(size_t(std::max(n, 0)), 0.0);
    if (n <= 0)
        return result;
    const int count = Count();
    if (n == 1) {
        result[0] = count == 0 ? 0.0 : Yvalue[0];
        return result;
    }
    if (count == 0)
        return result;
    for (int k = 0; k < n; ++k) {
        const int from = RoundCount(double(k) * (count - 1) / (n - 1));
        const int to = std::min(count - 1, RoundCount(double(k + 1) * (count - 1) / (n - 1)));
        if (from < 0 || from > to)
            throw Error("Histo RescaleD overflow");
        double sum = 0;
        for (int i = from; i <= to; ++i)
            sum += Yvalue[size_t(i)];
        result[size_t(k)] = sum / double(to - from + 1);
    }
    return result;
}

float TSimplehistogram::Value(float x) const {
    const int count = Count();
    // Returns 0 outside xmin..xmax, with no bins or for a zero-width range. The segment comes from
    // spreading x over count - 1 equal parts of xmin..xmax, and y is interpolated between that
    // segment's two centres; x at xmax gives i = count - 1 and so returns 0.
    if (!(xmin <= x && x <= xmax) || count == 0 || !(xmax > xmin))
        return 0;
    const int i = int(std::floor((count - 1) * (double(x) - xmin) / (xmax - xmin)));
    if (i >= count - 1)
        return 0;
    const double x0 = Xvalue[size_t(i)], x1 = Xvalue[size_t(i + 1)];
    const double y0 = Yvalue[size_t(i)], y1 = Yvalue[size_t(i + 1)];
    return float(y0 + (double(x) - x0) * (y1 - y0) / (x1 - x0));
}

float TSimplehistogram::ValueX(float x) const {
    const int count = Count();
    if (count == 0 || std::isnan(x))
        return 0;
    // x is a fractional bin index clamped to 0..count - 1: with centres 1, 3, 5, index 0.5 gives 2
    // and anything from 2 up gives 5.
    const double v = std::clamp(double(x), 0.0, double(count - 1));
    const int i = int(std::floor(v));
    if (i < count - 1)
        return float(Xvalue[size_t(i)] + (v - i) * (Xvalue[size_t(i + 1)] - Xvalue[size_t(i)]));
    return float(Xvalue.back());
}

TSimplehistogram::Doubles TSimplehistogram::Map(double, double, int) const {
    return {};
}

int TSimplehistogram::Xindex(double val) const {
    // Scans linearly for the first centre above val; if none is above it, the result is the last
    // bin, and with no bins it is -1.
    for (int i = 0; i < Count(); ++i)
        if (Xvalue[size_t(i)] > val)
            return i;
    return Count() - 1;
}

TSimplehistogram::Doubles TSimplehistogram::Equalized() const {
    return Equalized(Yvalue);
}

TSimplehistogram::Doubles TSimplehistogram::Equalized(const Doubles& values) {
    // Cumulative counts rescaled so the first bin maps to 0 and the last to n - 1: counts {1, 2,
    // 1} give sums 1, 3, 4 and results 0, 1.333, 2.
    const size_t n = values.size();
    Doubles sums(n), result(n);
    double s = 0;
    for (size_t i = 0; i < n; ++i) {
        s += values[i];
        sums[i] = s;
    }
    for (size_t i = 0; i < n; ++i)
        result[i] = (sums[i] - sums[0]) / (sums[n - 1] - sums[0]) * double(n - 1);
    return result;
}

void TSimplehistogram::GetStats() {
    // SumX becomes the sum of centre times count, which turns Average into the centre-weighted
    // mean, and Total becomes the rounded sum of counts.
    SumX = 0;
    MaxY = 0;
    double total = 0;
    for (size_t i = 0; i < Yvalue.size(); ++i) {
        SumX += Xvalue[i] * Yvalue[i];
        MaxY = std::max(MaxY, Yvalue[i]);
        total += Yvalue[i];
    }
    Total = RoundCount(total);
}

double TSimplehistogram::XSigma() {
    // Runs GetStats first, so the figures follow the current bins. Fewer than 2 counted values
    // give 0; otherwise the result is the count-weighted sample deviation of the centres, divided
    // by Total - 1.
    GetStats();
    if (Total < 2)
        return 0;
    const double mean = SumX / Total;
    double sq = 0;
    for (size_t i = 0; i < Yvalue.size(); ++i)
        sq += (Xvalue[i] - mean) * (Xvalue[i] - mean) * Yvalue[i];
    return std::sqrt(sq / (Total - 1));
}

} // namespace lumora::common
