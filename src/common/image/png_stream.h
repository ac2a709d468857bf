#pragma once
// Pictures in the stored formats: PNG files, written whole and read back out of a stream that
// holds one without its length (callers that need a length write it themselves). Qt Gui only, no
// widgets: the non-visual libraries use it too.
#include <QByteArray>
#include <QIODevice>
#include <QImage>

namespace lumora::common {

// Encodes the image as PNG at the stream's position. Raises lumora::Error
// "PNG codec not available." when the encoder fails.
void SaveBitmapAsPng(QIODevice& stream, const QImage& bitmap);
// The image as the bytes of a PNG file; same error.
QByteArray EncodePng(const QImage& image);
// A PNG file stored without its length: its chunks are walked to the end (IEND), each checked
// against the bytes left, so the fields after the picture can still be read. Raises
// "Bitmap loading failed." when the bytes are no PNG and "Stream Read Error" when the stream
// ends inside it.
QByteArray ReadBarePng(QIODevice& stream);

} // namespace lumora::common
