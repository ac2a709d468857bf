/*
 * Parses CSV text line by line: each line, with one trailing CR removed, is split by
 * FromDelimitedText at commas, using double quotes. ReadCsvMatrix only adds reading the file.
 */
#include "common/csv_matrix.h"

#include "common/ansi_codepage.h"
#include "common/delimited_text.h"
#include "common/error.h"

#include <QFile>

namespace lumora::common {

TStringMatrix ParseCsvText(const QString& text) {
    TStringMatrix rows;
    if (text.isEmpty())
        return rows;
    QStringView rest(text);
    while (!rest.isEmpty()) {
        const qsizetype lf = rest.indexOf(u'\n');
        QStringView line = lf < 0 ? rest : rest.left(lf);
        // A text ending in LF leaves rest empty, so no extra row follows the last line.
        rest = lf < 0 ? QStringView() : rest.mid(lf + 1);
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QStringList fields = FromDelimitedText(line, u',', u'"', true);
        rows.emplace_back(fields.begin(), fields.end());
    }
    return rows;
}

TStringMatrix ReadCsvMatrix(const QString& fileName) {
    return ParseCsvText(ReadTextFile(fileName));
}

} // namespace lumora::common
