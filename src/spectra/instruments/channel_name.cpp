/*
 * Parses a cytometer channel name by trying three patterns in turn: an FL label with one laser, an
 * FL label with two lasers, then a bare laser, centre and width. The first pattern that matches
 * fills the fields. The width text is then split into lower and upper halves around the centre.
 */
#include "spectra/instruments/channel_name.h"

#include "common/ascii_text.h"
#include "common/number_text.h"

#include <QRegularExpression>
#include <cmath>

namespace lumora::spectra {

namespace {

// The parse result is ignored, so the value starts at 0.
float Number(const QString& digits) {
    double value = 0.0;
    common::TryStrToFloat(digits, value);
    return float(value);
}

const QRegularExpression& Pattern(int form) {
    // Built once and shared by every call; the constructor picks a pattern by its index here, so
    // their order matters.
    static const QRegularExpression forms[] = {
        QRegularExpression(QStringLiteral(R"((FL\d+)\D*(\d+)nm\D*(\d+)/(\d+|LP|SP).*)"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral(R"((FL\d+)\D*(\d+)\D*(\d+)nm\D*(\d+)/(\d+|LP|SP).*)"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral(R"((\d+)nm\D*(\d+)/(\d+|LP|SP))"),
                           QRegularExpression::CaseInsensitiveOption),
    };
    return forms[form];
}

} // namespace

TQZFilter::TQZFilter(QStringView parname) {
    const QString name = parname.toString();
    if (const auto m = Pattern(0).match(name); m.hasMatch()) {
        ChName = m.captured(1);
        LaserStr = m.captured(2);
        Laser = Number(LaserStr);
        Center = Number(m.captured(3));
        Width = m.captured(4);
    } else if (const auto m2 = Pattern(1).match(name); m2.hasMatch()) {
        ChName = m2.captured(1);
        // The label keeps both wavelengths, while Laser and Laser2 hold one each.
        LaserStr = m2.captured(2) + QStringLiteral(" - ") + m2.captured(3);
        Laser = Number(m2.captured(2));
        Laser2 = Number(m2.captured(3));
        Center = Number(m2.captured(4));
        Width = m2.captured(5);
    } else if (const auto m3 = Pattern(2).match(name); m3.hasMatch()) {
        LaserStr = m3.captured(1);
        Laser = Number(LaserStr);
        Center = Number(m3.captured(2));
        Width = m3.captured(3);
    } else {
        return;
    }
    if (Width.isEmpty())
        return;
    if (common::AsciiSameText(Width, u"LP")) {
        // A long pass reaches up to 900 nm: centre 610 gives WidthRight 290, with WidthLeft left
        // at 0.
        WidthRight = std::fabs(900.0f - Center);
    } else if (common::AsciiSameText(Width, u"SP")) {
        // A short pass reaches down to 350 nm: centre 450 gives WidthLeft 100.
        WidthLeft = std::fabs(350.0f - Center);
    } else {
        double w = 0.0;
        // A numeric width is split evenly: "610/20" gives 10 on each side. A width that fails to
        // parse leaves both halves at 0.
        if (common::TryStrToFloat(Width, w)) {
            WidthLeft = float(w / 2);
            WidthRight = float(w / 2);
        }
    }
}

} // namespace lumora::spectra
