/*
 * Imports and exports dye curves as text. CSV files of wavelength, excitation and emission are
 * parsed line by line through ParseCsvLine into a new or an existing dye, and files named "<dye>
 * em" or "<dye> ex" fill one curve. Export resamples each dye onto a wavelength grid and writes
 * one CSV per dye, with numbers formatted by FormatCsvNumber.
 */
#include "spectra/dyes/dye_text_io.h"

#include "common/ansi_codepage.h"
#include "common/ascii_text.h"
#include "common/csv_fields.h"
#include "common/error.h"
#include "common/number_text.h"
#include "common/program_folders.h"
#include "common/text_helpers.h"
#include "common/whole_file_writer.h"
#include "spectra/dyes/dye_library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <charconv>
#include <cmath>

namespace lumora::spectra {

using namespace lumora::common;

void FirstThreeCsvFields(QStringView line, QString& f1, QString& f2, QString& f3) {
    const QStringList fields = common::SplitCsvLine(line);
    f1 = TrimControl(fields.value(0));
    f2 = TrimControl(fields.value(1));
    f3 = TrimControl(fields.value(2));
}

bool ParseCsvLine(QStringView line, double& wl, double& ex, double& em) {
    wl = ex = em = 0.0;
    QString fields[3];
    FirstThreeCsvFields(line, fields[0], fields[1], fields[2]);
    double* targets[3] = {&wl, &ex, &em};
    // Empty fields stay 0, and any other non-numeric field rejects the line, so a header such as
    // "WL,Ex,Em" is skipped.
    for (int i = 0; i < 3; ++i)
        if (!fields[i].isEmpty() && !TryParseNumber(fields[i], *targets[i]))
            return false;
    return true;
}

bool ReadSpectrumCsv(const QString& fileName, std::vector<TPointF>& abs, std::vector<TPointF>& ems,
                     QString& dyeName) {
    abs.clear();
    ems.clear();
    // The dye name is the base name cut at the first "_": "PE-Cy7_spectra.csv" gives "PE-Cy7".
    dyeName = QFileInfo(fileName).completeBaseName();
    const qsizetype cut = dyeName.indexOf(u'_');
    if (cut >= 0)
        dyeName.truncate(cut);
    bool any = false;
    for (const QString& line : ReadTextLines(fileName)) {
        double wl, ex, em;
        if (!ParseCsvLine(line, wl, ex, em))
            continue;
        // A zero value adds no point, so each curve holds only its non-zero samples; the line
        // still counts towards the result.
        if (ex != 0.0)
            abs.push_back(TPointF{float(wl), float(ex)});
        if (em != 0.0)
            ems.push_back(TPointF{float(wl), float(em)});
        any = true;
    }
    return any;
}

void ScaleToMax(std::vector<float>& values, float target) {
    if (values.empty())
        return;
    float m = values.front();
    for (float v : values)
        if (v > m)
            m = v;
    // An all-zero column is left as it is rather than divided by zero. Otherwise, 2 and 4 scaled
    // to 100 become 50 and 100.
    if (m == 0.0f)
        return;
    for (float& v : values)
        v = float(double(v) * double(target) / double(m));
}

QString FormatCsvNumber(double value, int decimals) {
    if (!std::isfinite(value))
        return QLocale::c().toString(value);
    char buffer[64];
    // 123456 becomes "1.2346e+05" and then "1.2346E+005".
    if (std::fabs(value) >= 100000.0) {
        // d.ddddE+ddd, as a five-digit fixed format falls back to for large values.
        auto res =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 4);
        QString text = QString::fromLatin1(buffer, res.ptr - buffer);
        const qsizetype e = text.indexOf(u'e');
        const QString mantissa = text.left(e);
        const int exponent = text.mid(e + 1).toInt();
        return mantissa + (exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+")) +
               QStringLiteral("%1").arg(std::abs(exponent), 3, 10, QLatin1Char('0'));
    }
    // Five significant digits first, then the fixed decimals.
    auto res =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 4);
    // The value goes through five significant digits first: 532.123456 with 3 decimals gives
    // "5.3212e+02", then 532.12, then "532.120".
    double rounded = 0.0;
    std::from_chars(buffer, res.ptr, rounded);
    res =
        std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, decimals);
    QString text = QString::fromLatin1(buffer, res.ptr - buffer);
    // Drops the sign when only zeros and the point follow it: "-0.000" has 4 zeros and 1 point,
    // and 5 = 6 - 1, so it becomes "0.000".
    if (text.startsWith(u'-') && text.mid(1).count(u'0') + text.count(u'.') == text.size() - 1)
        text.remove(0, 1); // no "-0.000"
    return text;
}

void TQZSpectrum::ExportTo(const QString& dir, float minWL, float maxWL, float step, float scale,
                           const QString& unnamed) const {
    std::vector<float> grid, exValues, emValues;
    // A step of 0 or below gives no grid and a file holding only the header; from 400 to 402 in
    // steps of 1 the grid is 400, 401, 402.
    if (step > 0.0f) {
        for (float w = minWL; w <= maxWL; w = float(w + step)) {
            grid.push_back(w);
            exValues.push_back(ex.Value(w));
            emValues.push_back(em.Value(w));
            // Stops when the step is too small to change a float this large, since the loop would
            // otherwise never reach maxWL.
            if (float(w + step) == w)
                break;
        }
    }
    // Each column is scaled on its own, so both peak at scale whatever their relative heights.
    ScaleToMax(exValues, scale);
    ScaleToMax(emValues, scale);
    QByteArray bytes = "WL,Ex,Em\r\n";
    for (size_t i = 0; i < grid.size(); ++i) {
        const QString line = FormatCsvNumber(grid[i], 1) + u',' + FormatCsvNumber(exValues[i], 3) +
                             u',' + FormatCsvNumber(emValues[i], 3);
        bytes += line.toLatin1();
        bytes += "\r\n";
    }
    // The dye name may hold "/" (PE/Cy7): the file must stay inside dir. Not "_" in its place:
    // the import cuts the dye name at the first "_", and "LIVE/DEAD Fixable Aqua" and "... Blue"
    // would come back as one dye "LIVE". A name that leaves nothing would make the hidden file
    // ".csv", shared by every such dye.
    QString baseName = ValidFileName(ReplaceInvalidFileNameChars(Dye(), u'-'), u"-");
    if (baseName.isEmpty())
        baseName = ValidFileName(ReplaceInvalidFileNameChars(unnamed, u'-'), u"-");
    const QString fileName = baseName + QStringLiteral(".csv");
    const QString path = QDir(dir).filePath(fileName);
    common::WriteWholeFile(path, bytes);
}

void ExportTo(const TLumoraList& list, const QString& dir, float minWL, float maxWL, float step,
              float scale, std::span<const bool> mask) {
    // An empty mask exports every dye; otherwise only the dyes whose mask entry exists and is
    // true. The 1-based "Unnamed N" keeps nameless dyes in separate files.
    for (size_t i = 0; i < size_t(list.Count()); ++i)
        if (mask.empty() || (i < mask.size() && mask[i]))
            list.Items(int(i))->ExportTo(dir, minWL, maxWL, step, scale,
                                         QStringLiteral("Unnamed %1").arg(i + 1));
}

void ExEmPeaks(const TLumoraList& list, const QString& dye, QString& exPeak, QString& emPeak) {
    exPeak.clear();
    emPeak.clear();
    // The loop does not stop at a match, so the last dye that Contains the name gives the peaks;
    // when none matches, both stay empty.
    for (const TQZSpectrum* spectrum : list) {
        if (spectrum->Contains(dye)) {
            exPeak = spectrum->ex.PeakWL();
            emPeak = spectrum->em.PeakWL();
        }
    }
}

namespace {

// The points of a single-curve text file: wavelength first, intensity last on each line.
std::vector<TPointF> ReadCurveLines(const QString& fileName) {
    static const QRegularExpression separators(QStringLiteral("[\t,]"));
    std::vector<TPointF> points;
    for (const QString& line : ReadTextLines(fileName)) {
        // Only tabs and commas separate parts: "500 0.3" is one part and is skipped, and the
        // middle parts of longer lines are ignored.
        const QStringList parts = TrimControl(line).split(separators, Qt::SkipEmptyParts);
        if (parts.size() < 2)
            continue;
        double wl = 0.0, intensity = 0.0;
        if (!TryStrToFloat(parts.front(), wl) || !TryStrToFloat(parts.back(), intensity))
            continue;
        points.push_back(TPointF{float(wl), intensity < 0.0 ? 0.0f : float(intensity)});
    }
    return points;
}

} // namespace

bool AddFile(TLumoraList& list, const QString& fname) {
    const QFileInfo info(fname);
    TQZSpectrum* dye = nullptr;
    if (AsciiSameText(info.suffix(), u"csv")) {
        std::vector<TPointF> abs, ems;
        QString dyeName;
        // The CSV path needs at least one parsed line and at least one emission point; an existing
        // dye found by IndexOf gets both curves replaced and keeps its names.
        if (ReadSpectrumCsv(fname, abs, ems, dyeName) && !ems.empty()) {
            const int i = list.IndexOf(dyeName);
            if (i == -1) {
                dye = list.Items(list.Add(std::make_unique<TQZSpectrum>(abs, ems, dyeName)));
            } else {
                dye = list.Items(i);
                dye->AssignSpectrum(abs, ems);
            }
        }
    }
    // Reached for any non-CSV file and for a CSV that gave no emission; the name must hold " em"
    // or " ex", so "Alexa 488 ex" fills the excitation of "Alexa 488".
    if (dye == nullptr) {
        static const QRegularExpression pattern(QStringLiteral("(.*) (em|ex)"));
        const QRegularExpressionMatch m = pattern.match(info.completeBaseName());
        if (!m.hasMatch())
            return false;
        // The file is read before any dye is touched: a file that cannot be read or gives no
        // point leaves the library as it was.
        const std::vector<TPointF> points = ReadCurveLines(fname);
        if (points.empty())
            return false;
        const QString name = m.captured(1);
        const int i = list.IndexOf(name);
        if (i == -1) {
            auto created = std::make_unique<TQZSpectrum>();
            created->SetDye(name);
            dye = list.Items(list.Add(std::move(created)));
        } else {
            dye = list.Items(i);
        }
        TQZPointList& target = AsciiSameText(m.captured(2), u"em") ? dye->em : dye->ex;
        target.Reset();
        for (const TPointF& p : points)
            target.Add(p);
        // The curve is sorted before RemoveVerticalTail, and then BadWL is recomputed from both
        // curves, because the other curve may come from an earlier file.
        target.SortWL();
        target.RemoveVerticalTail();
        dye->BadWL = !(dye->em.IsWLCorrect() && dye->ex.IsWLCorrect());
    }
    dye->Normalize();
    return true;
}

} // namespace lumora::spectra
