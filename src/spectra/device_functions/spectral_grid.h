#pragma once
// The fixed wavelength grid of device functions: 701 points, index i standing for 300 + i nm,
// and the routines that sample spectrum curves onto it.
#include <vector>

namespace lumora::spectra {

class TQZPointList;

constexpr int kGridPoints = 701;
constexpr double kGridStart = 300.0;

using GridRow = std::vector<double>;

// 1 / (1 + e^-x); exactly 0 below x = -500.
double Sigmoid(double x);
// Over the indices both arrays have; 0 when either has no positive sum of squares.
double CosineSimilarity(const std::vector<double>& a, const std::vector<double>& b);
double MedianOrNaN(const std::vector<double>& a);
double MeanOrNaN(const std::vector<double>& a);
// The curve on the grid, linearly interpolated, 0 outside its range, scaled to a maximum of 1
// when its maximum is positive.
GridRow SampleOnGrid(const TQZPointList* list);
// SampleOnGrid with an exponential red tail past the last measured wavelength.
GridRow SampleEmissionWithTail(const TQZPointList* list);
// Shortest and longest wavelength, wavelength and height of the (first) maximum; true when the
// maximum is positive.
bool ScanPoints(const TQZPointList* list, double& start, double& stop, double& peakWL,
                double& peakHeight);
// Linear interpolation of a grid row; NaN below 300 nm and from 1000 nm on.
double GridValueAt(const GridRow& row, double w);

} // namespace lumora::spectra
