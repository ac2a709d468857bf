#pragma once
// An equal-width histogram of numeric data, its bins addressed by their centres, with resampling
// for drawing, linear look-up and shifting by whole bins. The statistics over ranges of bins are
// free functions over it in histo_intervals.h.
//
// Deliberately kept from the original design: a value goes to the bin whose centre is the largest
// centre not above it (bin 0 takes everything below the second centre, the last bin everything
// from its centre upward), not to the bin whose edges contain it.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace lumora::common {

// The positions of the values that fell into one bin.
struct TIndexList {
    explicit TIndexList(double xValue = 0) : XValue(xValue) {}
    double XValue; // the bin's centre
    std::vector<int32_t> Items;
};

// Extremes for the histogram's range: both start at the first element (0 when empty); each
// further element replaces the maximum when greater, otherwise the minimum when smaller.
void HistoMinMax(const std::vector<float>& v, float& min, float& max);
void HistoMinMax(const std::vector<double>& v, double& min, double& max);
void HistoMinMax(const std::vector<std::vector<float>>& m, float& min, float& max);
void HistoMinMax(const std::vector<std::vector<double>>& m, double& min, double& max);

class TSimplehistogram {
public:
    using Singles = std::vector<float>;
    using Doubles = std::vector<double>;

    // Bins over the data's range; the first `size` values (all for -1) are added.
    TSimplehistogram(const Singles& v, int maxpoints, int size = -1);
    TSimplehistogram(const Doubles& v, int maxpoints, int size = -1);
    // Every value, as a Single; YSigma stays 0.
    TSimplehistogram(const std::vector<int32_t>& v, int resolution);
    TSimplehistogram(const std::vector<int64_t>& v, int resolution);
    // Range over every element; a matrix of equal values puts everything into bin 0.
    TSimplehistogram(const std::vector<Doubles>& m, int maxpoints);
    TSimplehistogram(const std::vector<Singles>& m, int maxpoints);
    // Range mean +- sigma standard deviations of all elements; only elements inside are added.
    TSimplehistogram(const std::vector<Doubles>& m, double sigma, int maxpoints);
    // Range minx..maxx; only elements inside it are added.
    TSimplehistogram(const std::vector<Doubles>& m, double minx, double maxx, int maxpoints);
    TSimplehistogram(const Doubles& v, double minx, double maxx, int maxpoints);
    // An empty histogram over vmin..vmax.
    TSimplehistogram(float vmin, float vmax, int npoints);

    // `size` values read from memory.
    static std::unique_ptr<TSimplehistogram> FromSingles(const float* p, int size, int maxpoints);
    static std::unique_ptr<TSimplehistogram> FromBytes(const uint8_t* p, int size, int maxpoints);
    // Counts follow a Gaussian curve over mean +- sigma * nsigma; MaxY is 1 and Total 0.
    static std::unique_ptr<TSimplehistogram> CreateGaussian(double mean, double sigma,
                                                            double nsigma, int maxpoints);
    // Keeps the position of every value in its bin's index list.
    static std::unique_ptr<TSimplehistogram> CreateWithIndices(const Doubles& v, int maxpoints);
    static std::unique_ptr<TSimplehistogram> CreateWithIndices(const std::vector<uint16_t>& v,
                                                               int maxpoints);

    static int MinBinCount() { return 64; }

    // Bin layout.
    void CreateXScale(double x_min, double x_max, int maxpoints);
    void CreateXScale(float x_min, float x_max, int maxpoints) {
        CreateXScale(double(x_min), double(x_max), maxpoints);
    }
    // False means the range is degenerate and the values were not added (see the rules in the
    // implementation); the degenerate bins then hold the count.
    bool CreateXScale(const Singles& v, int maxpoints, int size);
    bool CreateXScale(const Doubles& v, int maxpoints, int size);

    void AddValue(float x);
    void AddValue(double x);
    // Also records the position in the chosen bin's index list; "Argument out of range" when
    // there is no list for that bin.
    void AddValue(int32_t position, double x);
    void AddValues(const Singles& v);
    void AddValues(const Doubles& v);
    void AddValues(const Singles& v, int start, int stop);
    void AddValues(const Doubles& v, int start, int stop);

    void EndUpdate();
    void Reset();
    void Shift(int n);
    std::unique_ptr<TSimplehistogram> Clone() const;

    // Counts resampled to n points (neighbouring points share their boundary count).
    Singles Rescale(int n) const;
    Doubles RescaleD(int n) const;
    float Value(float x) const;
    float ValueX(float x) const;
    Doubles Map(double x1, double x2, int n) const;
    int Xindex(double val) const;
    Doubles Equalized() const;
    static Doubles Equalized(const Doubles& values);

    void GetStats();
    double XSigma();

    double MinXValue() const { return xmin; }
    double MaxXValue() const { return xmax; }
    double Step() const { return fstep; }
    int FullShift() const { return fullShift_; }
    void SetFullShift(int value) { Shift(value - fullShift_); }
    float Average() const { return Total == 0 ? 0.0f : float(SumX / Total); }
    int Count() const { return int(Xvalue.size()); }
    float BinLeft(int i) const { return float(Xvalue[size_t(i)] - halfstep); }
    float BinRight(int i) const { return float(Xvalue[size_t(i)] + halfstep); }

    double scale = 1;
    double fstep = 0;
    double halfstep = 0;
    double delta = 0;
    int32_t HistoPoints = 0;
    Doubles Shadow;
    std::unique_ptr<std::vector<TIndexList>> Indices; // only after CreateWithIndices
    double xmax = 0;
    double xmin = 0;
    double SumX = 0;
    int32_t Total = 0;
    double YSigma = 0;
    double MaxY = 0;
    Doubles Xvalue; // bin centres, ascending
    Doubles Yvalue; // bin counts
    Doubles Derivative;
    int32_t ProbMaxInd = 0;
    double LeftSigma = 0;
    double RightSigma = 0;
    int32_t Tag = 0;
    QString StringTag; // not copied by Clone
    int32_t col = 0;
    int32_t row = 0;

private:
    TSimplehistogram() = default;
    int BinOf(double p) const;
    void Raise(int k, double x);
    void AddSinglesRule(const Singles& v, int maxpoints, int size);

    int32_t fullShift_ = 0; // bins shifted so far, summed
};

} // namespace lumora::common
