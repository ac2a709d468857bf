#pragma once
// Reads printed PDF files back with poppler's command-line tools (poppler-utils): the page
// count, the text of each page in reading order and the extent of its words.
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

inline bool HavePdfTools() {
    return !QStandardPaths::findExecutable("pdftotext").isEmpty() &&
           !QStandardPaths::findExecutable("pdfinfo").isEmpty();
}

inline QString RunTool(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(QStandardPaths::findExecutable(tool), args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// 0 when the file is no readable PDF.
inline int PdfPageCount(const QString& pdf) {
    const QRegularExpressionMatch m =
        QRegularExpression("^Pages:\\s+(\\d+)", QRegularExpression::MultilineOption)
            .match(RunTool("pdfinfo", {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The text of one page (1-based), lines in reading order, blank lines dropped and each line's
// runs of blanks made single; ligatures ("ﬁ") come back as their letters.
inline QStringList PdfPageLines(const QString& pdf, int page) {
    const QString text = RunTool("pdftotext", {"-layout", "-f", QString::number(page), "-l",
                                               QString::number(page), pdf, "-"});
    QStringList lines;
    for (const QString& line : text.split(u'\n')) {
        const QString simple = line.normalized(QString::NormalizationForm_KC).simplified();
        if (!simple.isEmpty())
            lines << simple;
    }
    return lines;
}

struct PdfWord {
    QString text;
    double left = 0; // points from the page's left edge
    double right = 0;
};

// The words of a page with their horizontal extent, as pdftotext -bbox reports them.
inline QList<PdfWord> PdfPageWords(const QString& pdf, int page) {
    const QString html = RunTool(
        "pdftotext", {"-bbox", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
    QList<PdfWord> words;
    static const QRegularExpression word(
        "<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>([^<]*)</word>");
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        words.append({m.captured(3), m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return words;
}
