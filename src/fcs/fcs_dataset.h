#pragma once
// One data set of an FCS file: its segment table, its TEXT keywords and its events decoded into
// a matrix of Singles stored one row per parameter.
#include "common/data_matrix.h"
#include "common/date_time.h"
#include "common/math_tools.h"
#include "common/progress.h"
#include "common/scales.h"
#include "fcs/fcs_header.h"
#include "fcs/fcs_text.h"
#include "fcs/text_source.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;

namespace lumora::fcs {

class TFCStream;
class TFCSWrite;

// True keeps the event of that index.
using TEventFilter = std::function<bool(int32_t)>;

// What a long computation over the parameters reports to, and how it learns that the user
// gave up. The window that shows it lives in the widget target; calls come from the computing
// thread, so Cancelled must be safe to call from there.
class TStepProgress {
public:
    virtual ~TStepProgress() = default;
    virtual void Restart(const QString& title, int steps) = 0;
    virtual void StepIt() = 0;
    virtual bool Cancelled() const = 0;
};

class TDataSet : public TTextSource {
public:
    // Reads the data set that begins at src's position. Raises lumora::Error for a TEXT the
    // parser rejects and EFCSBadFile for a TEXT outside the file and for segments that overlap
    // or cannot be. Events that end before $TOT is reached (a short segment, a file cut short)
    // are kept as far as they go, EventCount says how many, and Messages holds "Bad FCS File".
    // A wrong magic sets src.badfile and leaves Text null.
    TDataSet(TFCStream& src, const QStringList& ParList, int32_t adecimate, bool LoadData,
             common::TOnProgress2 Progress, int32_t FirstCell);

    int32_t EventCount() const { return Text ? Text->tot : 0; }
    void SetEventCount(int32_t Value);
    // SetEventCount, then the matrix keeps its parameters and holds that many events.
    void SetSize(int32_t EventCount);
    int ParCountBefore() const { return Text ? Text->par_count_before : 0; }
    int ParCountAfter() const { return Text ? Text->par_Count_after : 0; }
    QString ParName(int par) const;
    // Index of the first parameter whose name contains "TIME" (any case); -1 when none.
    int TimePar() const;
    bool LogScale(int par) const;
    int SpillCount() const { return int(SpillInds.size()); }
    common::SingleVector GetRow(int n) const { return data.GetSample(n); }
    QString GetParShortName(int n) const { return Text->ParShortName(n); }
    QString GetParLongName(int n) const { return Text->ParLongName(n); }
    // $PnN / $PnS of parameter n (from 0), the value without outer blanks.
    void SetParShortName(int n, const QString& AValue);
    void SetParLongName(int n, const QString& AValue);
    // Clears box and lists ParName of every parameter in order (the items of a combo box).
    void FillComboBox(QStringList& box) const;
    // $FIL, or the vendor keyword FILE when that is empty or blank.
    QString FCSHeaderfilename() const;
    // The acquisition start: $BEGINDATETIME for version 3.2 (then $DATE with $BTIM when it gives
    // nothing), $DATE with $BTIM for 3.1, 0 for other versions. Raises for an unknown month or a
    // day that does not exist in $DATE.
    common::TDateTime DateTime() const;

    // --- operations on the loaded events ---
    // Compensates the rows (one per parameter) of Mat in place with the inverse of the
    // transposed spillover matrix. Raises lumora::Error for a singular matrix and for a
    // spillover parameter that Mat lacks.
    void Compensate(common::SingleMatrix& Mat) const;
    // The events ready for display: compensated when ApplySpillover, each parameter transformed
    // by its scale. Rewrites CompensatedData and the per-parameter statistics and scales. A
    // cancel request stops the statistics or the scaling before the next parameter.
    common::TNSingleMatrix GetDataMatrix(TStepProgress* progress = nullptr);
    // The same values, one row per event.
    common::DoubleMatrix GetDataMatrixDouble(TStepProgress* progress = nullptr);
    common::SingleVector GetCompensatedFeature(int n) const;
    // Adds a computed parameter, or replaces the values of the parameter of that short name;
    // returns its index. Raises lumora::Error unless s holds one value per event.
    int AddPar(const QString& parname, const common::SingleVector& s, bool IsLog);
    // Parameters are matched by position: true (Map = 0..n-1) when both keep as many.
    bool ParMap(const TDataSet& adataset, std::vector<int>& Map) const;
    // Appends the events of ds when ParMap matches.
    bool Add(const TDataSet& ds);
    // Appends the events of the file aname, its time running on after this data set's last
    // event. False only when the file cannot be read; never raises.
    bool Append(const QString& aname, const QStringList& ParList,
                common::TOnProgress2 Progress = {});
    bool Straighten(std::vector<int>& ParInds);
    // "m,name1,..,namem,v11,v12,..": values in the user's number format; "0" without spillover.
    QString SpilloverAsStr() const;
    // Only the spillover parameters that ParList holds; empty when none.
    QString SpilloverAsStr(const std::vector<int>& ParList) const;
    bool HasSpillover() const { return SpillInds.size() > 1; }
    int GetSpillCount() const { return int(SpillInds.size()); }
    bool SpilloverIs1() const;
    bool LogPars(const std::vector<int>& Inds) const;
    // One scale for several parameters drawn together.
    common::TScale ScaleForRibbon(const std::vector<int>& Inds) const;
    float MaxOfMaxOfLogPars() const;

    // Writes the events offset..offset+count-1 (all when count is 0) that EventFilter accepts as
    // a new FCS 3.2 file of 32-bit floats: output parameter i comes from parameter ParList[i]
    // (all parameters when ParList is empty; a negative index gives zeros). Source, when given,
    // lends its keywords and parameter descriptions. When no event passes, no file is written
    // and an older file of that name stays. Raises lumora::Error when the file cannot be made.
    void SaveAsFCS(QString& Filename, int32_t offset, int32_t count,
                   const TEventFilter& EventFilter, const std::vector<int>& ParList,
                   const QStringList& NewNames, const QStringList& NewStains,
                   const TText* Source = nullptr);
    // The same with every keyword of this data set, into a seekable stream.
    void SaveAsFCStoStream(QIODevice& stream, QString& Filename, int32_t offset, int32_t count,
                           const TEventFilter& EventFilter, const std::vector<int>& ParList,
                           const QStringList& NewNames, const QStringList& NewStains);

    // Segment offsets relative to Offset: the TEXT keywords' when they describe a segment past
    // the TEXT that ends inside the file, else the header's when above 0, else the keywords'.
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

    // Appends a copy of this data set to f: the source's TEXT bytes with the keywords set on
    // the data set since (those that describe the DATA or a parameter stay the source's, so
    // that they match the copied bytes; $CYT is added when missing), the DATA, ANALYSIS and
    // supplemental TEXT segments copied from the source and moved on when the TEXT grew into
    // them, with the offsets in the header and in the TEXT stating where they now are.
    // chainContinues: another data set follows right after this one ($NEXTDATA says where);
    // otherwise $NEXTDATA, when present, is 0.
    void WriteTo(QIODevice& f, bool chainContinues = false);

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
    common::TNSingleMatrix data;            // transposed: one stored row per parameter
    common::TNSingleMatrix CompensatedData; // empty until GetDataMatrix made it
    std::vector<std::vector<double>> spillover;
    std::vector<int32_t> SpillInds;
    std::vector<bool> logpar;
    std::vector<common::TScale> Scales;
    std::vector<common::TMinMax> ParData;
    std::vector<float> mins, maxs, means, sigmas;
    common::TScaleType ScaleType = common::stHyperlog;
    bool Straightened = false;
    bool CropOutliers = false;
    int32_t EventSize = 0;
    double Decades = 4;
    double NegDecades = 1;
    bool ApplySpillover = false;
    bool DataIsOk = false;
    common::TOnProgress2 OnProgress;
    // Kept for callers of the data set; no operation reads or sets them.
    bool NormalizeSpillOver = false;
    int64_t StreamSize = 0;
    QString RealFileName;
    // Notices for the user ("Bad FCS File", unsupported data); also written to the error log.
    QStringList Messages;

private:
    void CheckSegments();
    // Segment entry (1 DATA, 2 ANALYSIS) by the header and the two keywords of text.
    TStartStop Segment(const TText& text, int entry, const char* beginKey,
                       const char* endKey) const;
    void LoadEvents(int32_t FirstCell, const QStringList& ParList);
    void ConvertLogarithmic();
    void FindLogPars();
    // Fills w's TEXT and writes the selected events; returns how many. With writeEmpty false
    // nothing is written when no event passes.
    int32_t ExportEvents(TFCSWrite& w, int32_t offset, int32_t count,
                         const TEventFilter& EventFilter, const std::vector<int>& ParList,
                         const QStringList& NewNames, const QStringList& NewStains,
                         const TText* Source, bool writeEmpty);

    // One record per parameter of the file (the events hold them all, selected or not).
    std::vector<TPar> filePars_;
};

} // namespace lumora::fcs
