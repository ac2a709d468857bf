#pragma once
// Writes one FCS list-mode data set: the 58-byte header, the TEXT segment from byte 256 and the
// events as little-endian 32-bit floats from the second 256-byte boundary after the TEXT.
//
// A writer made for a file name writes into a temporary file beside it; EndData completes the
// file and only then puts it in place (replacing an older one). A writer destroyed before that,
// or a failure on the way, leaves no file under the name. A writer made for a stream writes into
// the stream as it goes.
#include "fcs/event_list.h"
#include "fcs/fcs_standard.h"
#include "fcs/fcs_text.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class QIODevice;

namespace lumora::common {
class WholeFileWriter;
} // namespace lumora::common

namespace lumora::fcs {

class TFCSWrite {
public:
    // Raises lumora::Error 'Cannot create file "<name>". <reason>' when the file cannot be made.
    TFCSWrite(const QString& filename, const QString& FCSVersion);
    // The stream must be open for writing and seekable; it is not owned.
    TFCSWrite(QIODevice* Stream, const QString& FCSVersion);
    ~TFCSWrite();
    TFCSWrite(const TFCSWrite&) = delete;
    TFCSWrite& operator=(const TFCSWrite&) = delete;

    int32_t Count = 0;
    std::vector<float> MaxValueSingle;
    std::vector<double> MaxValueDouble;
    std::unique_ptr<TText> Text;
    QString FileName;
    QString FCSVersion;

    QString GetValue(const QString& key) const { return Text->GetValue(key); }
    void SetValue(const QString& key, const QString& Value) { Text->SetValue(key, Value); }

    // Places the data after the TEXT as it stands now (with room for the final offsets). A
    // TEXT without $CYT gets the program's name there first.
    void BeginData();
    // At the current position; each raises the count by one.
    void WriteData(std::span<const uint32_t> data);
    void WriteData(std::span<const float> data);
    void WriteData(std::span<const double> data);
    void WriteData(float value);
    // The whole file: ranges, TEXT and data of the events, then EndData(0).
    void WriteData(const TEventList& events);
    void Write16(uint16_t value);
    void Write32(uint32_t value);
    void Write64(uint64_t value);
    // Sets $TOT (EventCount, or Count when it is 0), $BEGINDATA and $ENDDATA, writes header and
    // TEXT and completes the file. Raises lumora::Error "<file> Text overlaps Data" without
    // writing header or TEXT when the TEXT grew into the data.
    void EndData(int32_t EventCount);

    // Running per-channel maxima, starting at 1024; NaN does not count, infinity counts as the
    // largest finite value.
    void GetRanges(std::span<const float> data);
    void GetRanges(std::span<const double> data);
    // $PnR from the maxima (rounded half to even) when $DATATYPE is F or D; at most
    // 9223372036854775807, the largest 64-bit integer.
    void SetRanges();
    // The Time parameter gets linear display keywords over its range.
    void LinearTime();
    // The Time parameter's index (from 0) when $TIMESTEP is set, else -1.
    int TimeInTicks(double& Step) const;
    // Takes Source's keywords without its segment, format, compensation and parameter keys.
    void InheritText(const TText& Source);
    // Parameter From_n of Source becomes the 32-bit float parameter To_n.
    void CopyPar(const TText& Source, int From_n, int To_n);
    void FloatPar(int n);
    void WritePar(int Num, const TPar32& Par);

    // $CYT of a file that names no cytometer: the program's name.
    static QString DefaultCytometer();
    // A $PnN as FCS allows it: a comma (which would split $SPILLOVER) becomes "_". The writer
    // writes every $PnN of its TEXT through it (BeginData and EndData), so a caller's comma
    // never reaches a file.
    static QString ParameterName(const QString& name);

    static const QStringList& SegmentKeywords();
    static const QStringList& CompensationKeywords();

private:
    void ResetSegmentKeywords();
    // Every $PnN (any case) through ParameterName.
    void NameParameters();
    void WriteBytes(const char* data, int64_t size);
    int64_t Position() const;
    QByteArray Header() const;

    QIODevice* Stream = nullptr;
    bool OwnStream = false;
    std::unique_ptr<common::WholeFileWriter> ownFile_;
    int64_t textstart = 0;
    int64_t textstop = 0;
    int64_t datastart = 0;
    int64_t datastop = 0;
};

} // namespace lumora::fcs
