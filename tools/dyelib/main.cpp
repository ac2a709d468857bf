// Builds dye libraries from the source table of published peaks:
//   dyelib <dyes.csv> <LumoraDB.stream>            the sample library
//   dyelib --synthetic <count> <file.stream>        made-up dyes for benchmarks
//   dyelib --plot <dyes.csv> <out.png> <name>...     excitation (dashed) and emission curves
//   dyelib --shares <dyes.csv> <instrument.ini>      each dye's signal share per laser, the
//                                                    share off its main laser and the red tail
#include "dyelib/dye_curves.h"
#include "dyelib/laser_shares.h"

#include "common/colour_tools.h"
#include "common/error.h"
#include "common/file_size_signal.h"
#include "spectra/instruments/device_spectra.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <memory>
#include <string_view>

using namespace lumora;

namespace {

// Builds the whole library from the table so that names resolve to the same curves MakeDye gives.
// It then draws a grid every 50 nm and, for each named dye, its excitation dashed and its emission
// solid in the dye's colour, with one legend line per dye. Unknown names are reported and skipped,
// and the image is still written. Returns 0 when the PNG is saved and 1 otherwise.
int Plot(const QString& table, const QString& out, const QStringList& names) {
    const auto facts = dyelib::ReadDyeTable(table);
    spectra::TLumoraList library;
    for (const auto& f : facts)
        library.Add(dyelib::MakeDye(f));
    const int w = 1200, h = 520, left = 50, right = 20, top = 20, bottom = 40;
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    p.setFont(font);
    // Maps 300..900 nm onto the plot width: 600 nm lands at 50 + 0.5 × 1130 = 615 px.
    auto x = [&](double wl) { return left + (wl - 300.0) / 600.0 * (w - left - right); };
    // Curves peak at 1, so values 0..1 map from y 480 (the axis) up to y 20.
    auto y = [&](double v) { return top + (1.0 - v) * (h - top - bottom); };
    p.setPen(QColor(200, 200, 200));
    // The labels need a black pen, so the grey grid pen is set back after each one.
    for (int wl = 300; wl <= 900; wl += 50) {
        p.drawLine(QPointF(x(wl), y(0)), QPointF(x(wl), y(1)));
        p.setPen(Qt::black);
        p.drawText(QPointF(x(wl) - 12, h - bottom + 16), QString::number(wl));
        p.setPen(QColor(200, 200, 200));
    }
    p.setPen(Qt::black);
    p.drawLine(QPointF(x(300), y(0)), QPointF(x(900), y(0)));
    int legend = 0;
    for (const QString& name : names) {
        const int i = library.IndexOf(name);
        if (i < 0) {
            std::fprintf(stderr, "no dye %s\n", qPrintable(name));
            continue;
        }
        const spectra::TQZSpectrum& dye = library[i];
        QColor colour = QColor::fromRgba(dye.Color());
        // Very light dye colours are darkened so their curves stay visible on the white
        // background.
        if (colour.lightness() > 200)
            colour = colour.darker(140);
        for (int curve = 0; curve < 2; ++curve) {
            const spectra::TQZPointList& points = curve == 0 ? dye.ex : dye.em;
            QPainterPath path;
            for (int k = 0; k < points.Count(); ++k) {
                const QPointF pt(x(points[k].X), y(points[k].Y));
                // The first point starts the path; each later one joins it with a straight
                // segment.
                k == 0 ? path.moveTo(pt) : path.lineTo(pt);
            }
            p.setPen(QPen(colour, 2, curve == 0 ? Qt::DashLine : Qt::SolidLine));
            p.drawPath(path);
        }
        p.setPen(colour);
        // Legend lines stack 16 px apart near the top right, one per dye drawn, so skipped names
        // leave no gap.
        p.drawText(
            QPointF(w - 260, top + 16 + 16 * legend++),
            QStringLiteral("%1  ex %2 / em %3").arg(dye.Dye(), dye.ex.PeakWL(), dye.em.PeakWL()));
    }
    p.end();
    return image.save(out) ? 0 : 1;
}

// One line per dye, then the medians over the library; shares in per cent.
int Shares(const QString& table, const QString& instrument) {
    spectra::TLumoraList library;
    for (const auto& f : dyelib::ReadDyeTable(table))
        library.Add(dyelib::MakeDye(f));
    const spectra::TDeviceInfo device(instrument);
    // With no lasers every dye would have empty shares, so this is reported as an error.
    if (device.Lasers.Count() == 0)
        throw Error(QStringLiteral("%1 has no lasers").arg(instrument));
    std::printf("%-32s", "dye");
    for (const QString& laser : device.Lasers.LaserNamesAsArray())
        std::printf("%7s", qPrintable(laser));
    std::printf("%8s%8s\n", "off", "tail");
    std::vector<double> off, tail;
    for (const auto& s : dyelib::SharesOf(device, library)) {
        // The name is cut to 31 characters so at least one blank separates it from the laser
        // columns.
        std::printf("%-32s", qPrintable(s.dye.left(31)));
        for (double share : s.perLaser)
            std::printf("%7.1f", 100 * share);
        std::printf("%8.1f%8.1f\n", 100 * s.offMain, 100 * s.redTail);
        off.push_back(s.offMain);
        tail.push_back(s.redTail);
    }
    // Dyes without signal enter the medians with 0 off-main and 0 tail.
    std::printf("median off the main laser %.1f%%, median red tail %.1f%% (%zu dyes)\n",
                100 * dyelib::Median(off), 100 * dyelib::Median(tail), off.size());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Run by hand too: a library past the file-size limit fails with the file's name and reason.
    common::IgnoreFileSizeSignal();
    // Only the plot draws: the other modes run without a display.
    const bool plots = argc > 1 && std::string_view(argv[1]) == "--plot";
    // Either object is kept through the run; QCoreApplication::arguments below reads the command
    // line from it.
    const std::unique_ptr<QCoreApplication> app =
        plots ? std::make_unique<QGuiApplication>(argc, argv)
              : std::make_unique<QCoreApplication>(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    try {
        // A count that is not a number reads as 0, and arguments past the output file are ignored.
        if (args.size() >= 3 && args[0] == u"--synthetic") {
            spectra::TLumoraList library;
            dyelib::FillSyntheticLibrary(library, args[1].toInt());
            library.SaveToFile(args[2]);
            return 0;
        }
        if (args.size() == 3 && args[0] == u"--shares")
            return Shares(args[1], args[2]);
        if (args.size() >= 3 && args[0] == u"--plot")
            return Plot(args[1], args[2], args.mid(3));
        // Any two arguments not caught above build the sample library from a table.
        if (args.size() == 2) {
            spectra::TLumoraList library;
            for (const auto& facts : dyelib::ReadDyeTable(args[0]))
                library.Add(dyelib::MakeDye(facts));
            library.SaveToFile(args[1]);
            std::printf("%d dyes written to %s\n", library.Count(), qPrintable(args[1]));
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dyelib: %s\n", e.what());
        return 1;
    }
    // Unrecognised argument shapes end here with exit code 2; errors thrown in any mode exit with
    // 1 after their message.
    std::fprintf(stderr, "usage: dyelib <dyes.csv> <out.stream> | --synthetic <count> <out.stream>"
                         " | --plot <dyes.csv> <out.png> <name>..."
                         " | --shares <dyes.csv> <instrument.ini>\n");
    return 2;
}
