// An instrument file, then its channel names and the signals of a dye on it.
#include "fuzz_support.h"
#include "spectra/dyes/dye_spectrum.h"
#include "spectra/instruments/device_spectra.h"

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = fuzz::InputFile(QStringLiteral("instrument.ini"), data, size);
    static const common::TPointF ex[] = {{300, 0.2f}, {490, 1}, {560, 0}};
    static const common::TPointF em[] = {{480, 0}, {520, 1}, {700, 0.05f}};
    spectra::TQZSpectrum dye(ex, em, QStringLiteral("FITC"));
    // The same dye is listed twice, so the matrix calls get a list with a duplicate entry.
    spectra::TQZSpectrum* dyes[] = {&dye, &dye};
    fuzz::Rejecting([&] {
        // The instrument is read inside Rejecting, so a lumora::Error from a damaged file ends the
        // run quietly.
        const spectra::TDeviceInfo device(path);
        device.BandCount();
        device.Lasers.ParNameList();
        device.Lasers.ValueList(dye);
        QStringList names;
        // The matrix is built with the flag true and then false, and both calls share the same
        // names list.
        device.SpectrumMatrix(dyes, names, true);
        device.SpectrumMatrix(dyes, names, false);
    });
    return 0;
}
