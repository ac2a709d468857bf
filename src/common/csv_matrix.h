#pragma once
// A CSV file as a matrix of texts: one row per line, one text per field; rows may differ in
// length.
#include <QString>
#include <vector>

namespace lumora::common {

using TStringVector = std::vector<QString>;
using TStringMatrix = std::vector<TStringVector>;

// Every line of the file (empty ones too; a last line without a line end counts) split at
// commas. A field that starts with a double quote runs to the next single double quote (two
// stand for one; a missing closing quote takes the rest of the line) and may hold commas;
// characters after a closing quote up to the next comma form a field of their own; any other
// field is taken exactly as written, blanks and quotes included. An empty line gives a row
// without fields. Lines end at CR LF or LF. The file is read as UTF-8 when it is valid UTF-8 or
// has a byte-order mark, else as Windows-1252.
// Raises lumora::Error "Cannot open file "<name>". <reason>" when the file cannot be read.
TStringMatrix ReadCsvMatrix(const QString& fileName);
// The same on text already in memory.
TStringMatrix ParseCsvText(const QString& text);

} // namespace lumora::common
