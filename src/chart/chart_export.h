#pragma once
// Pictures of a chart: the clipboard, a caller's bitmap, a file. Free functions over a
// ChartCore; each leaves the chart as it was except where it says otherwise. GUI thread only.
#include <QImage>
#include <QString>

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

} // namespace lumora::chart
