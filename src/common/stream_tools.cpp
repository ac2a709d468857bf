/*
 * Reads and writes a little-endian binary format on a QIODevice and, through ByteWriter and
 * ByteReader, in memory: 32- and 64-bit integers, floats, doubles, bytes, strings as an int32
 * count of UTF-16 units followed by the units, byte strings, double arrays and string lists led by
 * a presence byte. Device writes throw lumora::Error on a short write. The readers differ on short
 * input: some throw, some keep the bytes that arrived, and counts are clipped or checked against
 * BytesLeft. A device read failure travels internally as DeviceFailure and is turned into
 * lumora::Error by each public reader.
 */
#include "common/stream_tools.h"

#include "common/ansi_codepage.h"
#include "common/error.h"

#include <QBuffer>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace lumora::common {

namespace {

const char* const kReadError = kStreamReadError;
const char* const kIntegerReadError = "Stream Read Error (integer)";

// The device reported a failure (the counterpart of a stream raising its own exception).
struct DeviceFailure {};

// Empty writes are skipped; a write that does not take all size bytes in one call, including -1
// for a failure, throws.
void WriteRaw(QIODevice& stream, const void* data, qint64 size) {
    if (size <= 0)
        return;
    if (stream.write(static_cast<const char*>(data), size) != size)
        throw lumora::Error("Stream write error");
}

// Reads up to size bytes; returns how many arrived (0 at the end).
qint64 ReadRaw(QIODevice& stream, void* data, qint64 size) {
    // Loops because a device may deliver fewer bytes than asked. A result of 0 ends the loop,
    // which on a sequential device also happens when nothing is buffered yet, and -1 becomes
    // DeviceFailure.
    auto* out = static_cast<char*>(data);
    qint64 total = 0;
    while (total < size) {
        const qint64 got = stream.read(out + total, size - total);
        if (got < 0)
            throw DeviceFailure{};
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

template <typename T> void WriteLE(QIODevice& stream, T value) {
    unsigned char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    WriteRaw(stream, bytes, sizeof(T));
}

// Starts from zero; the bytes that arrive are the low-order bytes. Returns how many arrived.
template <typename T> qint64 ReadLE(QIODevice& stream, T& value) {
    // The buffer is zeroed first, so a short read keeps only the low-order bytes: 2 of 4 bytes,
    // 0x34 then 0x12, give 0x1234.
    unsigned char bytes[sizeof(T)] = {};
    const qint64 got = ReadRaw(stream, bytes, sizeof(T));
    value = qFromLittleEndian<T>(bytes);
    return got;
}

// Result form of the scalar readers: an error only when nothing at all arrives.
template <typename T> T ReadScalarOrFail(QIODevice& stream) {
    // Only zero bytes counts as a failure; a partial value is returned as it was assembled.
    T value{};
    try {
        if (ReadLE(stream, value) == 0)
            throw lumora::Error(kReadError);
    } catch (const DeviceFailure&) {
        throw lumora::Error(kReadError);
    }
    return value;
}

} // namespace

void WriteInt32(QIODevice& stream, int32_t value) {
    WriteLE(stream, value);
}
void WriteSingle(QIODevice& stream, float value) {
    WriteLE(stream, value);
}
void WriteDouble(QIODevice& stream, double value) {
    WriteLE(stream, value);
}
void WriteByte(QIODevice& stream, uint8_t value) {
    WriteRaw(stream, &value, 1);
}

void WriteUnicodeString(QIODevice& stream, QStringView value) {
    QByteArray bytes;
    ByteWriter(bytes).WriteUnicodeString(value);
    WriteRaw(stream, bytes.constData(), bytes.size());
}

void WriteAnsiString(QIODevice& stream, const QByteArray& value) {
    // The bytes go out as given, after their int32 length, with no text conversion.
    const auto length = static_cast<int32_t>(value.size());
    WriteInt32(stream, length);
    if (length > 0)
        WriteRaw(stream, value.constData(), length);
}

void WriteDoubleArray(QIODevice& stream, const std::vector<double>& value) {
    const auto length = static_cast<int32_t>(value.size());
    WriteInt32(stream, length);
    if (length <= 0)
        return;
    QByteArray bytes(qsizetype(length) * 8, Qt::Uninitialized);
    qToLittleEndian<double>(value.data(), length, bytes.data());
    WriteRaw(stream, bytes.constData(), bytes.size());
}

void WriteStringArray(QIODevice& stream, const QStringList& value) {
    WriteInt32(stream, static_cast<int32_t>(value.size()));
    for (const QString& s : value)
        WriteUnicodeString(stream, s);
}

void WriteStringList(QIODevice& stream, const QStringList* value) {
    QByteArray bytes;
    ByteWriter(bytes).WriteStringList(value);
    WriteRaw(stream, bytes.constData(), bytes.size());
}

int32_t ReadInt32(QIODevice& stream) {
    return ReadScalarOrFail<int32_t>(stream);
}

void ReadInt32(QIODevice& stream, int32_t& value) {
    // The buffer starts as the current value's little-endian bytes, so bytes that do not arrive
    // keep the old ones: 0x11223344 with only 0xAA arriving becomes 0x112233AA, and that is stored
    // before the throw.
    unsigned char bytes[4];
    qToLittleEndian(value, bytes);
    qint64 got = 0;
    try {
        got = ReadRaw(stream, bytes, 4);
    } catch (const DeviceFailure&) {
        throw lumora::Error(kIntegerReadError);
    }
    // What did arrive lands in the variable, as a plain read into it would.
    value = qFromLittleEndian<int32_t>(bytes);
    if (got < 4)
        throw lumora::Error(kIntegerReadError);
}

// Unlike ReadDouble, nothing arriving is not an error: the result is then 0, or the low-order
// bytes of a partial read.
float ReadSingle(QIODevice& stream) {
    float value = 0.0f;
    try {
        ReadLE(stream, value);
    } catch (const DeviceFailure&) {
        throw lumora::Error(kReadError);
    }
    return value;
}

void ReadSingle(QIODevice& stream, float& value) {
    value = ReadSingle(stream);
}

double ReadDouble(QIODevice& stream) {
    return ReadScalarOrFail<double>(stream);
}
void ReadDouble(QIODevice& stream, double& value) {
    value = ReadDouble(stream);
}

uint8_t ReadByte(QIODevice& stream) {
    return ReadScalarOrFail<uint8_t>(stream);
}
void ReadByte(QIODevice& stream, uint8_t& value) {
    value = ReadByte(stream);
}

QString ReadUnicodeString(QIODevice& stream) {
    try {
        int32_t count = 0;
        ReadLE(stream, count);
        // The count, itself read leniently, is clipped to the units the remaining bytes can hold,
        // so a damaged count cannot allocate beyond the input; for a sequential device the
        // remaining bytes are only what is buffered.
        const qint64 maxCount = BytesLeft(stream) / 2;
        if (count > maxCount)
            count = static_cast<int32_t>(maxCount);
        if (count <= 0)
            return QString();
        // Read in place; units that do not arrive are zero.
        QString result(count, Qt::Uninitialized);
        char* data = reinterpret_cast<char*>(result.data());
        const qint64 size = qint64(count) * 2;
        const qint64 got = ReadRaw(stream, data, size);
        if (got < size)
            std::memset(data + got, 0, size_t(size - got));
        // Converts from little-endian in place, in the string's own storage.
        qFromLittleEndian<char16_t>(data, count, result.data());
        return result;
    } catch (const DeviceFailure&) {
        throw lumora::Error(kReadError);
    }
}

void ReadUnicodeString(QIODevice& stream, QString& value) {
    value = ReadUnicodeString(stream);
}

QString ReadAnsiString(QIODevice& stream) {
    // Throws only when no count byte arrives; the count is then clipped to the bytes left, and
    // truncate drops any bytes that did not arrive.
    int32_t count = ReadInt32(stream);
    const qint64 left = BytesLeft(stream);
    if (count > left)
        count = static_cast<int32_t>(left);
    if (count <= 0)
        return QString();
    QByteArray bytes(count, '\0');
    try {
        bytes.truncate(ReadRaw(stream, bytes.data(), count));
    } catch (const DeviceFailure&) {
        throw lumora::Error(kReadError);
    }
    return FromAnsi(bytes);
}

std::vector<double> ReadDoubleArray(QIODevice& stream) {
    // With fewer than 4 bytes left the array reads as empty, and nothing is consumed.
    if (BytesLeft(stream) < 4)
        return {};
    const int32_t count = ReadInt32(stream);
    // A negative count, or one whose doubles exceed the bytes left, throws before anything is
    // allocated.
    CheckCount(stream, count, 8);
    std::vector<double> result(size_t(count), 0.0);
    if (count > 0) {
        try {
            ReadRaw(stream, result.data(), qint64(count) * 8);
        } catch (const DeviceFailure&) {
            throw lumora::Error(kReadError);
        }
        qFromLittleEndian<double>(result.data(), count, result.data());
    }
    return result;
}

void ReadDoubleArray(QIODevice& stream, std::vector<double>& value) {
    int32_t count = 0;
    ReadInt32(stream, count);
    CheckCount(stream, count, 8);
    // resize keeps the elements value already holds, which the partial read below relies on.
    value.resize(size_t(count), 0.0);
    if (count <= 0)
        return;
    // Bytes that do not arrive leave the element bytes as they were.
    qToLittleEndian<double>(value.data(), count, value.data());
    try {
        ReadRaw(stream, value.data(), qint64(count) * 8);
    } catch (const DeviceFailure&) {
        qFromLittleEndian<double>(value.data(), count, value.data());
        throw lumora::Error(kReadError);
    }
    qFromLittleEndian<double>(value.data(), count, value.data());
}

QStringList ReadStringArray(QIODevice& stream) {
    int32_t count = 0;
    ReadInt32(stream, count);
    // Every stored string takes at least its 4-byte count.
    CheckCount(stream, count, 4);
    QStringList result;
    result.reserve(count);
    for (int32_t i = 0; i < count; ++i)
        result.append(ReadUnicodeString(stream));
    return result;
}

void ReadStringList(QIODevice& stream, QStringList& list) {
    list.clear();
    // A 0 presence byte means no list was written; the list is also left empty for a count of 0 or
    // less.
    if (ReadByte(stream) == 0)
        return;
    int32_t count = 0;
    ReadInt32(stream, count);
    if (count <= 0)
        return;
    CheckCount(stream, count, 4);
    list.reserve(count);
    for (int32_t i = 0; i < count; ++i)
        list.append(ReadUnicodeString(stream));
}

qint64 BytesLeft(QIODevice& stream) {
    // A sequential device has no size, so only its buffered bytes count; a negative result becomes
    // 0.
    const qint64 left =
        stream.isSequential() ? stream.bytesAvailable() : stream.size() - stream.pos();
    return left < 0 ? 0 : left;
}

void RequireBytes(QIODevice& stream, qint64 n, const char* message) {
    if (BytesLeft(stream) < n)
        throw lumora::Error(message);
}

void CheckCount(QIODevice& stream, qint64 count, qint64 bytesPerElement) {
    // Computed in qint64, so an int32 count times a small element size cannot overflow; negative
    // counts always fail.
    if (count < 0 || count * bytesPerElement > BytesLeft(stream))
        throw lumora::Error(kReadError);
}

QByteArray ReadExactly(QIODevice& stream, qint64 count) {
    CheckCount(stream, count, 1);
    QByteArray bytes = stream.read(count);
    if (bytes.size() != count)
        throw lumora::Error(kReadError);
    return bytes;
}

namespace {

// A buffer of many megabytes is filled by the read a page at a time, each page a fault of its
// own; in two-megabyte pages (where the system gives them) the same read takes a handful.
void AdviseLargePages(QByteArray& bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Advises only buffers of four large pages or more, and only the whole 2 MiB pages inside
    // them: begin rounds up and the end rounds down, so 8 MiB at 0x1F0000 advises
    // 0x200000..0x800000, which is 6 MiB.
    constexpr uintptr_t kLarge = uintptr_t(2) << 20;
    if (bytes.size() < qsizetype(4 * kLarge))
        return;
    const auto begin = reinterpret_cast<uintptr_t>(bytes.data());
    const uintptr_t first = (begin + kLarge - 1) & ~(kLarge - 1);
    const uintptr_t last = (begin + uintptr_t(bytes.size())) & ~(kLarge - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE); // a hint only
#else
    (void)bytes;
#endif
}

} // namespace

QByteArray ReadAllBytes(QIODevice& stream) {
    // Sequential devices, and those with no known size left, fall back to readAll; otherwise the
    // buffer is allocated once at the expected size.
    const qint64 left = stream.isSequential() ? 0 : stream.size() - stream.pos();
    if (left <= 0)
        return stream.readAll();
    QByteArray bytes(left, Qt::Uninitialized);
    AdviseLargePages(bytes);
    qint64 total = 0;
    while (total < left) {
        const qint64 got = stream.read(bytes.data() + total, left - total);
        if (got <= 0)
            break;
        total += got;
    }
    bytes.truncate(total);
    // A file that grew since its size was taken: the rest as well.
    if (total == left && !stream.atEnd())
        bytes += stream.readAll();
    return bytes;
}

int32_t ReadWholeInt32(QIODevice& stream) {
    // Strict readers: they return exactly 4 or 8 bytes or throw an error, never a partial value.
    return qFromLittleEndian<int32_t>(ReadExactly(stream, 4).constData());
}

int64_t ReadInt64(QIODevice& stream) {
    return qFromLittleEndian<int64_t>(ReadExactly(stream, 8).constData());
}

void WriteInt64(QIODevice& stream, int64_t value) {
    WriteLE(stream, value);
}

int32_t ReadCount(QIODevice& stream, qint64 minBytes) {
    // minBytes is the least each element takes, so a count the rest of the stream cannot hold
    // throws before any element is read.
    const int32_t count = ReadWholeInt32(stream);
    CheckCount(stream, count, minBytes);
    return count;
}

void ReadDoubles(QIODevice& stream, std::vector<double>& values, int32_t count) {
    // A negative count fails in ReadExactly before values is resized.
    const QByteArray bytes = ReadExactly(stream, qint64(count) * 8);
    values.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        values[size_t(i)] = qFromLittleEndian<double>(bytes.constData() + qsizetype(i) * 8);
}

QByteArray PeekRest(QIODevice& stream) {
    // A QBuffer is viewed without copying, and its position is not moved; fromRawData shares the
    // buffer's bytes, so the result stays valid only while that data is unchanged.
    if (auto* buffer = qobject_cast<QBuffer*>(&stream)) {
        const QByteArray& all = buffer->data();
        const qint64 pos = std::clamp<qint64>(buffer->pos(), 0, all.size());
        return QByteArray::fromRawData(all.constData() + pos, all.size() - pos);
    }
    if (stream.isSequential()) {
        // The transaction lets a sequential device give the bytes back for the next read.
        stream.startTransaction();
        QByteArray rest = stream.readAll();
        stream.rollbackTransaction();
        return rest;
    }
    const qint64 pos = stream.pos();
    QByteArray rest = ReadAllBytes(stream);
    stream.seek(pos);
    return rest;
}

char* ByteWriter::Extend(qsizetype size) {
    // Returns a pointer to the new tail of out_; callers fill it at once, since further growth may
    // move the data.
    const qsizetype at = out_.size();
    out_.resize(at + size);
    return out_.data() + at;
}

void ByteWriter::WriteInt32(int32_t value) {
    qToLittleEndian(value, Extend(4));
}

void ByteWriter::WriteByte(uint8_t value) {
    out_.append(char(value));
}

void ByteWriter::WriteUnicodeString(QStringView value) {
    const auto length = static_cast<int32_t>(value.size());
    WriteInt32(length);
    if (length > 0)
        qToLittleEndian<char16_t>(value.utf16(), length, Extend(qsizetype(length) * 2));
}

void ByteWriter::WriteStringList(const QStringList* value) {
    if (value == nullptr) {
        WriteByte(0);
        return;
    }
    WriteByte(1);
    WriteInt32(static_cast<int32_t>(value->size()));
    for (const QString& s : *value)
        WriteUnicodeString(s);
}

qint64 ByteReader::ReadUpTo(void* out, qint64 size) {
    // Copies what is left, up to size, and advances pos_ by exactly that much.
    const qint64 n = std::min(size, BytesLeft());
    if (n > 0)
        std::memcpy(out, bytes_.data() + pos_, size_t(n));
    pos_ += n;
    return n;
}

int32_t ByteReader::ReadInt32() {
    // Like the device scalar readers: an error only when nothing is left, and a partial value
    // keeps its bytes as the low-order bytes.
    if (BytesLeft() <= 0)
        throw lumora::Error(kReadError);
    unsigned char bytes[4] = {};
    ReadUpTo(bytes, 4);
    return qFromLittleEndian<int32_t>(bytes);
}

void ByteReader::ReadInt32(int32_t& value) {
    unsigned char bytes[4];
    // Same pre-fill as the device form: missing bytes keep those of the old value, which is stored
    // before throwing.
    qToLittleEndian(value, bytes);
    const qint64 got = ReadUpTo(bytes, 4);
    value = qFromLittleEndian<int32_t>(bytes);
    if (got < 4)
        throw lumora::Error(kIntegerReadError);
}

uint8_t ByteReader::ReadByte() {
    if (BytesLeft() <= 0)
        throw lumora::Error(kReadError);
    return uint8_t(bytes_[size_t(pos_++)]);
}

QString ByteReader::ReadUnicodeString() {
    unsigned char countBytes[4] = {};
    // A short count is padded with zeros; clipping to the units left means Take below cannot fail
    // for a positive count.
    ReadUpTo(countBytes, 4);
    int32_t count = qFromLittleEndian<int32_t>(countBytes);
    count = int32_t(std::min<qint64>(count, BytesLeft() / 2));
    if (count <= 0)
        return QString();
    QString result(count, Qt::Uninitialized);
    qFromLittleEndian<char16_t>(Take(qint64(count) * 2), count, result.data());
    return result;
}

void ByteReader::ReadStringList(QStringList& list) {
    list.clear();
    if (ReadByte() == 0)
        return;
    int32_t count = 0;
    ReadInt32(count);
    if (count <= 0)
        return;
    CheckCount(count, 4);
    list.reserve(count);
    for (int32_t i = 0; i < count; ++i)
        list.append(ReadUnicodeString());
}

void ByteReader::CheckCount(qint64 count, qint64 bytesPerElement) const {
    if (count < 0 || count * bytesPerElement > BytesLeft())
        throw lumora::Error(kReadError);
}

const char* ByteReader::Take(qint64 count) {
    CheckCount(count, 1);
    const char* at = bytes_.data() + pos_;
    pos_ += count;
    return at;
}

} // namespace lumora::common
