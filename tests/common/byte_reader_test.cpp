// The in-memory readers and writers against their device forms: every reaction to bytes that
// end early, every count check and every position must be the same, since stored files are read
// by either.
#include "common/error.h"
#include "common/stream_tools.h"
#include "gtest_qt.h"
#include "support/byte_builder.h"

#include <QBuffer>
#include <QVariant>
#include <functional>
#include <gtest/gtest.h>
#include <random>

using namespace lumora::common;

namespace {

// What one read gave: its value (as text) or its error, and where the reader stood after it.
struct Outcome {
    // Values are kept as text so that reads with different return types compare the same way. The
    // defaulted == compares value, error and position together.
    QString value;
    QString error;
    qint64 position = 0;
    bool operator==(const Outcome&) const = default;
};

// Pairs the free function that reads a QIODevice with the ByteReader method of the same name, so
// both can be run on the same bytes.
struct Operation {
    const char* name;
    std::function<QString(QIODevice&)> onDevice;
    std::function<QString(ByteReader&)> onBytes;
};

// Putting the count first keeps an empty list apart from a list of one empty string: they give
// "0|" and "1|".
QString Text(const QStringList& list) {
    return QString::number(list.size()) + u'|' + list.join(u'|');
}

const std::vector<Operation>& Operations() {
    // The index of each entry in this list is what ExpectSameReads receives in its sequence.
    static const std::vector<Operation> operations = {
        {"ReadInt32", [](QIODevice& d) { return QString::number(ReadInt32(d)); },
         [](ByteReader& r) { return QString::number(r.ReadInt32()); }},
        {"ReadInt32(value)",
         [](QIODevice& d) {
             // The -7 start value shows whether a failing ReadInt32(v) left v alone or wrote part
             // of a value into it.
             int32_t v = -7;
             try {
                 ReadInt32(d, v);
             } catch (const lumora::Error& e) {
                 return QString::number(v) + u'!' + e.message();
             }
             return QString::number(v);
         },
         [](ByteReader& r) {
             int32_t v = -7;
             try {
                 r.ReadInt32(v);
             } catch (const lumora::Error& e) {
                 return QString::number(v) + u'!' + e.message();
             }
             return QString::number(v);
         }},
        {"ReadByte", [](QIODevice& d) { return QString::number(ReadByte(d)); },
         [](ByteReader& r) { return QString::number(r.ReadByte()); }},
        {"ReadUnicodeString", [](QIODevice& d) { return ReadUnicodeString(d); },
         [](ByteReader& r) { return r.ReadUnicodeString(); }},
        {"ReadStringList",
         [](QIODevice& d) {
             // The list starts as {"old"}, so the result shows whether a read replaces, clears or
             // keeps what was there, on success and on failure.
             QStringList list{"old"};
             ReadStringList(d, list);
             return Text(list);
         },
         [](ByteReader& r) {
             QStringList list{"old"};
             r.ReadStringList(list);
             return Text(list);
         }},
        {"CheckCount(3, 4)",
         [](QIODevice& d) {
             // Only the error and the position can differ here, so the value is always empty.
             CheckCount(d, 3, 4);
             return QString();
         },
         [](ByteReader& r) {
             r.CheckCount(3, 4);
             return QString();
         }},
    };
    return operations;
}

Outcome Run(const std::function<QString()>& read, const std::function<qint64()>& position) {
    Outcome outcome;
    try {
        outcome.value = read();
    } catch (const lumora::Error& e) {
        outcome.error = e.message();
    }
    // The position is taken even after a throw, so the two forms must also agree on where a failed
    // read leaves them.
    outcome.position = position();
    return outcome;
}

// Runs the operations in turn on both forms, stopping at the first error; any difference fails.
void ExpectSameReads(const QByteArray& bytes, const std::vector<size_t>& sequence) {
    // QBuffer needs a non-const QByteArray, so it works on a copy and the reader gets the
    // original.
    QByteArray copy = bytes;
    QBuffer device(&copy);
    device.open(QIODevice::ReadOnly);
    ByteReader reader(bytes);
    for (size_t k : sequence) {
        const Operation& op = Operations()[k];
        const Outcome a = Run([&] { return op.onDevice(device); }, [&] { return device.pos(); });
        const Outcome b =
            Run([&] { return op.onBytes(reader); }, [&] { return reader.Position(); });
        ASSERT_EQ(a, b) << op.name << " on " << bytes.toHex().constData() << ": device "
                        << a.value.toStdString() << "/" << a.error.toStdString() << "@"
                        << a.position << ", bytes " << b.value.toStdString() << "/"
                        << b.error.toStdString() << "@" << b.position;
        // The count of bytes left must agree after every operation, not only the position.
        ASSERT_EQ(BytesLeft(device), reader.BytesLeft());
        if (!a.error.isEmpty())
            return;
    }
}

// Streams that end at every place a field can end, with counts that are negative, zero, too
// large and right.
std::vector<QByteArray> Inputs() {
    // The fields are laid out as: a count, a flag byte, a string, then a flag of 1 with a count of
    // 2 and two strings, then a negative count, the largest int32, a zero flag and a final 3.
    const QByteArray whole = ByteBuilder()
                                 .Int32(5)
                                 .Byte(1)
                                 .String("Alexa")
                                 .Byte(1)
                                 .Int32(2)
                                 .String("FITC")
                                 .String("")
                                 .Int32(-3)
                                 .Int32(0x7FFFFFFF)
                                 .Byte(0)
                                 .Int32(3)
                                 .Bytes();
    std::vector<QByteArray> inputs;
    // Every prefix, from zero bytes to the whole stream, so each field is cut at every byte.
    for (qsizetype n = 0; n <= whole.size(); ++n)
        inputs.push_back(whole.left(n));
    inputs.push_back(ByteBuilder().Int32(-1).Bytes());
    inputs.push_back(ByteBuilder().Byte(1).Int32(-2).Bytes());
    // A flag byte other than 0 or 1, followed by a count far larger than the data that follows.
    inputs.push_back(ByteBuilder().Byte(7).Int32(1000).String("x").Bytes());
    inputs.push_back(
        ByteBuilder().Int32(3).Raw(QByteArray("a\0b\0", 4)).Bytes()); // a string cut short
    // The fixed seed 5 makes the noise the same on every run. Lengths run from 0 to 23, and three
    // bytes in four are 0 to 3, so small counts and flags are common.
    std::mt19937 random(5);
    for (int i = 0; i < 40; ++i) {
        QByteArray noise(int(random() % 24), '\0');
        for (char& c : noise)
            c = char(random() % 4 == 0 ? random() : random() % 4);
        inputs.push_back(noise);
    }
    return inputs;
}

} // namespace

// With six operations this runs 216 sequences over every input.
TEST(ByteReader, ReadsAsTheDeviceReadersDo) {
    const size_t ops = Operations().size();
    for (const QByteArray& bytes : Inputs()) {
        // Every sequence of three operations.
        for (size_t a = 0; a < ops; ++a)
            for (size_t b = 0; b < ops; ++b)
                for (size_t c = 0; c < ops; ++c)
                    ExpectSameReads(bytes, {a, b, c});
    }
}

// Take returns a pointer to the next bytes and moves past them. A request for more than is left,
// or a negative request, throws without moving.
TEST(ByteReader, TakeHandsOutExactlyTheBytesAskedFor) {
    const QByteArray bytes("abcdef");
    ByteReader reader(bytes);
    EXPECT_EQ(QByteArray(reader.Take(2), 2), "ab");
    EXPECT_EQ(reader.Position(), 2);
    EXPECT_THROW(reader.Take(5), lumora::Error);
    EXPECT_THROW(reader.Take(-1), lumora::Error);
    EXPECT_EQ(reader.Position(), 2) << "a refused take reads nothing";
    EXPECT_EQ(QByteArray(reader.Take(4), 4), "cdef");
    EXPECT_EQ(reader.BytesLeft(), 0);
}

// Hex forms are compared so a failure shows the differing bytes. The expected bytes show that a
// null list is written as a single 0 byte, and a list is written as 1, a count and the strings.
// Extend(3) hands out three bytes for the raw "xyz".
TEST(ByteWriter, WritesWhatTheStoredFormatHolds) {
    QByteArray out;
    ByteWriter writer(out);
    writer.WriteInt32(-2);
    writer.WriteByte(0xFE);
    writer.WriteUnicodeString(u"Añ");
    writer.WriteUnicodeString(u"");
    const QStringList names{"PE", ""};
    writer.WriteStringList(&names);
    writer.WriteStringList(nullptr);
    std::memcpy(writer.Extend(3), "xyz", 3);
    const QByteArray expected = ByteBuilder()
                                    .Int32(-2)
                                    .Byte(0xFE)
                                    .String(QStringLiteral("Añ"))
                                    .String("")
                                    .Byte(1)
                                    .Int32(2)
                                    .String("PE")
                                    .String("")
                                    .Byte(0)
                                    .Raw("xyz")
                                    .Bytes();
    EXPECT_EQ(out.toHex(), expected.toHex());
}

// PeekRest copies everything from position 4 without moving the buffer. When moveOn leaves scope,
// the buffer moves forward by what the reader consumed: 4 plus 4 gives position 8.
TEST(ByteReader, PeekRestLeavesTheDeviceWhereItWasAndMoveOnSkipsWhatWasRead) {
    QByteArray bytes = ByteBuilder().Int32(1).Int32(2).Int32(3).Bytes();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(4);
    const QByteArray rest = PeekRest(buffer);
    EXPECT_EQ(rest, bytes.mid(4));
    EXPECT_EQ(buffer.pos(), 4);
    {
        ByteReader reader(rest);
        const MoveOnAfterReading moveOn(buffer, reader);
        EXPECT_EQ(reader.ReadInt32(), 2);
    }
    EXPECT_EQ(buffer.pos(), 8);
    EXPECT_EQ(ReadInt32(buffer), 3);
}

namespace {

// A device that can only be read front to back, as a pipe or a socket.
class SequentialBytes : public QIODevice {
public:
    explicit SequentialBytes(QByteArray bytes) : bytes_(std::move(bytes)) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    // What is left in the array plus whatever QIODevice already holds in its own buffer.
    qint64 bytesAvailable() const override {
        return bytes_.size() - at_ + QIODevice::bytesAvailable();
    }

protected:
    // Copies at most max bytes and moves at_ forward. At the end it returns 0.
    qint64 readData(char* data, qint64 max) override {
        const qint64 n = std::min<qint64>(max, bytes_.size() - at_);
        std::memcpy(data, bytes_.constData() + at_, size_t(n));
        at_ += n;
        return n;
    }
    // Writing is refused with -1, as a read-only device.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray bytes_;
    qint64 at_ = 0;
};

} // namespace

// The device cannot seek back, yet after the peek and the 4-byte read it must go on exactly at the
// string that follows.
TEST(ByteReader, ASequentialDeviceGoesOnAfterWhatWasRead) {
    SequentialBytes device(ByteBuilder().Int32(7).String("rest").Bytes());
    {
        const QByteArray rest = PeekRest(device);
        ByteReader reader(rest);
        const MoveOnAfterReading moveOn(device, reader);
        EXPECT_EQ(reader.ReadInt32(), 7);
    }
    EXPECT_EQ(ReadUnicodeString(device), "rest");
    EXPECT_TRUE(device.atEnd());
}
