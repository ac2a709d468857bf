#pragma once
// Shared pieces of the fuzz targets: the input as a read-only stream or as a file, and the one
// exception that counts as a clean rejection of bad input. Anything else that escapes (another
// exception, a sanitizer report, a crash, a hang) is a finding.
#include "common/error.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace lumora::fuzz {

// The input bytes, not copied; valid while the call lasts.
inline QByteArray Bytes(const uint8_t* data, size_t size) {
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A read-only stream over the bytes, positioned at the start.
class InputStream {
public:
    InputStream(const uint8_t* data, size_t size) : bytes_(Bytes(data, size)), buffer_(&bytes_) {
        buffer_.open(QIODevice::ReadOnly);
    }
    QBuffer& operator*() { return buffer_; }

private:
    QByteArray bytes_;
    QBuffer buffer_;
};

// A folder of its own for the whole run.
inline const QTemporaryDir& WorkDir() {
    static const QTemporaryDir dir;
    if (!dir.isValid())
        std::abort();
    return dir;
}

// Writes the bytes to a file of that name in the work folder; its path.
inline QString InputFile(const QString& name, const uint8_t* data, size_t size) {
    const QString path = WorkDir().filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        std::abort();
    return path;
}

// Runs the reader; the project's own error is the expected answer to damaged input.
template <typename F> void Rejecting(F&& read) {
    try {
        read();
    } catch (const lumora::Error&) {
    }
}

} // namespace lumora::fuzz
