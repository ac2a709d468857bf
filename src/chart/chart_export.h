#pragma once
// Pictures of a chart (the clipboard, a caller's bitmap, a file) and contours: value polygons
// turned into select tools and into polygons in control coordinates. Free functions over a
// ChartCore; each leaves the chart as it was except where it says otherwise. GUI thread only.
#include <QImage>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <vector>

#include "common/alpha_color.h"

namespace lumora::chart {

class ChartCore;

// A copy of the chart drawn at its size without the corner icons (Buffer keeps that picture
// until the next draw).
QImage AsBitmap(ChartCore& chart);
// The chart drawn scale times larger (mark size, font and strokes too) onto the clipboard;
// with stretch the on-screen plot area is stretched into the enlarged panel instead of being
// drawn afresh. No clipboard: nothing is copied.
void CopyToClipboard(ChartCore& chart, float scale, bool stretch);
// The picture at the bitmap's own size (a null bitmap is left alone).
void CopyToBitmap(ChartCore& chart, QImage& bmap);
// Draws and saves Buffer as the screen shows it (icons included), whole; the format follows the
// extension. Raises lumora::Error when the format is unknown or the file cannot be written.
void SaveToFile(ChartCore& chart, const QString& fileName);

// A select tool with the value polygon (xv, yv) bound to anObject; nothing when a tool is
// already bound to it. No redraw.
void AddContour(ChartCore& chart, const std::vector<float>& xv, const std::vector<float>& yv,
                void* anObject, common::TAlphaColor color);
// The value polygon in control coordinates; maxr becomes their bounding box (unchanged for an
// empty polygon).
QPolygonF ContourToScreen(const ChartCore& chart, const QPolygonF& p, QRectF& maxr);
// The polygon in control coordinates shrunk to fit maxr's size (never enlarged) and moved to
// start at (0, 0); maxr becomes its (shrunk) bounding box.
QPolygonF ContourToCircumscribedRectangle(const ChartCore& chart, const QPolygonF& p, QRectF& maxr);

} // namespace lumora::chart
