#pragma once
// Stateless helpers on texts: synonym lists, compact name keys, name similarity, the date and
// time texts of FCS files, ISO 8601 output, file names made from outside text, CSV quoting,
// name look-ups and the numbers written in a text. Texts are handled per UTF-16 code unit;
// case folding touches only ASCII letters unless said otherwise; trimming removes every
// character with a code of 32 or less.
#include "common/date_time.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <vector>

namespace lumora::common {

// Cuts at every ";" and ",", keeping empty elements, and trims each; "" gives no element.
QStringList SplitTrimmed(QStringView text);
// Upper-cased ASCII letters and digits only: "PE-Cy5.5" -> "PECY55".
QString CompactString(QStringView text);
// The same; the text itself (shared, not copied) when it is compact already.
QString CompactString(const QString& text);
// Sum of the lengths of the distinct maximal common substrings of at least two characters.
int CommonSubstringScore(QStringView a, QStringView b, bool caseSensitive);

// Reads yyyy-mm-ddThh:mm:ss with an optional zone ("Z", "+hh", "+hhmm", "+hh:mm") into local
// time; 0 for anything it cannot read. Never raises.
TDateTime ParseIso8601(QStringView text);
// Mode 0: local time without zone; 1: UTC with "Z"; 2: local time with its UTC offset.
// Milliseconds are dropped. Any other mode writes as mode 0.
QString FormatIso8601(TDateTime value, int mode);

// Replaces the characters no file name may hold, drops trailing blanks and dots, makes reserved
// device names harmless and keeps at most 255 characters.
QString ValidFileName(QStringView name, QStringView replacement);
// Wraps the field in double quotes (doubling those inside) when it holds a comma, a double
// quote or a line break character.
QString CsvQuote(QStringView field);
// For each name, the index of the first list entry equal to it ignoring case. On the first
// name without one, indices is emptied and the result is false.
bool NamesToIndices(const QStringList& list, const QStringList& names, std::vector<int>& indices);
// True when the text ends with one of the non-empty suffixes, ignoring case (all of Unicode).
bool EndsWithAny(QStringView text, const QStringList& suffixes);
// Mean of every unsigned decimal number ("421", "2.5") in the text; 0 when there is none.
double MeanOfNumbersInText(QStringView text);

// Options of the Jaro family: lower-casing in the low byte, trimming in the high byte.
uint16_t StringDistanceOptions(bool lowerCase, bool trim);
QString PrepareCompareText(QStringView text, uint16_t options);
double JaroSimilarity(QStringView a, QStringView b, uint16_t options);
double JaroWinklerSimilarity(QStringView a, QStringView b, uint16_t options, double prefixScale);
double JaroWinklerDistance(QStringView a, QStringView b, uint16_t options, double prefixScale);

} // namespace lumora::common
