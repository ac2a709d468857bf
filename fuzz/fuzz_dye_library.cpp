// A dye library file, read as the program reads every library file, then the library used the
// way the main window uses it: sorted by every column, the range and peak texts of its table, the
// summed spectra and the signals of every dye on an instrument.
#include "common/rounding.h"
#include "common/stream_tools.h"
#include "fuzz_support.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/instruments/device_spectra.h"
#include "support/plain_dye_reader.h"

#include <cstdio>

using namespace lumora;

namespace {

const spectra::TDeviceInfo& Instrument() {
    static const char text[] = "[Header]\nDeviceName=Fuzz\nLongPass=850\nShortPass=380\n"
                               "[405]\n450=50\n525=50\n[488]\n530=30\n600=LP\n[640]\n670=30\n";
    static const spectra::TDeviceInfo device(
        fuzz::InputFile("instrument.ini", reinterpret_cast<const uint8_t*>(text), sizeof text - 1));
    return device;
}

void UseLikeTheWindow(spectra::TLumoraList& list) {
    list.SortByDye(true);
    list.SetExValue(488);
    for (const bool ascending : {true, false}) {
        list.SortByDye(ascending);
        list.SortByExWl(488, ascending);
        list.SortByExPeakWl(ascending);
        list.SortByEmPeakWl(ascending);
        list.SortByExMinWl(ascending);
        list.SortByEmMinWl(ascending);
    }
    for (spectra::TQZSpectrum* dye : list) {
        fuzz::Rejecting([&] {
            common::Round(dye->ex.MinWL());
            common::Round(dye->em.MaxWL());
        });
        dye->ex.PeakWL();
        dye->em.PeakWL();
        dye->Color();
    }
    // The summed spectra hold one value per nm of the library's whole range: a range of
    // millions of nm (a damaged wavelength) costs time and memory in proportion, by design. Left
    // out here, so that the run explores the rest instead of stopping at that time-out.
    constexpr float kPlausible = 100000;
    if (list.MinWL() >= -kPlausible && list.MaxWL() <= kPlausible) {
        list.TotalSpectrumEx();
        list.TotalSpectrumEm();
    }
    const std::vector<spectra::TQZSpectrum*> dyes(list.begin(), list.end());
    QStringList names;
    Instrument().SpectrumMatrix(dyes, names, true);
    for (const spectra::TQZSpectrum* dye : dyes)
        Instrument().Lasers.ValueList(*dye);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString file = fuzz::InputFile(QStringLiteral("LumoraDB.stream"), data, size);
    spectra::TLumoraList list;
    QString error;
    try {
        list.LoadFromFile(file);
    } catch (const lumora::Error& e) {
        error = e.message();
    }
    // The fast loader must read exactly what the plain field-by-field reading reads, and a file
    // is the library whole: bytes the plain reading leaves over refuse it.
    fuzz::InputStream plainStream(data, size);
    support::PlainLibrary plain = support::ReadPlainLibrary(*plainStream);
    if (plain.error.isEmpty() && !(*plainStream).atEnd())
        plain.error = common::kStreamReadError;
    const QString difference = support::DifferenceFromPlain(list, error, plain);
    if (!difference.isEmpty()) {
        std::fprintf(stderr, "loader differs from the plain reading: %s\n", qPrintable(difference));
        std::abort();
    }
    if (!error.isEmpty())
        return 0;
    fuzz::Rejecting([&] { UseLikeTheWindow(list); });
    return 0;
}
