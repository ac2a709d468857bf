/*
 * Converts between text and Windows-1252 bytes and chooses the encoding of whole text files.
 * ToAnsi and FromAnsi work one character at a time, with the 32-entry table covering codes
 * 0x80..0x9F. DecodeTextFile decides by byte-order mark first, then by whether the bytes are valid
 * UTF-8, and falls back to Windows-1252. EncodeTextFile picks its output by testing a Windows-1252
 * candidate through DecodeTextFile. ReadTextFile and ReadTextLines add file access and
 * lumora::Error reporting on top.
 */
#include "common/ansi_codepage.h"

#include "common/csv_fields.h"
#include "common/error.h"

#include <QFile>

#include <QStringDecoder>

namespace lumora::common {

namespace {

// Codes 0x80..0x9F of Windows-1252; every other code equals its Unicode value.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Codes below 0x80 and from 0xA0 to 0xFF are shared by both sets and pass through unchanged. Any
// other character is looked up in the table: a match at index i gives byte 0x80 + i, and no match
// gives '?'.
char AnsiCode(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == c)
            return char(0x80 + i);
    return '?';
}

} // namespace

QByteArray ToAnsi(QStringView text) {
    QByteArray result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A surrogate pair has no Windows-1252 code, so the pair becomes one '?' and both halves
        // are consumed. A lone surrogate falls through to AnsiCode, which also gives '?'.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            result.append('?');
            ++i;
            continue;
        }
        result.append(AnsiCode(c.unicode()));
    }
    return result;
}

QString FromAnsi(QByteArrayView bytes) {
    // Each byte gives exactly one UTF-16 unit, so the string is sized to the byte count once and
    // then filled in place.
    QString result(bytes.size(), Qt::Uninitialized);
    QChar* out = result.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = QChar((b >= 0x80 && b < 0xA0) ? kHighControls[b - 0x80] : char16_t(b));
    }
    return result;
}

QString DecodeTextFile(const QByteArray& bytes) {
    const QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(view.sliced(3));
    if (view.startsWith("\xFF\xFE") || view.startsWith("\xFE\xFF")) {
        // The first byte gives the order: FF FE is little-endian and FE FF is big-endian.
        QStringDecoder decoder(view[0] == '\xFF' ? QStringDecoder::Utf16LE
                                                 : QStringDecoder::Utf16BE);
        return decoder.decode(view.sliced(2));
    }
    // The decoder is stateless, so hasError reflects only this buffer. Any invalid sequence sends
    // the whole file to Windows-1252 instead of decoding it with replacement characters.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(view);
    if (!utf8.hasError())
        return text;
    return FromAnsi(view);
}

QByteArray EncodeTextFile(QStringView text) {
    QByteArray ansi = ToAnsi(text);
    // The Windows-1252 bytes are kept only if decoding them gives the text back. This fails when a
    // character became '?', when the bytes happen to form valid UTF-8, or when they begin like a
    // byte-order mark.
    if (DecodeTextFile(ansi) == text)
        return ansi;
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QString ReadTextFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw lumora::Error(
            QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw lumora::Error(
            QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, file.errorString()));
    return DecodeTextFile(bytes);
}

QStringList ReadTextLines(const QString& fileName) {
    return SplitLines(ReadTextFile(fileName));
}

} // namespace lumora::common
