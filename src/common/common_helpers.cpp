/*
 * Provides stateless text, path and number helpers built on the ASCII, number and colour-scale
 * modules. Only the rainbow table keeps state, and it is built once, on its first call.
 */
#include "common/common_helpers.h"

#include "common/ascii_text.h"
#include "common/colour_scale.h"
#include "common/number_text.h"

#include <algorithm>
#include <vector>

namespace lumora::common {

QString TrimWithTrailingBackslash(QStringView text) {
    QString result = TrimControl(text);
    // An empty result stays empty, so a blank folder text never becomes a lone slash.
    if (!result.isEmpty() && !result.endsWith(u'/'))
        result += u'/';
    return result;
}

QString FileNameWithoutExt(QStringView fileName) {
    // Only '/' separates folders. When there is none, lastIndexOf gives -1 and the whole text is
    // kept; a name such as ".csv" becomes empty.
    QStringView name = fileName.mid(fileName.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0)
        name = name.left(dot);
    return name.toString();
}

bool IsDigitString(QStringView text) {
    if (TrimControl(text).isEmpty())
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return IsDigitChar(c); });
}

int LongestCommonSubstring(QStringView a, QStringView b) {
    // Two rows of the dynamic-programming table are enough for the length.
    std::vector<int> previous(size_t(b.size()) + 1, 0), current(size_t(b.size()) + 1, 0);
    int best = 0;
    for (qsizetype i = 1; i <= a.size(); ++i) {
        const QChar ca = AsciiUpper(a[i - 1]);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            int& cell = current[size_t(j)];
            cell = ca == AsciiUpper(b[j - 1]) ? previous[size_t(j - 1)] + 1 : 0;
            best = std::max(best, cell);
        }
        // After the swap, current holds the row before last. Every cell from 1 up is rewritten
        // before it is read, and cell 0 stays 0. For "abcx" and "ABCy" the result is 3.
        std::swap(previous, current);
    }
    return best;
}

double WaterRamanWavelength(double wavelength) {
    // Converts nm to cm, subtracts 3400 from the wavenumber and converts back: 350 nm is 28571 per
    // cm, 25171 after the shift, which is about 397.3 nm.
    return 1 / (1 / (wavelength * 1e-7) - 3400) / 1e-7;
}

const std::array<TAlphaColor, 256>& RainbowColors256() {
    // A function-local static, initialised on the first call only. Entry 0 keeps the zero from {}.
    static const std::array<TAlphaColor, 256> table = [] {
        std::array<TAlphaColor, 256> colors{};
        for (int k = 1; k < 256; ++k)
            colors[size_t(k)] = RainbowColor(k, 0, 255, false);
        return colors;
    }();
    return table;
}

} // namespace lumora::common
