#pragma once
// Smooth, realistic excitation and emission curves made from a dye's published peaks and band
// widths, for the sample library and for synthetic benchmark libraries. Shared by the dyelib
// tool, the tests and the benchmarks.
#include "spectra/dyes/dye_library.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace lumora::dyelib {

struct Band {
    double peak = 0;   // nm
    double height = 1; // relative to the main band
    double width = 30; // full width at half maximum, nm
};

struct DyeFacts {
    QString name;
    QStringList synonyms;
    QString kind; // organic, polymer, protein, tandem, dna, viability, fp, qdot
    Band ex;
    Band em;
    std::vector<Band> exExtra;
    std::vector<Band> emExtra;
    // Vibronic shoulder height; < 0: the kind's default. Protein, tandem and polymer excitations
    // take their structure from the listed bands alone.
    double shoulder = -1;
    // Where the extra bands come from.
    QString source;
};

// Reads the source table; raises lumora::Error naming the line of a malformed row.
std::vector<DyeFacts> ReadDyeTable(const QString& fileName);

// The curves on 300..900 nm in 1 nm steps, each with a largest value of 1, trimmed where they
// fall below 0.001 at either end.
std::vector<common::TPointF> ExcitationCurve(const DyeFacts& dye);
std::vector<common::TPointF> EmissionCurve(const DyeFacts& dye);
std::unique_ptr<spectra::TQZSpectrum> MakeDye(const DyeFacts& dye);

// A library of count made-up dyes with random peaks (fixed seed), for benchmarks.
void FillSyntheticLibrary(spectra::TLumoraList& library, int count, unsigned seed = 1);

} // namespace lumora::dyelib
