// Saving a data set, or a selection of its events and parameters, as a new FCS 3.2 file of
// 32-bit floats.
#include "common/ascii_text.h"
#include "common/number_text.h"
#include "fcs/fcs_dataset.h"
#include "fcs/fcs_text_keywords.h"
#include "fcs/fcs_writer.h"

#include <QFileInfo>
#include <algorithm>

namespace lumora::fcs {

void TDataSet::SaveAsFCS(QString& Filename, int32_t offset, int32_t count,
                         const TEventFilter& EventFilter, const std::vector<int>& ParList,
                         const QStringList& NewNames, const QStringList& NewStains,
                         const TText* Source) {
    // The writer puts the file in place only when it is complete; a writer dropped without
    // events leaves no file and an older one of the same name untouched.
    TFCSWrite w(Filename, QStringLiteral("3.2"));
    Set_FIL(*w.Text, QFileInfo(Filename).fileName());
    if (Source)
        w.InheritText(*Source);
    ExportEvents(w, offset, count, EventFilter, ParList, NewNames, NewStains, Source, false);
}

void TDataSet::SaveAsFCStoStream(QIODevice& stream, QString& Filename, int32_t offset,
                                 int32_t count, const TEventFilter& EventFilter,
                                 const std::vector<int>& ParList, const QStringList& NewNames,
                                 const QStringList& NewStains) {
    TFCSWrite w(&stream, QStringLiteral("3.2"));
    w.Text->Assign(Text.get());
    w.Text->Delim = '/';
    // The source's other segments and data sets are not written: nothing may point at them.
    for (const char* key :
         {"$NEXTDATA", "$BEGINANALYSIS", "$ENDANALYSIS", "$BEGINSTEXT", "$ENDSTEXT"})
        w.Text->SetValue(QLatin1String(key), QStringLiteral("0"));
    Set_FIL(*w.Text, QFileInfo(Filename).fileName());
    ExportEvents(w, offset, count, EventFilter, ParList, NewNames, NewStains, nullptr, true);
}

int32_t TDataSet::ExportEvents(TFCSWrite& w, int32_t offset, int32_t count,
                               const TEventFilter& EventFilter, const std::vector<int>& ParList,
                               const QStringList& NewNames, const QStringList& NewStains,
                               const TText* Source, bool writeEmpty) {
    if (count == 0) {
        offset = 0;
        count = EventCount();
    }
    const int P = ParList.empty() ? ParCountAfter() : int(ParList.size());
    const auto sourceOf = [&](int i) { return ParList.empty() ? i : ParList[size_t(i)]; };

    TText& out = *w.Text;
    Set_DATATYPE(out, QStringLiteral("F"));
    Set_MODE(out, QStringLiteral("L"));
    Set_BYTEORD(out, QStringLiteral("1,2,3,4"));
    out.DeleteAllPars();
    Set_PAR(out, P);
    const int sourcePars = Source ? Get_PAR(*Source) : 0;
    for (int i = 0; i < P; ++i) {
        const int j = sourceOf(i);
        if (Source && j >= 0 && j < sourcePars) {
            w.CopyPar(*Source, j, i);
        } else {
            if (j >= 0)
                out.CopyParFrom(*Text, j, i);
            // A parameter of zeros still states its width: without it no reader could decode
            // the events.
            w.FloatPar(i);
        }
        if (i < NewNames.size() && !NewNames[i].isEmpty())
            Set_PnN(out, i, NewNames[i]);
        if (i < NewStains.size()) {
            if (NewStains[i].isEmpty())
                out.Remove(QStringLiteral("$P%1S").arg(i + 1));
            else
                Set_PnS(out, i, NewStains[i]);
        }
    }
    // Every written parameter has a name FCS allows: without a comma (the written name also
    // heads the spillover, which is split at commas), and a parameter without a name (zeros
    // with no source) gets "P" and its number, made unique among the written names.
    QStringList names;
    for (int i = 0; i < P; ++i)
        names.append(TFCSWrite::ParameterName(Get_PnN(out, i)));
    for (int i = 0; i < P; ++i) {
        if (common::TrimControl(names[i]).isEmpty()) {
            QString name = QStringLiteral("P") + QString::number(i + 1);
            while (names.contains(name, Qt::CaseInsensitive))
                name += u'_';
            names[i] = name;
        }
        if (names[i] != Get_PnN(out, i))
            Set_PnN(out, i, names[i]);
    }

    // Spillover between the written parameters, under their written names.
    std::vector<size_t> ks;
    std::vector<int> outs;
    for (size_t k = 0; k < SpillInds.size(); ++k)
        for (int i = 0; i < P; ++i)
            if (sourceOf(i) == SpillInds[k]) {
                ks.push_back(k);
                outs.push_back(i);
                break;
            }
    if (ks.size() < 2) {
        out.Remove(QStringLiteral("$SPILLOVER"));
    } else {
        QString text = QString::number(ks.size());
        for (int i : outs)
            text += u',' + Get_PnN(out, i);
        for (size_t r : ks)
            for (size_t c : ks)
                text += u',' + common::FloatToStrInvariant(
                                   r < spillover.size() && c < spillover[r].size() ? spillover[r][c]
                                                                                   : 0.0);
        Set_SPILLOVER(out, text);
    }

    double step = 0;
    const int timeOut = w.TimeInTicks(step);

    // Only events the matrix holds are read.
    const int64_t first = std::max<int64_t>(offset, 0);
    const int64_t last =
        std::min<int64_t>(int64_t(offset) + std::max(count, 0), data.SampleCount());
    const common::SingleMatrix* rows = data.Mat().get();
    TEventList events(P);
    for (int64_t e = first; e < last; ++e) {
        if (EventFilter && !EventFilter(int32_t(e)))
            continue;
        std::span<float> row = events.AddEvent();
        for (int i = 0; i < P; ++i) {
            const int j = sourceOf(i);
            if (rows && j >= 0 && size_t(j) < rows->size() && size_t(e) < (*rows)[size_t(j)].size())
                row[size_t(i)] = (*rows)[size_t(j)][size_t(e)];
        }
        if (timeOut >= 0 && timeOut < P)
            row[size_t(timeOut)] = float(row[size_t(timeOut)] / step);
    }
    if (events.Count() > 0 || writeEmpty)
        w.WriteData(events);
    return events.Count();
}

} // namespace lumora::fcs
