// A chart picture saved as SVG, read for its excitation and emission curves.
#include "fuzz_support.h"
#include "spectra/svg_import/spectra_svg_extract.h"

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString svg = QString::fromUtf8(fuzz::Bytes(data, size));
    fuzz::Rejecting([&] { spectra::ExtractStainSpectraFromSVG(svg); });
    return 0;
}
