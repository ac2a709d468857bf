// Pictures of the chart (clipboard, a caller's bitmap, a file) and contours: value polygons
// turned into select tools and screen polygons.
#include "chart/chart_export.h"

#include "chart/chart_core.h"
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

} // namespace lumora::chart
