// Pictures of the chart (clipboard, a caller's bitmap, a file) and contours: value polygons
// turned into select tools and screen polygons.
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

void ChartCore::CopyToClipboard(float scale, bool stretch) {
    QImage plot;
    if (stretch)
        plot = ToolBitmap.copy(); // the plot as the screen shows it
    {
        // Everything scaled goes back, also when drawing raises; the font as a whole, so a
        // point size stays a point size.
        struct Restore {
            ChartCore& chart;
            QFont font = chart.bufferCanvas_.Font();
            float thickness = chart.bufferCanvas_.Stroke().Thickness;
            int markSize = chart.Style.MarkSize;
            QSize bufferSize = chart.BufferSizeOverride;
            ~Restore() {
                chart.bufferCanvas_.Font() = font;
                chart.bufferCanvas_.Stroke().Thickness = thickness;
                chart.Style.MarkSize = markSize;
                chart.BufferSizeOverride = bufferSize;
            }
        } restore{*this};
        Style.MarkSize = Rounded(scale * restore.markSize);
        SetFontSize(bufferCanvas_.Font(), std::max(1, Rounded(scale * FontSizeOf(restore.font))));
        bufferCanvas_.Stroke().Thickness = float(Rounded(scale * restore.thickness));
        BufferSizeOverride = QSize(Rounded(width_ * scale), Rounded(height_ * scale));
        Draw();
        if (stretch && !plot.isNull() && !Buffer.isNull()) {
            const QRect panel(PanelCorner(), ToolBitmap.size());
            QPainter painter(&Buffer);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(panel, plot);
        }
        if (QClipboard* clipboard = Clipboard(); clipboard != nullptr && !Buffer.isNull())
            clipboard->setImage(Buffer);
    }
    Draw();
}

void ChartCore::CopyToBitmap(QImage& bmap) {
    if (bmap.isNull())
        return;
    const QSize oldOverride = BufferSizeOverride;
    BufferSizeOverride = bmap.size();
    Draw();
    bmap = Buffer.copy();
    BufferSizeOverride = oldOverride;
    Draw();
}

void ChartCore::SaveToFile(const QString& fileName) {
    Draw();
    const QImage picture = Buffer; // as the screen shows it, icons included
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

void ChartCore::AddContour(const std::vector<float>& xv, const std::vector<float>& yv,
                           void* anObject, TAlphaColor color) {
    if (Tools.IndexOfObject(anObject) >= 0)
        return; // one contour per object
    auto* tool = AddTool<TKwSelectTool>();
    tool->SetColor(color);
    tool->Sticky = false;
    tool->anObject = anObject;
    tool->AddVertices(xv, yv);
}

QPolygonF ChartCore::ContourToScreen(const QPolygonF& p, QRectF& maxr) const {
    QPolygonF result;
    result.reserve(p.size());
    double left = 0, top = 0, right = 0, bottom = 0;
    for (const QPointF& q : p) {
        const QPointF s = ValueToScreen(q);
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

QPolygonF ChartCore::ContourToCircumscribedRectangle(const QPolygonF& p, QRectF& maxr) const {
    const QRectF r0 = maxr;
    QPolygonF result = ContourToScreen(p, maxr);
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
