// A dye text file added to a library: the first byte chooses a spectra CSV file or a single
// emission or excitation curve; the rest is the file.
#include "fuzz_support.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/dyes/dye_text_io.h"

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    static const QString names[] = {QStringLiteral("Fuzz Dye_1.csv"),
                                    QStringLiteral("Fuzz Dye em.txt"),
                                    QStringLiteral("Fuzz Dye ex.txt")};
    const QString path = fuzz::InputFile(names[data[0] % 3], data + 1, size - 1);
    spectra::TLumoraList list;
    fuzz::Rejecting([&] {
        // Summed spectra only over a plausible range (see fuzz_dye_library.cpp).
        if (AddFile(list, path) && list.MinWL() >= -100000 && list.MaxWL() <= 100000)
            list.TotalSpectrumEm();
    });
    return 0;
}
