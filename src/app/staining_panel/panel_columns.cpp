/*
 * Computes the panel table's fixed texts and derived cell values: the column headings, the cycling
 * Corpuscles picks, rounded number text, the best checked laser of a dye, the split laser list and
 * the tube file names. The functions keep no state and do not call each other except through
 * RoundedNumberText; the panel editor calls them each time it refreshes a computed column.
 */
#include "app/staining_panel/panel_columns.h"

#include "common/ascii_text.h"
#include "common/csv_fields.h"
#include "common/number_text.h"
#include "common/rounding.h"
#include "common/text_helpers.h"
#include "spectra/dyes/dye_spectrum.h"

#include <cmath>

namespace lumora::app {

QStringList PanelHeaders() {
    return {QStringLiteral("Corpuscles"),   QStringLiteral("Target"),
            QStringLiteral("Fluorochrome"), QStringLiteral("Ex WL (nm)"),
            QStringLiteral("Em WL (nm)"),   QStringLiteral("Laser WL  (nm)"),
            QStringLiteral("File Name")};
}

QStringList CorpusclesItems() {
    return {QStringLiteral("Beads"), QStringLiteral("Cells")};
}

QString NextCorpusclesItem(const QString& text) {
    const QStringList items = CorpusclesItems();
    const qsizetype i = items.indexOf(text);
    // An unknown text gives index -1 and so the first pick; a known one wraps, so "Cells" at index
    // 1 gives (1 + 1) % 2 = 0, "Beads".
    return items[i < 0 ? 0 : (i + 1) % items.size()];
}

QString RoundedNumberText(double value, int decimals) {
    // Scales up, rounds half to even and scales back: 0.125 with two decimals is 12.5, rounds to
    // 12, then 0.12.
    const double scale = std::pow(10.0, decimals);
    return common::FloatToStr(common::RoundHalfEven(value * scale) / scale);
}

QString BestLaserText(const spectra::TQZSpectrum& dye, std::span<const double> wavelengths) {
    double bestWL = 0;
    float best = 0;
    // Set by the first wavelength, so an empty span leaves it false and the text empty.
    bool any = false;
    for (const double wl : wavelengths) {
        const float v = dye.ex.Value(float(wl));
        // Only a strictly larger value replaces the best, so the first of equal excitations wins.
        if (!any || v > best) {
            best = v;
            bestWL = wl;
            any = true;
        }
    }
    // A best of zero means no checked laser excites the dye; the negated comparison also rejects a
    // NaN excitation.
    if (!any || !(best > 0))
        return QString();
    // Wavelength 488 with excitation 0.934 gives "488(0.93)".
    return QString::number(common::Round(bestWL)) + u'(' + RoundedNumberText(best, 2) + u')';
}

QStringList SplitLaserList(QStringView text) {
    QStringList fields;
    // Without this the empty text would still yield one empty field.
    if (text.isEmpty())
        return fields;
    for (const QString& field : common::SplitCsvLine(text))
        fields << common::TrimControl(field);
    return fields;
}

QString TubeFileName(int k, int count, const QString& corpuscles, const QString& target,
                     const QString& dye, const QString& emission) {
    // The zero padding follows the digits of count, so 12 tubes give T01 to T12; a count of 0 is
    // treated as 1, one digit.
    const int digits = int(QString::number(std::max(count, 1)).size());
    QString name = u'T' + QStringLiteral("%1").arg(k, digits, 10, QChar(u'0'));
    auto append = [&name](const QString& part) {
        const QString t = common::TrimControl(part);
        // A part that trims to nothing becomes "_NA", so every name has the same number of fields.
        name += t.isEmpty() ? QStringLiteral("_NA") : u'_' + t;
    };
    append(corpuscles);
    append(target);
    append(dye);
    // The emission cell is text, so its numbers are averaged and the mean is rounded to one
    // decimal.
    append(RoundedNumberText(common::MeanOfNumbersInText(emission), 1));
    return common::ValidFileName(name, u"#");
}

} // namespace lumora::app
