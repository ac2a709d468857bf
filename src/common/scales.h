#pragma once
// Axis scales: how one chart axis maps data values to display values and back. A scale is a
// plain value (copied whole, no references); its 141-byte image is what Hash digests.
#include "common/logicle.h"
#include "common/math_tools.h"
#include "common/numeric_arrays.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <cstdint>

namespace lumora::common {

enum TScaleType : uint8_t {
    stLin = 0,
    stLog = 1,
    stLogPlusOne = 2,
    stLinLog = 3,
    stExpLog = 4,
    stSqrLN = 5,
    stHyperlog = 6,
    stBiExp = 7,
};

// "Linear", "Log", ... for 0..7; the empty string for any other byte.
QString ScaleTypeName(uint8_t type);

// The log-of-hyperbola pair of stSqrLN. Raise "Base must be >= 0" for b < 0 and "C must be > 0"
// for c <= 0.
double SqrLn(double x, double b, double c);
double InvSqrLn(double y, double b, double c);

struct TLinearRangeInfo {
    bool Available = false;
    QString Name;
    QString ShortName;
    QString Units;
    float Value = 0;
    float Min = 0;
    float Max = 0;
    bool Logarithmic = false;
};

struct TScale {
    TLogicle Logicle;
    float minval = 0;
    float positivemin1 = 0; // kept, hashed and compared; set by no operation
    float maxval = 0;
    float NP = 0;     // 5th percentile of the negative data values, 0 without any
    float decade = 0; // kept, hashed and compared; set by no operation
    float negdecades = 0;
    TScaleType scaletype = stLin;
    float Width = 0;
    int32_t order = 0; // stLinLog/stExpLog segment: 0 exponential, otherwise linear
    float a = 0;
    float b = 0;
    float a1 = 0; // spare coefficients, used by no transform
    float b1 = 0;
    float c = 0;

    static constexpr int kImageSize = 141;

    void Init(const TMinMax& global, TScaleType newScaleType);
    void Init(const SingleVector& d, float negDecades, float decades, TScaleType newScaleType);
    void Init(float minv, float maxv, TScaleType newScaleType);
    void ChangeScaleType(TScaleType newScaleType);
    void SetOrder(int32_t n);

    float Transform(float x) const;
    double Transform(double x) const;
    SingleVector Transform(const SingleVector& x) const;
    DoubleMatrix Transform(const DoubleMatrix& m) const;
    SingleMatrix Transform(const SingleMatrix& m) const;

    float InvTransform(float y) const;
    double InvTransform(double y) const;
    SingleVector InvTransform(const SingleVector& y) const;
    DoubleVector InvTransform(const DoubleVector& y) const;
    DoubleMatrix InvTransform(const DoubleMatrix& m) const;

    // Values on this scale's display axis re-expressed on the other scale's.
    SingleVector ConvertTo(const SingleVector& values, const TScale& other) const;
    DoubleVector ConvertTo(const DoubleVector& values, const TScale& other) const;

    float Linlog(float x) const;
    float InvLinLog(float y) const;
    static float sinh10(float x);
    static float arcsinh10(float x);

    // The one adjustable parameter of each kind, shown on a 0..1000 track bar.
    bool HasLinearRange() const;
    QString LinearRangeName() const;
    QString LinearRangeShortName() const;
    QString LinearRangeUnits() const;
    bool LinearRangeIsLog() const;
    bool LinearRangeLimits(float& aMin, float& aMax) const;
    float GetLinearRange() const;
    void SetLinearRange(float value);
    TLinearRangeInfo LinearRangeInfo() const;
    float ParToBarFMX() const;
    int32_t ParToBarVCL() const;
    void BarToPar(float position);
    void BarToPar(int32_t position);

    // The record's 141 bytes in declared order, little-endian, without gaps.
    QByteArray Image() const;
    // FNV-1a (32 bits) over Image().
    uint32_t Hash() const;
    bool SameAs(const TScale& other) const;

    // Version 7, 109 bytes.
    void SaveToStream(QIODevice& stream) const;
    // Reads versions up to 7 (later ones as 7); versions 1, 2 and 4 carry nothing. A damaged
    // stream raises lumora::Error; the fields read before the damage stay assigned, so read into
    // a fresh scale and drop it on an error.
    void LoadFromStream(QIODevice& stream);
};

} // namespace lumora::common
