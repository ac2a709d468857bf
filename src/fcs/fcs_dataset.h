#pragma once
// One data set of an FCS file: its segment table, its TEXT keywords and its events decoded into
// a matrix of Singles stored one row per parameter.
#include "common/data_matrix.h"
#include "common/strict_float.h"
#include "fcs/fcs_header.h"
#include "fcs/fcs_text.h"
#include "fcs/text_source.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace lumora::fcs {

class TFCStream;

class TDataSet : public TTextSource {
public:
    // Reads the data set that begins at src's position. Raises lumora::Error for a TEXT the
    // parser rejects and EFCSBadFile for segments outside the file, overlapping, or too small
    // for the events they claim. A wrong magic sets src.badfile and leaves Text null.
    TDataSet(TFCStream& src, const QStringList& ParList, int32_t adecimate, bool LoadData,
             common::TOnProgress2 Progress, int32_t FirstCell);

    int32_t EventCount() const { return Text ? Text->tot : 0; }
    void SetEventCount(int32_t Value);
    int ParCountBefore() const { return Text ? Text->par_count_before : 0; }
    int ParCountAfter() const { return Text ? Text->par_Count_after : 0; }
    QString ParName(int par) const;
    // Index of the first parameter whose name contains "TIME" (any case); -1 when none.
    int TimePar() const;
    bool LogScale(int par) const;
    int SpillCount() const { return int(SpillInds.size()); }
    common::SingleVector GetRow(int n) const { return data.GetSample(n); }

    // Segment offsets relative to Offset: the header's when above 0, else the TEXT keyword's.
    int64_t DataStart() const { return DataStart(*Text); }
    int64_t DataStop() const { return DataStop(*Text); }
    int64_t DataLen() const { return DataStop() - DataStart() + 1; }
    int64_t DataStart(const TText& text) const;
    int64_t DataStop(const TText& text) const;
    int64_t DataLen(const TText& text) override { return DataStop(text) - DataStart(text) + 1; }
    int64_t AnalysisStart() const;
    int64_t AnalysisStop() const;
    int64_t AnalysisLen() const { return AnalysisStop() - AnalysisStart() + 1; }
    void BeginData();
    // $NEXTDATA; 0 when missing or blank; raises for text that is not an integer.
    int64_t OffsetToNextDataSet() const;

    // Appends a copy of this data set to f: the TEXT as it stands now, the DATA and ANALYSIS
    // segments copied from the source and moved on when the TEXT grew into them, with the
    // offsets in the header and in $BEGINDATA/$ENDDATA stating where they now are.
    void WriteTo(QIODevice& f);

    // TTextSource
    int64_t Read(char* buffer, int64_t count) override;
    int64_t BytesLeft() override;
    void ShowMessage(const QString& text) override;

    TFCStream* Parent = nullptr;
    int64_t Offset = 0;
    int64_t ParentSize = 0;
    QString Version;
    std::unique_ptr<THeader> Header;
    std::unique_ptr<TText> Text;
    common::TNSingleMatrix data; // transposed: one stored row per parameter
    std::vector<std::vector<double>> spillover;
    std::vector<int32_t> SpillInds;
    std::vector<bool> logpar;
    int32_t EventSize = 0;
    double Decades = 4;
    double NegDecades = 1;
    bool ApplySpillover = false;
    bool DataIsOk = false;
    common::TOnProgress2 OnProgress;
    // Notices for the user ("Bad FCS File", unsupported data); also written to the error log.
    QStringList Messages;

private:
    void CheckSegments();
    void LoadEvents(int32_t FirstCell, const QStringList& ParList);
    void ConvertLogarithmic();
    void FindLogPars();

    // One record per parameter of the file (the events hold them all, selected or not).
    std::vector<TPar> filePars_;
};

} // namespace lumora::fcs
