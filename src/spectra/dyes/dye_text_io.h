#pragma once
// Dye spectra as plain text: the spectra CSV file (wavelength, excitation, emission; one dye per
// file, named after the file) and the single-curve text file ("<dye> em.txt" / "<dye> ex.txt").
// The library's import (AddFile) and export (ExportTo) of such files are here; a single dye's
// export is TQZSpectrum::ExportTo.
#include "common/number_text.h"
#include "common/point_f.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <span>
#include <vector>

namespace lumora::spectra {

class TLumoraList;

// Imports a spectra CSV file or a single-curve text file ("<dye> em.txt", "<dye> ex.txt") into
// list: a dye of that name is updated, else one is added. True when a dye was added or updated;
// a file that cannot be read raises and leaves the list as it was.
bool AddFile(TLumoraList& list, const QString& fname);
// Exports every dye of list whose mask entry is true (every dye for an empty mask) as a spectra
// CSV file into dir.
void ExportTo(const TLumoraList& list, const QString& dir, float minWL, float maxWL, float step,
              float scale, std::span<const bool> mask);
// The peak texts of the last dye of list that holds the name; empty when none does.
void ExEmPeaks(const TLumoraList& list, const QString& dye, QString& exPeak, QString& emPeak);

// Reads a spectra CSV file: a point for every non-zero excitation or emission value of every
// data line, in file order. The dye name is the file's base name cut before its first "_".
// True when at least one data line was found. A file that cannot be read raises.
bool ReadSpectrumCsv(const QString& fileName, std::vector<common::TPointF>& abs,
                     std::vector<common::TPointF>& ems, QString& dyeName);
// A data line: its first three fields are each empty or a number (empty gives 0).
bool ParseCsvLine(QStringView line, double& wl, double& ex, double& em);
// The first three fields of a CSV line (double quotes group, "" inside quotes is a quote),
// trimmed; missing fields are empty.
void FirstThreeCsvFields(QStringView line, QString& f1, QString& f2, QString& f3);
// Numbers of the text files read with either decimal separator (common/number_text.h).
using common::TryParseNumber;
// Scales the values so that the largest becomes target (nothing when it is 0).
void ScaleToMax(std::vector<float>& values, float target);
// A number of the exported CSV file: rounded to 5 significant digits, written with the given
// decimals and "." as separator (scientific notation from 100000 on).
QString FormatCsvNumber(double value, int decimals);

} // namespace lumora::spectra
