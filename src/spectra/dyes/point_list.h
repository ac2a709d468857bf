#pragma once
// The curve of one spectrum: points (wavelength in nm, relative intensity) in list order, with
// interpolated lookup, resampling on a regular grid and the peak position.
#include "common/point_f.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <span>
#include <vector>

namespace lumora::spectra {

using common::TPointF;

// Two Single values are equal when |a - b| <= max(min(|a|, |b|) * 0.0001, 0.0001).
bool SameSingle(float a, float b);
// 0 for values equal within that tolerance, else -1 when a < b and 1 otherwise.
int CompareSingle(float a, float b);

class TQZPointList {
public:
    TQZPointList() = default;
    explicit TQZPointList(std::span<const TPointF> points);
    // Copies share the points until one changes them; a move is a copy, so a moved-from curve
    // still holds its points.
    TQZPointList(const TQZPointList&) = default;
    TQZPointList& operator=(const TQZPointList&) = default;

    int Count() const { return int(Points().size()); }
    bool IsEmpty() const { return Points().empty(); }
    const TPointF& operator[](int i) const { return Points()[size_t(i)]; }
    std::span<const TPointF> Points() const {
        return own_ != nullptr ? std::span<const TPointF>(*own_) : view_;
    }

    void Add(TPointF point);
    void Add(float x, float y) { Add(TPointF{x, y}); }
    void SetPoint(int i, TPointF point);
    void Delete(int i);
    // Removes every point and forgets the cached peak.
    void Reset();
    // Reset, then takes the points over whole (as adding them one by one would).
    void SetPoints(std::vector<TPointF> points);
    // Reset, then shows points that owner keeps alive (a block that holds the curves of a whole
    // file): no copy until the curve changes.
    void SetSharedPoints(std::shared_ptr<const void> owner, std::span<const TPointF> points);
    // Copies the points and the cached peak. A null source raises "Source is nil". The copies
    // share one store of points until either changes them.
    void Assign(const TQZPointList* source);

    std::vector<float> XValues() const;
    std::vector<float> YValues() const;
    // First and last wavelength (the range only while sorted); 0 for an empty curve.
    float MinWL() const;
    float MaxWL() const;
    // Wavelength of the first point with the largest intensity; cached until Reset.
    float MaxPeakWL();
    // The wavelength runs at the peak, e.g. "401-402:404".
    QString PeakWL() const;
    // Strictly increasing wavelengths, none negative, no negative intensity.
    bool IsWLCorrect() const;
    void SortWL();
    // Collapses a run of points at the last wavelength into the one closest to the point before.
    void RemoveVerticalTail();
    // Linear interpolation; 0 outside the curve. Safe to call from several threads at once.
    float Value(float wl) const;
    // Area under the curve between start and finish (trapezoids, linear interpolation).
    float BandArea(float start, float finish) const;
    // Values at from, from + step, ... below to.
    std::vector<float> Spectrum(float fromWL, float toWL, float step) const;
    // Divides every intensity by m (double precision, stored as Single).
    void ScaleY(double divisor);
    void SetY(int i, float y);

    // The linear scan that Value uses for curves whose wavelengths decrease somewhere.
    float ValueByScan(float wl) const;

private:
    void UpdateOrder();
    std::vector<float> ValuesByScan(const std::vector<float>& grid) const;

    // The points to change, no longer shared with a copy.
    std::vector<TPointF>& Edit();

    // The points are shared by copies (a copied list or curve) until one of them changes them:
    // either a vector of their own (own_, kept alive by store_) or a view into a block store_
    // keeps alive. No store for an empty curve.
    std::shared_ptr<const void> store_;
    std::vector<TPointF>* own_ = nullptr;
    std::span<const TPointF> view_;
    float maxPeakWL_ = 0.0f;
    // Wavelengths never decrease (and none is NaN): Value may search by bisection.
    bool nonDecreasing_ = true;
};

// The bytes of a whole stored library kept in one buffer that its curves show their points
// from: no copy and no allocation per curve. The buffer lives as long as one of them does.
class TPointBlock {
public:
    // Takes the bytes over (copied only when they are not a buffer of their own).
    explicit TPointBlock(QByteArray bytes);
    std::span<const char> Bytes() const { return {base_, size_}; }
    // The count points that lie at at (inside Bytes(), as little-endian Singles) become the
    // curve's. They are moved back by up to 3 bytes to be aligned, over bytes already read.
    void Place(const char* at, size_t count, TQZPointList& curve);

private:
    std::shared_ptr<QByteArray> bytes_;
    char* base_ = nullptr;
    size_t size_ = 0;
};

// Divides every intensity by the largest one (nothing for a null or empty curve, or a largest
// intensity of 0).
void NormalizeCurve(TQZPointList* curve);

} // namespace lumora::spectra
