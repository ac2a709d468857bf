#pragma once
// A string list as one line of text, the way the classic string list's DelimitedText property
// reads and writes it (settings values such as a list of subset names rely on this exact form).
#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace lumora::common {

// Joins the items with the delimiter. An item that holds the delimiter, the quote character or
// (unless strictDelimiter) a character of code 32 or less is enclosed in quotes with its inner
// quotes doubled. A list of one empty item gives two quotes; an empty list the empty text.
QString ToDelimitedText(const QStringList& items, QChar delimiter = u',', QChar quote = u'"',
                        bool strictDelimiter = false);

// Splits text into items. A quoted item ends at its closing quote (doubled quotes inside stand
// for one); two delimiters in a row give an empty item, as does a final delimiter. Without
// strict delimiting, blanks (code 1 to 32) around items are skipped and also separate items.
// A character of code 0 ends the text.
QStringList FromDelimitedText(QStringView text, QChar delimiter = u',', QChar quote = u'"',
                              bool strictDelimiter = false);

} // namespace lumora::common
