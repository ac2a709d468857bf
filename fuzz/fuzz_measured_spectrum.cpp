// The blob of a measured spectrum (signal, spread, background, spread) and its write back.
#include "fuzz_support.h"
#include "spectra/device_functions/measured_spectrum.h"

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    spectra::TDataArrays arrays;
    fuzz::Rejecting([&] {
        arrays.FromBlob(fuzz::Bytes(data, size));
        arrays.ToBlob();
    });
    return 0;
}
