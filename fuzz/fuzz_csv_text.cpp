// CSV text as the grids and the CD-antigen import read it.
#include "common/csv_matrix.h"
#include "fuzz_support.h"

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(fuzz::Bytes(data, size));
    fuzz::Rejecting([&] { common::ParseCsvText(text); });
    return 0;
}
