/*
 * Three unrelated free functions with no shared state: one parses each channel name into a
 * detector filter, one draws a ring and an inset square on a canvas, and one asks the program's UI
 * services for a CSV file name.
 */
#include "app/shell/main_window_extras.h"

#include "common/gui/ui_services.h"
#include "spectra/instruments/channel_name.h"

#include <QFileInfo>

namespace lumora::app {

void CreateChList(const QStringList& chList) {
    for (const QString& name : chList) {
        spectra::TQZFilter filter(name);
        if (filter.Laser2 != 0)
            filter.Laser = filter.Laser2;
    }
}

void PaintRingAndSquare(common::Canvas& canvas, const QRectF& r) {
    // When the scene cannot be begun, nothing is drawn and the stroke is left as it was.
    if (!canvas.BeginScene())
        return;
    // The stroke is copied here and put back before EndScene, so the caller's pen settings outlast
    // this drawing.
    const common::StrokeBrush saved = canvas.Stroke();
    canvas.Stroke().Kind = common::BrushKind::Solid;
    canvas.Stroke().Color = 0xFF000000u;
    canvas.Stroke().Thickness = 2.0f;
    canvas.DrawEllipse(r, 1.0);
    canvas.Stroke().Thickness = 1.0f;
    // The inset works on each side: for r from (0,0) to (40,40) the square runs from (6,6) to
    // (34,34), 28 pixels wide.
    canvas.DrawRect(r.adjusted(6, 6, -6, -6), 1.0);
    canvas.Stroke() = saved;
    canvas.EndScene();
}

std::optional<QString> SaveGridFileName(const QString& startPath) {
    return common::Ui().SaveFileName(QStringLiteral("Save"), startPath,
                                     QStringLiteral("Comma Separated (*.csv)"),
                                     QStringLiteral("csv"));
}

} // namespace lumora::app
