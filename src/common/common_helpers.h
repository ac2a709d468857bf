#pragma once
// Small stateless helpers several windows share: folder texts, file names, digit tests, the
// longest common substring of two names, the water Raman line and a 256-entry rainbow table.
// (Number reading, StrToFloatDefault among it, is in number_text.h.)
#include "common/alpha_color.h"
#include "common/number_text.h"

#include <QChar>
#include <QString>
#include <QStringView>
#include <array>

namespace lumora::common {

// Trimmed of characters with codes of 32 or less; "/" is appended when the result is not empty
// and does not end with one already.
QString TrimWithTrailingBackslash(QStringView text);
// The name part of a path without its folder and its last extension ("a/b.c.csv" -> "b.c").
QString FileNameWithoutExt(QStringView fileName);
// True when the text is not empty after trimming and every character (untrimmed) is 0 to 9.
bool IsDigitString(QStringView text);
inline bool IsDigitChar(QChar c) {
    return c >= u'0' && c <= u'9';
}
// Length of the longest run of characters found in both texts; the letters a to z match
// without regard to case, every other character only itself.
int LongestCommonSubstring(QStringView a, QStringView b);
// Wavelength (nm) of the water Raman band, 3400 per cm below the excitation line.
double WaterRamanWavelength(double wavelength);

// Entry 0 transparent black, entry k the rainbow colour of k within 1..255 (0..255 scale).
const std::array<TAlphaColor, 256>& RainbowColors256();

} // namespace lumora::common
