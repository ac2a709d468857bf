// Pictures of the chart (clipboard, a caller's bitmap, a file) and contours: value polygons
// turned into select tools and screen polygons.
#include "chart/chart_export.h"

#include "chart/chart_core.h"
#include "chart/chart_select_tool.h"
#include "chart/chart_text.h"
#include "common/error.h"
#include "common/whole_file_writer.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace lumora::chart {

namespace {

int Rounded(double v) {
    return int(std::nearbyint(v));
}

// The platform's clipboard, null without a GUI application (nothing is copied then).
QClipboard* Clipboard() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
               ? QGuiApplication::clipboard()
               : nullptr;
}

} // namespace

QImage AsBitmap(ChartCore& chart) {
    // Back to the icons even when drawing raises.
    struct CameraOff {
        bool& flag;
        ~CameraOff() { flag = false; }
    } restore{chart.Style.ForCamera};
    chart.Style.ForCamera = true;
    chart.Draw();
    return chart.Buffer.copy();
}

void CopyToClipboard(ChartCore& chart, float scale, bool stretch) {
    QImage plot;
    if (stretch)
        plot = chart.ToolBitmap.copy(); // the plot as the screen shows it
    {
        // Everything scaled goes back, also when drawing raises; the font as a whole, so a
        // point size stays a point size.
        struct Restore {
            ChartCore& chart;
            QFont font = chart.BufferCanvas().Font();
            float thickness = chart.BufferCanvas().Stroke().Thickness;
            int markSize = chart.Style.MarkSize;
            QSize bufferSize = chart.BufferSizeOverride;
            ~Restore() {
                chart.BufferCanvas().Font() = font;
                chart.BufferCanvas().Stroke().Thickness = thickness;
                chart.Style.MarkSize = markSize;
                chart.BufferSizeOverride = bufferSize;
            }
        } restore{chart};
        chart.Style.MarkSize = Rounded(scale * restore.markSize);
        SetFontSize(chart.BufferCanvas().Font(),
                    std::max(1, Rounded(scale * FontSizeOf(restore.font))));
        chart.BufferCanvas().Stroke().Thickness = float(Rounded(scale * restore.thickness));
        chart.BufferSizeOverride =
            QSize(Rounded(chart.Width() * scale), Rounded(chart.Height() * scale));
        chart.Draw();
        if (stretch && !plot.isNull() && !chart.Buffer.isNull()) {
            const QRect panel(chart.PanelCorner(), chart.ToolBitmap.size());
            QPainter painter(&chart.Buffer);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(panel, plot);
        }
        if (QClipboard* clipboard = Clipboard(); clipboard != nullptr && !chart.Buffer.isNull())
            clipboard->setImage(chart.Buffer);
    }
    chart.Draw();
}

void CopyToBitmap(ChartCore& chart, QImage& bmap) {
    if (bmap.isNull())
        return;
    const QSize oldOverride = chart.BufferSizeOverride;
    chart.BufferSizeOverride = bmap.size();
    chart.Draw();
    bmap = chart.Buffer.copy();
    chart.BufferSizeOverride = oldOverride;
    chart.Draw();
}

void SaveToFile(ChartCore& chart, const QString& fileName) {
    chart.Draw();
    const QImage picture = chart.Buffer; // as the screen shows it, icons included
    const QByteArray format = QFileInfo(fileName).suffix().toLower().toLatin1();
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format))
        throw Error(QStringLiteral("No picture format for the file name %1.").arg(fileName));
    // Made in memory and written whole, so a failure leaves any earlier picture as it was.
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    QImageWriter writer(&bytes, format);
    if (!writer.write(picture))
        throw Error(QStringLiteral("Cannot write %1: %2").arg(fileName, writer.errorString()));
    common::WriteWholeFile(fileName, bytes.data());
}

void AddContour(ChartCore& chart, const std::vector<float>& xv, const std::vector<float>& yv,
                void* anObject, TAlphaColor color) {
    if (chart.Tools.IndexOfObject(anObject) >= 0)
        return; // one contour per object
    auto* tool = chart.AddTool<TKwSelectTool>();
    tool->SetColor(color);
    tool->Sticky = false;
    tool->anObject = anObject;
    tool->AddVertices(xv, yv);
}

QPolygonF ContourToScreen(const ChartCore& chart, const QPolygonF& p, QRectF& maxr) {
    const TKwValueMapping map = chart.Map();
    QPolygonF result;
    result.reserve(p.size());
    double left = 0, top = 0, right = 0, bottom = 0;
    for (const QPointF& q : p) {
        const QPointF s = map.ValueToScreen(q);
        if (result.isEmpty()) {
            left = right = s.x();
            top = bottom = s.y();
        } else {
            left = std::min(left, s.x());
            right = std::max(right, s.x());
            top = std::min(top, s.y());
            bottom = std::max(bottom, s.y());
        }
        result.append(s);
    }
    if (!result.isEmpty())
        maxr = QRectF(QPointF(left, top), QPointF(right, bottom));
    return result;
}

QPolygonF ContourToCircumscribedRectangle(const ChartCore& chart, const QPolygonF& p,
                                          QRectF& maxr) {
    const QRectF r0 = maxr;
    QPolygonF result = ContourToScreen(chart, p, maxr);
    if (r0.width() > 0 && r0.height() > 0) {
        const double k = std::max(maxr.width() / r0.width(), maxr.height() / r0.height());
        if (k > 1) {
            maxr = QRectF(maxr.topLeft() / k, maxr.bottomRight() / k);
            for (QPointF& q : result)
                q /= k;
        }
    }
    for (QPointF& q : result)
        q -= maxr.topLeft();
    return result;
}

} // namespace lumora::chart
