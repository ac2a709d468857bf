#pragma once
// Small conveniences around bitmaps and controls: the clipboard, the scroll-bar width, sizing a
// bitmap from real numbers and the selected text of a combo box.
#include <QImage>
#include <QString>

class QComboBox;

namespace lumora::common {

// Width in pixels of a vertical scroll bar in the current style.
int ScrollBarWidth();
// Puts the bitmap on the clipboard; without a clipboard (no GUI application) nothing happens.
void CopyBitmapToClipboard(const QImage& bitmap);
// The bitmap becomes Round(w) by Round(h) pixels, all transparent (like any new bitmap); a size
// below 1 in either direction leaves an empty bitmap.
void SetSizeF(QImage& bitmap, float w, float h);
// Text of the selected item; empty when no item is selected.
QString SelectedText(const QComboBox& comboBox);

} // namespace lumora::common
