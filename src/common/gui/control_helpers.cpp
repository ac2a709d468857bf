/*
 * Thin wrappers over Qt for the style's scroll-bar metric, the clipboard, sizing a bitmap from
 * float sizes and a combo box's current text. Each wrapper gives zero, empty or no effect when the
 * Qt object it needs is missing.
 */
#include "common/gui/control_helpers.h"

#include "common/paint/canvas.h"
#include "common/rounding.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QStyle>

namespace lumora::common {

int ScrollBarWidth() {
    if (QStyle* style = QApplication::style())
        return style->pixelMetric(QStyle::PM_ScrollBarExtent);
    return 0;
}

void CopyBitmapToClipboard(const QImage& bitmap) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setImage(bitmap);
}

void SetSizeF(QImage& bitmap, float w, float h) {
    bitmap = CreateBitmap(Round(w), Round(h));
}

QString SelectedText(const QComboBox& comboBox) {
    const int index = comboBox.currentIndex();
    // currentIndex is -1 when nothing is selected.
    if (index < 0 || index >= comboBox.count())
        return QString();
    return comboBox.itemText(index);
}

} // namespace lumora::common
