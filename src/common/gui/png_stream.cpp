/*
 * Encodes a QImage as PNG straight into an open device through QImageWriter, turning a failed
 * write into a lumora::Error.
 */
#include "common/gui/png_stream.h"

#include "common/error.h"

#include <QImageWriter>

namespace lumora::common {

void SaveBitmapAsPng(QIODevice& stream, const QImage& bitmap) {
    QImageWriter writer(&stream, "png");
    if (!writer.write(bitmap))
        throw lumora::Error("PNG codec not available.");
}

} // namespace lumora::common
