#pragma once
// What a detector channel name of a flow cytometer says about the channel: "FL3 561nm 610/20"
// gives label FL3, laser 561 nm and a band of 20 nm around 610 nm.
#include <QString>
#include <QStringView>

namespace lumora::spectra {

struct TQZFilter {
    QString ChName;   // "FL" and its digits; empty when the name has none
    QString LaserStr; // one wavelength, or two joined by " - "
    float Laser = 0.0f;
    float Laser2 = 0.0f; // 0 with one laser
    float Center = 0.0f;
    QString Width; // digits, "LP" (long pass, up to 900 nm) or "SP" (short pass, from 350 nm)
    float WidthLeft = 0.0f;
    float WidthRight = 0.0f;

    TQZFilter() = default;
    // Parses a channel name; a name of no known form leaves every field empty or 0.
    explicit TQZFilter(QStringView parname);
};

} // namespace lumora::spectra
