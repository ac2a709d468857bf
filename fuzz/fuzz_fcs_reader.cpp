// An FCS file from a stream: every data set of the chain with its events, once with all
// parameters and once with a selection and thinning, then the ratio binning and a copy saved.
#include "fcs/fcs_dataset.h"
#include "fcs/fcs_stream.h"
#include "fuzz_support.h"

#include <QBuffer>

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Rejecting([&] {
        fuzz::InputStream in(data, size);
        fcs::TFCStream f(*in, QStringLiteral("fuzz.fcs"));
        for (const auto& ds : f.dataset)
            if (ds->Text && ds->data.SampleCount() > 0)
                ds->GetRow(ds->data.SampleCount() - 1);
        // The operations on loaded events, with whatever spillover the file states.
        for (const auto& ds : f.dataset) {
            if (!ds->Text)
                continue;
            ds->SpilloverAsStr();
            ds->SpilloverAsStr(std::vector<int>{1, 0, 1});
            QBuffer out;
            out.open(QIODevice::ReadWrite);
            QString name = QStringLiteral("copy.fcs");
            ds->SaveAsFCStoStream(out, name, 0, 0, {}, {}, {}, {});
            ds->SaveAsFCStoStream(out, name, 1, 3, {}, {2, -1, 0}, {}, {});
            ds->ApplySpillover = true;
            fuzz::Rejecting([&] { ds->GetDataMatrix(); });
            ds->ScaleForRibbon({0, 1});
            ds->MaxOfMaxOfLogPars();
        }
        f.AreaPhotonBlender().Curves();
        f.SaveAs(fuzz::WorkDir().filePath(QStringLiteral("copy.fcs")));
    });
    fuzz::Rejecting([&] {
        fuzz::InputStream in(data, size);
        fcs::TFCStream f(*in, QStringLiteral("fuzz.fcs"), {QStringLiteral("FL1-A")}, -3);
    });
    return 0;
}
