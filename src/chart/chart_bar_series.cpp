/*
 * Draws a bar series into the chart's series layer in one of three modes: plain value bars, one
 * histogram strip per bar once histograms were added, or a line-density picture when bars carry
 * sample vectors. The AddBar overloads each append a Y value, a label and a tag. They keep tags,
 * histograms and sample vectors in arrays indexed like the bars, and the vector and histogram
 * overloads lower MinYVal to the data's minimum. Paint opens a scene on the series canvas and
 * PaintBars picks the mode. Translucent plain bars on a premultiplied series bitmap are blended
 * straight into the pixels by BlendRect instead of going through the canvas.
 */
#include "chart/chart_bar_series.h"

#include "chart/chart_core.h"
#include "chart/chart_drawing.h"
#include "chart/chart_histogram_strip.h"
#include "chart/chart_line_density.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace lumora::chart {

namespace {

// Tag and sample arrays grow by this many slots at a time, so adding bars one by one does not
// resize on every call.
constexpr int kGrowBy = 128;

// Non-finite values become 0 and other values are clamped to the int range before the cast, so a
// pixel mapped from a huge value cannot overflow it.
int Round(double v) {
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(std::nearbyint(v), -2147483648.0, 2147483647.0));
}

// Each of the four bytes of the pixels times inv / 255, rounded to nearest, two bytes per 16-bit
// lane: for x = v * inv, (x + 128 + ((x + 128) >> 8)) >> 8 equals (x + 127) / 255 for every v and
// inv in 0 .. 255, and no lane carries into the next. A macro, so that it works on one pixel and
// on a vector of them alike without passing vectors through calls.
#define LUMORA_KEEP_UNDER(d, inv)                                                                  \
    do {                                                                                           \
        auto rb_ = ((d)&0x00FF00FFu) * (inv) + 0x00800080u;                                        \
        auto ag_ = (((d) >> 8) & 0x00FF00FFu) * (inv) + 0x00800080u;                               \
        rb_ = ((rb_ + ((rb_ >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;                             \
        ag_ = (ag_ + ((ag_ >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;                                    \
        (d) = ag_ | rb_;                                                                           \
    } while (false)

// Source-over of one colour at an opacity onto the pixels of r in a premultiplied picture. Qt's
// painter hands every large translucent fill to its thread pool, which costs far more than the
// blend itself when dozens of series draw thousands of bars. Eight pixels go at a time; the
// clone for 256-bit registers does them in one step. Every byte is the colour's share plus what
// is left of the byte under it, (v * (255 - a) + 127) / 255 (the sum never exceeds 255).
__attribute__((target_clones("avx2", "default"))) void BlendRect(QImage& image, const QRect& r,
                                                                 TAlphaColor color, float opacity) {
    // Clipping keeps every write inside the pixel buffer; a bar wholly outside the picture draws
    // nothing.
    const QRect area = r.intersected(image.rect());
    if (area.isEmpty())
        return;
    // The colour's alpha is scaled by the clamped opacity: alpha 200 at opacity 0.5 gives a = 100
    // and inv = 155.
    const uint32_t a = uint32_t(std::lround(qAlpha(color) * std::clamp(opacity, 0.0f, 1.0f)));
    if (a == 0)
        return;
    const uint32_t inv = 255 - a;
    // Channels are premultiplied by a with truncation: red 255 at a = 100 gives 100, and red 128
    // gives 50.
    const uint32_t source = (a << 24) | ((qRed(color) * a / 255) << 16) |
                            ((qGreen(color) * a / 255) << 8) | (qBlue(color) * a / 255);
    // A GCC vector of eight 32-bit lanes, one pixel per lane, so the macro's arithmetic applies to
    // all eight pixels at once.
    typedef uint32_t Eight __attribute__((vector_size(32)));
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const int width = area.width();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // Rows are addressed through bytesPerLine because lines may be padded; each pixel takes 4
        // bytes.
        uchar* line = bits + stride * y + qsizetype(area.left()) * 4;
        int x = 0;
        for (; x + 8 <= width; x += 8) {
            Eight d;
            // memcpy avoids alignment and aliasing requirements on the picture's bytes.
            std::memcpy(&d, line + x * 4, sizeof d);
            LUMORA_KEEP_UNDER(d, inv);
            d += source;
            std::memcpy(line + x * 4, &d, sizeof d);
        }
        // The last width % 8 pixels of each row take the same arithmetic one at a time.
        for (; x < width; ++x) {
            uint32_t d;
            std::memcpy(&d, line + x * 4, sizeof d);
            LUMORA_KEEP_UNDER(d, inv);
            d += source;
            std::memcpy(line + x * 4, &d, sizeof d);
        }
    }
}

#undef LUMORA_KEEP_UNDER

} // namespace

// Bars take the chart's bar-click handler. Equalized and IncludeYZero start on, and the first
// histogram bar clears IncludeYZero.
TKwBarSeries::TKwBarSeries(ChartCore* aChart) : TKwSeries(aChart) {
    if (aChart != nullptr) {
        aChart->Range.MaxXPlus = 1.0f;
        OnClick = aChart->Events.OnBarClick;
    }
    Equalized = true;
    IncludeYZero = true;
}

// Writes at index FCount, the slot of the bar that AddY is about to append. When full, the array
// grows to kGrowBy slots past FCount, so it can be longer than the bar count.
void TKwBarSeries::StoreTag(int32_t aTag) {
    if (int(tags_.size()) <= FCount)
        tags_.resize(size_t(FCount) + kGrowBy);
    tags_[size_t(FCount)] = aTag;
}

void TKwBarSeries::AddBar(const QString& lab, float y, int32_t aTag) {
    StoreTag(aTag);
    AddY(y);
    SetXLabel(FCount - 1, lab);
}

// A null histogram adds no bar. The bar's height is the histogram's largest X value, and its
// smallest X value lowers MinYVal; the first such bar resets MinYVal so earlier values cannot hold
// it down.
void TKwBarSeries::AddBar(const QString& lab, std::unique_ptr<TSimplehistogram> y, int32_t aTag) {
    if (!y)
        return;
    if (FCount == 0) {
        MinYVal = std::numeric_limits<float>::max();
        IncludeYZero = false;
    }
    StoreTag(aTag);
    AddY(float(y->MaxXValue()));
    SetXLabel(FCount - 1, lab);
    if (!zValues_)
        zValues_ = std::make_unique<THistogramList>();
    MinYVal = std::min(MinYVal, float(y->MinXValue()));
    zValues_->push_back(std::move(y));
}

// An empty vector adds no bar. The bar's height is the largest sample; the samples go to slot
// FCount - 1 of datas_, which grows to kGrowBy past the bar count when it is too short.
void TKwBarSeries::AddBar(const QString& lab, const std::vector<float>& y, int32_t aTag) {
    if (y.empty())
        return;
    StoreTag(aTag);
    AddY(*std::max_element(y.begin(), y.end()));
    SetXLabel(FCount - 1, lab);
    if (int(datas_.size()) < FCount)
        datas_.resize(size_t(FCount) + kGrowBy);
    datas_[size_t(FCount - 1)] = y;
    MinYVal = std::min(MinYVal, *std::min_element(y.begin(), y.end()));
}

// Only pairs up to the shorter list are added. Each bar gets tag -1, and PaintBars outlines only
// bars whose GetTag is not negative.
void TKwBarSeries::AddBars(const QStringList& lab, const std::vector<double>& y) {
    const int n = std::min(int(lab.size()), int(y.size()));
    for (int i = 0; i < n; ++i)
        AddBar(lab[i], float(y[size_t(i)]), -1);
}

// Density mode needs a datas_ slot for every bar and a non-empty sample vector in the first one.
bool TKwBarSeries::DensityMode() const {
    return FCount > 0 && int(datas_.size()) >= FCount && !datas_[0].empty();
}

// Zero without bars or a series bitmap. In density mode it is one X unit in bitmap pixels;
// otherwise it is bar 0's width as PaintBars draws it: with l = 100, r = 120 and Duty 0.8, the
// left side moves to 100 + 0.2 * 20 = 104, giving a width of 16.
int TKwBarSeries::BarWidth() const {
    if (FCount == 0 || chart_ == nullptr || chart_->SerBitmap.isNull())
        return 0;
    if (DensityMode())
        return Round(double(chart_->Map().XValueToBitmap(1)) -
                     double(chart_->Map().XValueToBitmap(0)));
    const double x0 = xValues_[0];
    const int l = Round(chart_->Map().XValueToBitmap(x0));
    const int r = Round(chart_->Map().XValueToBitmap(x0 + 1));
    return r - Round(l + (1 - double(Duty)) * (r - l));
}

void TKwBarSeries::Paint() {
    if (chart_ == nullptr)
        return;
    common::Canvas& canvas = chart_->SerCanvas();
    if (!canvas.BeginScene())
        return;
    PaintBars(canvas, QRect(0, 0, chart_->SerBitmap.width(), chart_->SerBitmap.height()));
    canvas.EndScene();
}

void TKwBarSeries::PaintBars(common::Canvas& canvas, const QRect& r) {
    if (FCount == 0 || chart_ == nullptr)
        return;
    if (DensityMode()) {
        PaintDensityImage(canvas, r);
        return;
    }
    const ChartCore& chart = *chart_;
    const bool histograms = zValues_ && int(zValues_->size()) >= FCount;
    QImage& ser = chart_->SerBitmap;
    // Direct blending only applies to the series canvas itself, translucent bars and a
    // premultiplied bitmap, the format BlendRect's arithmetic assumes.
    const bool directBlend = &canvas == &chart_->SerCanvas() && opacity_ < 1.0f &&
                             ser.format() == QImage::Format_ARGB32_Premultiplied;
    canvas.Fill().Kind = common::BrushKind::Solid;
    canvas.Stroke().Kind = common::BrushKind::Solid;
    canvas.Stroke().Thickness = 1.0f;
    for (int i = 0; i < FCount; ++i) {
        const double x = xValues_[size_t(i)];
        int l = Round(chart.Map().XValueToBitmap(x));
        const int rr = Round(chart.Map().XValueToBitmap(x + 1));
        // Each bar spans x to x + 1, and Duty keeps that fraction of it at the right end; Duty 0.5
        // starts the bar halfway across.
        l = Round(l + (1 - double(Duty)) * (rr - l));
        // Full-height column of the bar, used for histogram strips and the tag outline.
        const QRectF bar(QPointF(l, r.top()), QPointF(rr, r.bottom() + 1));
        if (!histograms) {
            canvas.Fill().Color = FColor;
            const float top = chart.Map().YValueToBitmap(yValues_[size_t(i)]);
            const float zero = chart.Map().YValueToBitmap(0);
            // Normalizing gives bars below zero, whose top lies under the zero line, a positive
            // height.
            const QRectF fill = QRectF(QPointF(l, top), QPointF(rr, zero)).normalized();
            if (directBlend) {
                // The pixels FillRect would cover: x from l to rr - 1, rows rounded alike.
                const QRect px(
                    QPoint(int(std::ceil(fill.left() - 0.5)), int(std::ceil(fill.top() - 0.5))),
                    QPoint(int(std::ceil(fill.right() - 0.5)) - 1,
                           int(std::ceil(fill.bottom() - 0.5)) - 1));
                BlendRect(ser, px, FColor, opacity_);
            } else {
                canvas.FillRect(fill, opacity_);
            }
        } else if (Equalized) {
            DrawEqualizedStrip(*(*zValues_)[size_t(i)], canvas, bar, chart.Range.MinY,
                               chart.Range.MaxY, kViolinMode, kLogViolinWidth);
        } else {
            DrawGammaStrip(*(*zValues_)[size_t(i)], canvas, bar, chart.Range.MinY, chart.Range.MaxY,
                           kViolinMode, Gamma, GammaShape, kLogViolinWidth);
        }
        // Tagged bars get a 1-pixel outline around their whole column.
        if (GetTag(i) >= 0) {
            canvas.Stroke().Color = 0xFF008000u;
            canvas.DrawRect(bar, 1.0);
        }
    }
}

// Sample j of each bar in the visible range, plus one bar on each side, forms one polyline across
// those bars. LineDensity accumulates all the polylines into the integer matrix m, which is scaled
// by gamma or equalization and drawn as a picture at r's top-left.
void TKwBarSeries::PaintDensityImage(common::Canvas& canvas, const QRect& r) {
    const ChartCore& chart = *chart_;
    if (r.width() <= 0 || r.height() <= 0)
        return;
    common::IntMatrix m(size_t(r.height()), common::IntVector(size_t(r.width()), 0));
    // The extra bar on each side keeps lines that enter or leave the view; with MinX 2.3 and MaxX
    // 7.6 over 10 bars, first = 1 and last = 9.
    const int first = std::clamp(int(std::floor(chart.Range.MinX)) - 1, 0, FCount - 1);
    const int last = std::clamp(int(std::ceil(chart.Range.MaxX)) + 1, 0, FCount - 1);
    std::vector<int> xs;
    for (int i = first; i <= last; ++i)
        xs.push_back(Round(chart.Map().XValueToBitmap(i)));
    // Bar 0's sample count sets the number of lines; a bar with fewer samples contributes 0 where
    // it has none.
    const size_t samples = datas_[0].size();
    std::vector<std::vector<int>> ys(samples, std::vector<int>(xs.size(), 0));
    for (size_t j = 0; j < samples; ++j)
        for (int k = first; k <= last; ++k) {
            const auto& data = datas_[size_t(k)];
            const float v = j < data.size() ? data[j] : 0.0f;
            ys[j][size_t(k - first)] = Round(chart.Map().YValueToBitmap(v));
        }
    LineDensity(m, xs, ys, 0);
    common::TGammaScale scale(false);
    scale.SetGamma(Gamma);
    scale.SetShape(GammaShape);
    if (Equalized)
        scale.ScaleMatrixEqualize(m);
    else
        scale.ScaleMatrix(m);
    // One ARGB colour per pixel, 0 transparent: the picture goes over the series unscaled.
    const QImage picture = ColoredMatrixToImage(m);
    canvas.DrawBitmap(picture, QRectF(picture.rect()),
                      QRectF(r.left(), r.top(), picture.width(), picture.height()), 1.0, true);
}

void TKwBarSeries::MouseUp(ChartCore* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                           float x, float y) {
    TKwSeries::MouseUp(sender, button, shift, x, y);
    if (!zValues_ || sender == nullptr)
        return;
    // The floor of the clicked X value is taken as the histogram index; values outside 0 to count
    // - 1 are ignored.
    const double i = std::floor(sender->Map().XScreenToValue(x));
    if (i >= 0 && i <= double(zValues_->size()) - 1 && OnClick)
        OnClick((*zValues_)[size_t(i)]->Tag);
}

// Stable-sorts the bars by label, so equal labels keep their order, then renumbers X values 0, 1,
// 2 and so on to keep unit spacing. Does nothing when there are no labels.
void TKwBarSeries::SortByLabel(const std::function<int(const QString&, const QString&)>& comparer) {
    if (xLabelCount_ == 0)
        return;
    std::vector<TKwDataPoint> points = AsDataPointArray();
    std::stable_sort(points.begin(), points.begin() + FCount,
                     [&](const TKwDataPoint& a, const TKwDataPoint& b) {
                         return comparer(a.XLabel, b.XLabel) < 0;
                     });
    for (int i = 0; i < FCount; ++i)
        points[size_t(i)].XValue = float(i);
    FromDataPointArray(points);
}

} // namespace lumora::chart
