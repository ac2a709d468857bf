#pragma once
// The staining panel's table: its columns and the texts the panel editor computes for them (the
// best laser of a dye, the tube file names) and the laser list of the panel file's instrument
// line.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <span>

namespace lumora::spectra {
class TQZSpectrum;
}

namespace lumora::app {

enum PanelColumn : int {
    CorpusclesColumn = 0,
    TargetColumn = 1,
    DyeColumn = 2,
    ExColumn = 3,
    EmColumn = 4,
    LaserColumn = 5,
    FileColumn = 6,
    PanelColumnCount = 7,
};

// "Corpuscles", "Target", "Fluorochrome", "Ex WL (nm)", "Em WL (nm)", "Laser WL  (nm)",
// "File Name".
QStringList PanelHeaders();
// The picks of the Corpuscles column, in the order a click steps through them.
QStringList CorpusclesItems();
// The pick after text ("Beads" -> "Cells" -> "Beads"); the first pick for any other text.
QString NextCorpusclesItem(const QString& text);

// value rounded to the given decimals (halves to even) in the user's number format, without
// trailing zeros: 520, 520.5, 0.93.
QString RoundedNumberText(double value, int decimals);

// Of the laser wavelengths, the one where the dye's excitation is largest (the first of equal
// ones) as "488(0.93)"; empty when the dye is not excited at any of them.
QString BestLaserText(const spectra::TQZSpectrum& dye, std::span<const double> wavelengths);

// Splits at commas outside double quotes (a doubled quote inside stands for one), trimming each
// field; "405," gives "405" and an empty field, the empty text no field.
QStringList SplitLaserList(QStringView text);

// The file name of tube k (1-based) of count filled rows: "T" + k with leading zeros to the
// digits of count, then "_" + each of corpuscles, target and dye (trimmed; "NA" when empty) and
// the mean of the numbers in the emission text rounded to one decimal; characters no file name
// may hold become "#".
QString TubeFileName(int k, int count, const QString& corpuscles, const QString& target,
                     const QString& dye, const QString& emission);

} // namespace lumora::app
