/*
 * Writes images as PNG through Qt's image writer, and reads a PNG back out of a stream by walking
 * its chunk headers. Only the PNG's own bytes are taken from the stream.
 */
#include "common/image/png_stream.h"

#include "common/error.h"
#include "common/stream_tools.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>

namespace lumora::common {

void SaveBitmapAsPng(QIODevice& stream, const QImage& bitmap) {
    QImageWriter writer(&stream, "png");
    if (!writer.write(bitmap))
        throw lumora::Error("PNG codec not available.");
}

QByteArray EncodePng(const QImage& image) {
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    SaveBitmapAsPng(png, image);
    return png.data();
}

QByteArray ReadBarePng(QIODevice& stream) {
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    QByteArray png = ReadExactly(stream, 8);
    if (png != signature)
        throw lumora::Error("Bitmap loading failed.");
    for (;;) {
        const QByteArray head = ReadExactly(stream, 8);
        const uint32_t length = qFromBigEndian<uint32_t>(head.constData());
        png += head;
        // The big-endian length counts only the chunk's data, and the CRC adds 4 more bytes.
        // Widening to qint64 keeps a length near 2^32 from wrapping.
        png += ReadExactly(stream, qint64(length) + 4); // data and CRC
        if (head.mid(4, 4) == "IEND")
            return png;
    }
}

} // namespace lumora::common
