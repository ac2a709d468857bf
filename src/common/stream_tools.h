#pragma once
// The binary primitives every stored file of the system is built from: little-endian Int32,
// Single, Double and Byte; Unicode strings as an Int32 count of UTF-16 code units followed by
// UTF-16LE; ANSI strings as an Int32 byte count followed by the bytes; arrays of doubles and of
// strings as an Int32 count followed by the elements; string lists as a presence byte, a count
// and the strings.
//
// The readers react differently to a stream that ends early, and the file formats depend on
// exactly these differences; each function says what it does. Errors are lumora::Error with
// "Stream Read Error" or "Stream Read Error (integer)". Counts of arrays and lists are checked
// against the bytes left before anything is allocated, so a damaged file cannot exhaust memory.
//
// The read checks at the end of this header are the one layer every reader of stored bytes uses
// for its own records: bytes left, counts checked before allocating, exact reads, 64-bit values.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <span>
#include <vector>

namespace lumora::common {

// Writers raise lumora::Error "Stream write error" when the device refuses the bytes.
void WriteInt32(QIODevice& stream, int32_t value);
void WriteSingle(QIODevice& stream, float value);
void WriteDouble(QIODevice& stream, double value);
void WriteByte(QIODevice& stream, uint8_t value);
void WriteUnicodeString(QIODevice& stream, QStringView value);
// The bytes are written as given: convert text with ToAnsi first.
void WriteAnsiString(QIODevice& stream, const QByteArray& value);
void WriteDoubleArray(QIODevice& stream, const std::vector<double>& value);
void WriteStringArray(QIODevice& stream, const QStringList& value);
// nullptr writes the byte 0 (no list); a list writes 1, the count and the lines.
void WriteStringList(QIODevice& stream, const QStringList* value);

// Raises "Stream Read Error" only when nothing at all arrives; a partial value fills the
// low-order bytes (the bytes 01 02 alone give 513).
int32_t ReadInt32(QIODevice& stream);
// Raises "Stream Read Error (integer)" unless all 4 bytes arrive.
void ReadInt32(QIODevice& stream, int32_t& value);
// Never raises for a short stream: what is missing stays zero (an empty stream gives 0.0).
float ReadSingle(QIODevice& stream);
void ReadSingle(QIODevice& stream, float& value);
// Like the result form of ReadInt32.
double ReadDouble(QIODevice& stream);
void ReadDouble(QIODevice& stream, double& value);
// Raises "Stream Read Error" when the stream is at its end.
uint8_t ReadByte(QIODevice& stream);
void ReadByte(QIODevice& stream, uint8_t& value);

// A missing count gives the empty string; a count larger than the bytes left allow is lowered
// to what is there; a count of 0 or less gives the empty string.
QString ReadUnicodeString(QIODevice& stream);
void ReadUnicodeString(QIODevice& stream, QString& value);
// Raises "Stream Read Error" when the count is missing; a count beyond the bytes left is
// lowered; 0 or less gives the empty string. The bytes are Windows-1252.
QString ReadAnsiString(QIODevice& stream);

// Fewer than 4 bytes left: the empty array, nothing read. Otherwise raises "Stream Read Error"
// for a negative count or one whose elements do not fit in the bytes left.
std::vector<double> ReadDoubleArray(QIODevice& stream);
// The count is read by the variable form of ReadInt32; the array keeps its earlier elements up
// to the new size. A negative count or one that does not fit raises "Stream Read Error".
void ReadDoubleArray(QIODevice& stream, std::vector<double>& value);
// Raises "Stream Read Error" for a negative count or more strings than the bytes left can hold.
QStringList ReadStringArray(QIODevice& stream);
// Clears the list, then reads the presence byte ("Stream Read Error" at the end of the stream);
// 0 leaves the list empty, anything else is followed by the count and the lines. A count of 0
// or less adds nothing; more lines than the bytes left can hold raises "Stream Read Error".
void ReadStringList(QIODevice& stream, QStringList& list);

// --- Read checks ---

// The error of a stored file that ends early or holds an impossible count.
inline constexpr const char* kStreamReadError = "Stream Read Error";

// The bytes between the position and the end (for a sequential device: what has arrived);
// never negative.
qint64 BytesLeft(QIODevice& stream);
// Raises lumora::Error(message) when fewer than n bytes are left.
void RequireBytes(QIODevice& stream, qint64 n, const char* message = kStreamReadError);
// Call before allocating count elements that each take at least bytesPerElement bytes of the
// stream: raises "Stream Read Error" for a negative count or one the bytes left cannot hold.
void CheckCount(QIODevice& stream, qint64 count, qint64 bytesPerElement);
// Exactly count bytes, checked against the bytes left first; "Stream Read Error" otherwise
// (also for a negative count).
QByteArray ReadExactly(QIODevice& stream, qint64 count);
// The bytes from the position to the end in one buffer of their size (what arrives for a
// sequential device or one of unknown size); check the device's error afterwards.
QByteArray ReadAllBytes(QIODevice& stream);
// Little-endian integers that must arrive whole: "Stream Read Error" otherwise.
int32_t ReadWholeInt32(QIODevice& stream);
int64_t ReadInt64(QIODevice& stream);
void WriteInt64(QIODevice& stream, int64_t value);
// A whole Int32 count of elements that each take at least minBytes, checked by CheckCount.
int32_t ReadCount(QIODevice& stream, qint64 minBytes);
// count little-endian Doubles that must arrive whole ("Stream Read Error" otherwise); the
// vector is resized to count only once they have.
void ReadDoubles(QIODevice& stream, std::vector<double>& values, int32_t count);

// The readers above for bytes already in memory (a whole file read at once): no device call per
// field. Each reacts to bytes that end early exactly as its device form does, and CheckCount
// and BytesLeft are the same read checks.
class ByteReader {
public:
    explicit ByteReader(std::span<const char> bytes) : bytes_(bytes) {}
    explicit ByteReader(const QByteArray& bytes)
        : bytes_(bytes.constData(), size_t(bytes.size())) {}

    qint64 Position() const { return pos_; }
    qint64 BytesLeft() const { return qint64(bytes_.size()) - pos_; }

    int32_t ReadInt32();
    void ReadInt32(int32_t& value);
    uint8_t ReadByte();
    QString ReadUnicodeString();
    void ReadStringList(QStringList& list);
    void CheckCount(qint64 count, qint64 bytesPerElement) const;
    // Exactly count bytes, checked as CheckCount checks; valid as long as the bytes are.
    const char* Take(qint64 count);

private:
    // Up to size bytes into out; how many there were.
    qint64 ReadUpTo(void* out, qint64 size);

    std::span<const char> bytes_;
    qint64 pos_ = 0;
};

// The bytes from the device's position to its end: in place for a buffer (valid while it is
// unchanged), read whole otherwise; the device's position stays where it was.
QByteArray PeekRest(QIODevice& stream);

// The writers above into bytes in memory, for a file built whole before it is written: no
// device call per field. The device writers of strings and lists write what these make.
class ByteWriter {
public:
    explicit ByteWriter(QByteArray& out) : out_(out) {}

    void WriteInt32(int32_t value);
    void WriteByte(uint8_t value);
    void WriteUnicodeString(QStringView value);
    void WriteStringList(const QStringList* value);
    // Room for size more bytes at the end, for the caller to fill; where it starts.
    char* Extend(qsizetype size);

private:
    QByteArray& out_;
};

// Moves the device on by the bytes the reader took from its PeekRest when it goes (also after
// an error), as reading them from the device would have.
class MoveOnAfterReading {
public:
    MoveOnAfterReading(QIODevice& stream, const ByteReader& reader)
        : stream_(stream), reader_(reader) {}
    ~MoveOnAfterReading() { stream_.skip(reader_.Position()); }
    MoveOnAfterReading(const MoveOnAfterReading&) = delete;
    MoveOnAfterReading& operator=(const MoveOnAfterReading&) = delete;

private:
    QIODevice& stream_;
    const ByteReader& reader_;
};

} // namespace lumora::common
