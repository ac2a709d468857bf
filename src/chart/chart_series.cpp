/*
 * Paints point, line and area series into the chart's series bitmap. PaintPoints maps every value
 * to bitmap coordinates and stores them in Points. TKwLineSeries::Paint draws its segments from
 * Points, and MouseIn hit-tests against it, so MouseIn answers false until a paint has filled
 * Points for the current count. Line series send opaque one-pixel runs to the raster fast path and
 * everything else to QPainter, and each segment takes its end point's colour. Area series fill a
 * quadrilateral from each segment to the row of value 0.
 */
#include "chart/chart_series.h"

#include "chart/chart_core.h"
#include "chart/chart_raster.h"

#include <QLineF>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace lumora::chart {

// --- TKwPointSeries ---

TKwPointSeries::TKwPointSeries(ChartCore* aChart) : TKwSeries(aChart) {}

void TKwPointSeries::PaintPoints() {
    ChartCore& chart = *chart_;
    Points.resize(size_t(FCount));
    const TKwValueMapping map(chart);
    for (size_t i = 0; i < Points.size(); ++i)
        Points[i] = QPointF(map.XValueToBitmap(xValues_[i]), map.YValueToBitmap(yValues_[i]));
    // An empty range is widened for the next drawing; these positions are already taken.
    if (chart.Range.MinX == chart.Range.MaxX) {
        chart.Range.MinX -= 0.5f;
        chart.Range.MaxX += 0.5f;
    }
    // For example, MinY = MaxY = 3 becomes 2.5 .. 3.5.
    if (chart.Range.MinX == chart.Range.MaxX || chart.Range.MinY == chart.Range.MaxY) {
        chart.Range.MinY -= 0.5f;
        chart.Range.MaxY += 0.5f;
    }
    if (!ShowPoints)
        return;
    common::Canvas& canvas = chart.SerCanvas();
    if (!canvas.BeginScene())
        return;
    canvas.Stroke().Kind = common::BrushKind::Solid;
    canvas.Fill().Kind = common::BrushKind::Solid;
    canvas.Stroke().Thickness = 1.0f;
    // Each mark is a square PointSize + 1 wide, starting half a size above and to the left; e.g.
    // PointSize 4 at (10, 10) covers 8 .. 13.
    const double half = PointSize / 2.0;
    for (int i = 0; i < FCount; ++i) {
        const TAlphaColor c = GetColors(i);
        canvas.Stroke().Color = c;
        canvas.Fill().Color = c;
        const QPointF& p = Points[size_t(i)];
        canvas.FillRect(QRectF(p.x() - half, p.y() - half, PointSize + 1, PointSize + 1), opacity_);
    }
    canvas.EndScene();
}

void TKwPointSeries::Paint() {
    if (FCount == 0 || chart_ == nullptr)
        return;
    PaintPoints();
}

bool TKwPointSeries::MouseIn(float x, float y) {
    // Points come from the last paint; if the count has changed since then, or the series was
    // never painted, nothing is hit.
    if (int(Points.size()) != FCount || chart_ == nullptr)
        return false;
    const QRectF panel = chart_->PanelRect();
    // Points are panel-relative bitmap coordinates, and the mouse is in control coordinates.
    const double bx = x - panel.left(), by = y - panel.top();
    const double reach = 2.0 * PointSize;
    for (int i = 0; i < FCount; ++i) {
        const QPointF& p = Points[size_t(i)];
        if (std::fabs(p.x() - bx) < reach && std::fabs(p.y() - by) < reach) {
            // OnSerPoint fires only when the hit point changes, so moving within the same point
            // does not repeat it; the lowest index in reach wins.
            if (i != highlighted_ && chart_->Events.OnSerPoint)
                chart_->Events.OnSerPoint(this, i);
            highlighted_ = i;
            return true;
        }
    }
    return false;
}

// --- TKwLineSeries ---

TKwLineSeries::TKwLineSeries(ChartCore* aChart) : TKwPointSeries(aChart) {
    ShowPoints = false;
}

void TKwLineSeries::Paint() {
    if (FCount == 0 || chart_ == nullptr)
        return;
    PaintPoints();
    if (!ShowLines || FCount < 2)
        return;
    common::Canvas& canvas = chart_->SerCanvas();
    QImage& picture = chart_->SerBitmap;
    // Opaque one-pixel segments go straight into the picture's memory (the hot path of a chart
    // of many spectra); everything else goes through the painter.
    const bool direct = canvas.SceneCount() == 0 && opacity_ >= 1.0f && Thickness == 1.0f &&
                        !canvas.Antialiased() && CanRasterInto(picture);
    if (direct) {
        // A run covers the segments runStart .. a - 1, which share their end colour; at a ==
        // FCount, next is set to the run's colour so that the final run is flushed without
        // starting a new one.
        int runStart = 1;
        TAlphaColor runColour = GetColors(1);
        for (int a = 1; a <= FCount; ++a) {
            const TAlphaColor next = a < FCount ? GetColors(a) : runColour;
            if (a == FCount || next != runColour) {
                const TAlphaColor c = runColour;
                // RasterSegments writes pixels without blending, so only fully opaque colours take
                // it; translucent per-point colours go through the canvas. E.g. colours red, red,
                // blue, blue at points 1 .. 4 give the runs [1, 3) red and [3, 5) blue.
                if ((c >> 24) == 0xFF) {
                    RasterSegments(picture, Points.data(), runStart, a, c);
                } else if (canvas.BeginScene()) {
                    canvas.Stroke().Kind = common::BrushKind::Solid;
                    canvas.Stroke().Thickness = Thickness;
                    canvas.Stroke().Color = c;
                    for (int i = runStart; i < a; ++i)
                        canvas.DrawLine(Points[size_t(i - 1)], Points[size_t(i)], opacity_);
                    canvas.EndScene();
                }
                runStart = a;
                runColour = next;
            }
        }
        return;
    }
    if (!canvas.BeginScene())
        return;
    QPainter* painter = canvas.Painter();
    // The opacity is clamped to 0 .. 1 for the painter.
    painter->setOpacity(std::clamp(double(opacity_), 0.0, 1.0));
    painter->setRenderHint(QPainter::Antialiasing, canvas.Antialiased());
    QPen pen(Qt::SolidLine);
    pen.setWidthF(Thickness);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    // Segment a takes the colour of its end point; runs of one colour go to the painter in one
    // call (the same segments, one pen set-up).
    std::vector<QLineF> run;
    run.reserve(size_t(FCount));
    TAlphaColor runColor = GetColors(1);
    auto flush = [&] {
        if (run.empty())
            return;
        pen.setColor(common::ToQColor(runColor));
        painter->setPen(pen);
        painter->drawLines(run.data(), int(run.size()));
        run.clear();
    };
    for (int a = 1; a < FCount; ++a) {
        const TAlphaColor c = GetColors(a);
        if (c != runColor) {
            flush();
            runColor = c;
        }
        run.emplace_back(Points[size_t(a - 1)], Points[size_t(a)]);
    }
    flush();
    canvas.Stroke().Kind = common::BrushKind::Solid;
    canvas.Stroke().Thickness = Thickness;
    canvas.Stroke().Color = runColor;
    canvas.EndScene();
}

// --- TKwAreaSeries ---

void TKwAreaSeries::Paint() {
    if (!Visible || FCount == 0 || chart_ == nullptr)
        return;
    ChartCore& chart = *chart_;
    if (chart.Range.MinX == chart.Range.MaxX || chart.Range.MinY == chart.Range.MaxY)
        return;
    std::vector<QPointF> p(static_cast<size_t>(FCount));
    const TKwValueMapping map(chart);
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = QPointF(map.XValueToBitmap(xValues_[i]), map.YValueToBitmap(yValues_[i]));
    // y0 is the bitmap row of value 0; each quadrilateral spans from the segment to that row, so
    // negative values fill upward to it.
    const double y0 = chart.Map().YValueToBitmap(0);
    common::Canvas& canvas = chart.SerCanvas();
    if (!canvas.BeginScene())
        return;
    canvas.Stroke().Kind = common::BrushKind::Solid;
    canvas.Fill().Kind = common::BrushKind::Solid;
    for (int i = 0; i + 1 < FCount; ++i) {
        // Here the segment takes its start point's colour, unlike the line series, which uses the
        // end point's.
        const TAlphaColor c = GetColors(i);
        canvas.Stroke().Color = c;
        canvas.Fill().Color = c;
        const QPointF& a = p[size_t(i)];
        const QPointF& b = p[size_t(i) + 1];
        canvas.FillPolygon(QPolygonF({a, b, QPointF(b.x(), y0), QPointF(a.x(), y0)}), opacity_);
    }
    canvas.EndScene();
}

} // namespace lumora::chart
