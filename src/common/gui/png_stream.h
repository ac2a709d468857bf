#pragma once
// Pictures in the stored formats: a complete PNG file with no length before it (callers that
// need a length write it themselves).
#include <QIODevice>
#include <QImage>

namespace lumora::common {

// Encodes the image as PNG at the stream's position. Raises lumora::Error
// "PNG codec not available." when the encoder fails.
void SaveBitmapAsPng(QIODevice& stream, const QImage& bitmap);

} // namespace lumora::common
