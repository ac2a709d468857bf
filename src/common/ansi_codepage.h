#pragma once
// The single-byte "ANSI" text of the stored formats: always Windows-1252, independent of the
// machine's locale, so that files move between machines unchanged.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace lumora::common {

// Converts to Windows-1252; a character without a code in that page becomes '?' (a surrogate
// pair counts as one character).
QByteArray ToAnsi(QStringView text);
// Converts from Windows-1252. The five unassigned codes (81, 8D, 8F, 90, 9D) map to the C1
// control characters of the same value, as the platform's own conversion does.
QString FromAnsi(QByteArrayView bytes);

// Decodes the contents of a text file: a UTF-8 or UTF-16 byte-order mark decides the encoding;
// without one the bytes are UTF-8 when they form valid UTF-8, else Windows-1252.
QString DecodeTextFile(const QByteArray& bytes);

// The bytes of a text file that DecodeTextFile reads back as exactly text: Windows-1252 when
// that holds every character and cannot be taken for UTF-8 or a byte-order mark, else UTF-8
// with a byte-order mark.
QByteArray EncodeTextFile(QStringView text);

// Reads a whole text file and decodes it as DecodeTextFile does. Raises lumora::Error
// ("Cannot open file …" / "Cannot read file …") when the file cannot be read.
QString ReadTextFile(const QString& fileName);

// The lines of a whole text file (SplitLines in csv_fields.h), read as ReadTextFile reads it
// and raising as it does.
QStringList ReadTextLines(const QString& fileName);

} // namespace lumora::common
