// A stored axis scale or logicle transform (the first byte chooses), then both used on a few
// values and the record written back.
#include "common/logicle.h"
#include "common/scales.h"
#include "fuzz_support.h"

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    fuzz::InputStream stream(data + 1, size - 1);
    static const float values[] = {-1e6f, -1, 0, 0.5f, 1, 1e3f, 1e6f};
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    if (data[0] % 2 == 0) {
        common::TScale scale;
        fuzz::Rejecting([&] {
            scale.LoadFromStream(*stream);
            for (const float x : values)
                scale.Transform(x);
            scale.Hash();
            scale.SaveToStream(out);
        });
    } else {
        common::TLogicle logicle;
        fuzz::Rejecting([&] {
            logicle.LoadFromStream(*stream);
            for (const float x : values)
                logicle.InvTransform(logicle.Transform(double(x)));
            logicle.SaveToStream(out);
        });
    }
    return 0;
}
