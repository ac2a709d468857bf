// A device-function file (.devfn), then the function predicting a dye and written back.
#include "fuzz_support.h"
#include "spectra/device_functions/device_function.h"
#include "spectra/dyes/dye_spectrum.h"

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InputStream stream(data, size);
    spectra::TDeviceFunction f;
    try {
        f.LoadFromStream(*stream);
    } catch (const lumora::Error&) {
        return 0;
    }
    static const common::TPointF ex[] = {{300, 0.2f}, {490, 1}, {560, 0}};
    static const common::TPointF em[] = {{480, 0}, {520, 1}, {700, 0.05f}};
    const spectra::TQZSpectrum dye(ex, em, QStringLiteral("FITC"));
    // The dye is measured from 300 nm, so no reference library is asked for.
    fuzz::Rejecting([&] {
        f.Summary();
        f.Predict(dye);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        f.SaveToStream(out);
    });
    return 0;
}
