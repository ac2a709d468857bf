// An FCS file from a stream: every data set of the chain with its events, once with all
// parameters and once with a selection and thinning, then the ratio binning and a copy saved.
#include "fcs/fcs_dataset.h"
#include "fcs/fcs_stream.h"
#include "fuzz_support.h"

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Rejecting([&] {
        fuzz::InputStream in(data, size);
        fcs::TFCStream f(*in, QStringLiteral("fuzz.fcs"));
        for (const auto& ds : f.dataset)
            if (ds->Text && ds->data.SampleCount() > 0)
                ds->GetRow(ds->data.SampleCount() - 1);
        f.AreaPhotonBlender().Curves();
        f.SaveAs(fuzz::WorkDir().filePath(QStringLiteral("copy.fcs")));
    });
    fuzz::Rejecting([&] {
        fuzz::InputStream in(data, size);
        fcs::TFCStream f(*in, QStringLiteral("fuzz.fcs"), {QStringLiteral("FL1-A")}, -3);
    });
    return 0;
}
