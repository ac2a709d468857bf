#pragma once
// Reading CSV fields back: the counterpart of CsvQuote (text_helpers.h), so that whatever it
// quotes reads back as it was. A double quote opens a quoted part anywhere in a field; inside
// quotes a doubled quote stands for one and a single one closes them; commas and line breaks
// inside quotes belong to the field. Every reader of quoted CSV fields uses these.
#include <QString>
#include <QStringList>
#include <QStringView>

namespace lumora::common {

// Splits one record (one line, or several when a quoted field holds line breaks) into fields.
// Fields are not trimmed; a record always gives at least one field, and a trailing comma a
// last empty one. An unclosed quote runs to the end of the record.
QStringList SplitCsvLine(QStringView record);

// The record of text that starts at from, as written (quotes included, for SplitCsvLine), and
// from moved to where the next one starts. A line break (CR LF, LF or CR) outside quotes ends a
// record and is no part of it; one inside quotes stays in it as it stands. A quote that nothing
// later in the text closes runs to the end of its line only, as in a file written line by line.
QString NextCsvRecord(QStringView text, qsizetype& from);
// The line of text that starts at from, without its line break, and from moved past that.
QString NextTextLine(QStringView text, qsizetype& from);
// Every line of the text, quotes or not: a line ends at CR, LF or CR LF; a break at the very end
// ends the last line and starts no empty one.
QStringList SplitLines(QStringView text);
// Every record of the text; a line break at the very end starts no further record, an empty
// text gives none.
QStringList SplitCsvRecords(QStringView text);

} // namespace lumora::common
