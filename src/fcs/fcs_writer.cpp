/*
 * Writes one FCS data set in two passes. The constructor fills the TEXT with placeholder segment
 * keywords. BeginData reserves room for the TEXT and seeks to where the data begins, and the
 * WriteData overloads then append events there and count them. EndData puts the final offsets and
 * event count into the TEXT, seeks back to byte 0 and writes the header and TEXT in front of the
 * data. GetRanges and SetRanges turn running per-channel maxima into $PnR, while InheritText,
 * CopyPar, FloatPar and WritePar build the keywords from another TEXT; all of these must run
 * before BeginData measures the TEXT.
 */
#include "fcs/fcs_writer.h"

#include "common/ascii_text.h"
#include "common/date_time.h"
#include "common/error.h"
#include "common/math_tools.h"
#include "common/number_text.h"
#include "common/rounding.h"
#include "common/text_helpers.h"
#include "common/whole_file_writer.h"
#include "fcs/fcs_date_keywords.h"
#include "fcs/fcs_text_keywords.h"

#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <QtEndian>
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace lumora::fcs {

namespace {

// The TEXT begins at byte 256; EndData pads the 58-byte header out to it with spaces.
constexpr int64_t kTextStart = 256;
// The header's offset fields have 8 digits, so a data end beyond this is written there as 0 and is
// given only by $BEGINDATA and $ENDDATA.
constexpr int64_t kHeaderOffsetLimit = 99999999;
// The widest value an offset or count keyword can take.
const QString kWidestNumber = QStringLiteral("9223372036854775807");
// $CYT of a file that names no cytometer.
constexpr char kProgramName[] = "Lumora";

// Right-justified in 8 characters; a longer number keeps its first 8 characters.
QByteArray HeaderNumber(int64_t value) {
    // For example, 1536 becomes "    1536".
    return QByteArray::number(qlonglong(value)).left(8).rightJustified(8, ' ');
}

// ParKey(3, "R") gives "$P3R".
QString ParKey(int number, const char* suffix) {
    return QStringLiteral("$P") + QString::number(number) + QLatin1String(suffix);
}

// Running maxima over events of n values each, laid out one after the other, without branches
// and with unaliased pointers, so that the loop runs on vector max instructions. A NaN never
// wins (the comparison keeps the maximum); an infinity does and is clamped afterwards, which
// gives the same as clamping every value first.
template <typename T> inline T Larger(T m, T v) {
    // m is replaced only when v compares greater, so a NaN in v never replaces the running maximum
    // m.
    return m < v ? v : m;
}

template <typename T>
void MaximaOfEvents(T* __restrict m, const T* __restrict d, size_t events, size_t n) {
    size_t e = 0;
    // Four events at a time: a quarter of the loads and stores of the maxima.
    for (; e + 4 <= events; e += 4, d += 4 * n)
        for (size_t i = 0; i < n; ++i)
            m[i] = Larger(Larger(m[i], d[i]), Larger(Larger(d[i + n], d[i + 2 * n]), d[i + 3 * n]));
    // These are the 0 to 3 events left over after the blocks of four, handled one at a time.
    for (; e < events; ++e, d += n)
        for (size_t i = 0; i < n; ++i)
            m[i] = Larger(m[i], d[i]);
    // Clamping once per channel here, rather than once per value, turns an infinite maximum into
    // the largest finite value of T.
    for (size_t i = 0; i < n; ++i)
        if (m[i] > std::numeric_limits<T>::max())
            m[i] = std::numeric_limits<T>::max();
}

template <typename T>
void UpdateMaxima(std::vector<T>& maxima, std::span<const T> data, size_t events) {
    // This is the number of channels per event: 3000 values over 1000 events gives n = 3. With 0
    // events the whole span is one event's width and the loops do nothing.
    const size_t n = events == 0 ? data.size() : data.size() / events;
    // A new channel count restarts every maximum at 1024 and drops the old ones, so no range ends
    // below 1024.
    if (maxima.size() != n)
        maxima.assign(n, T(1024));
    MaximaOfEvents(maxima.data(), data.data(), events, n);
}

} // namespace

// InheritText drops these keys from an inherited TEXT, comparing without regard to case, because
// the writer sets them itself.
const QStringList& TFCSWrite::SegmentKeywords() {
    static const QStringList keys = {"$BEGINDATA",  "$ENDDATA",  "$BEGINANALYSIS", "$ENDANALYSIS",
                                     "$BEGINSTEXT", "$ENDSTEXT", "$NEXTDATA",      "$TOT",
                                     "$PAR",        "$MODE",     "$BYTEORD",       "$DATATYPE"};
    return keys;
}

// InheritText drops these keys too, since inherited spillover would not match the new parameters.
const QStringList& TFCSWrite::CompensationKeywords() {
    static const QStringList keys = {"$CSMODE",   "$CSVBITS", "$SPILLOVER", "SPILL",
                                     "SPILLOVER", "SPILOVER", "$COMP"};
    return keys;
}

TFCSWrite::TFCSWrite(const QString& filename, const QString& version)
    : TFCSWrite(nullptr, version) {
    // Not forced to disk: the generator writes many large files in a row.
    ownFile_ =
        std::make_unique<common::WholeFileWriter>(QFileInfo(filename).absoluteFilePath(), false);
    // Stream points into the device of ownFile_, so the file must be open before that pointer is
    // taken, and it stays valid only as long as ownFile_ lives.
    ownFile_->Open();
    Stream = &ownFile_->Device();
    OwnStream = true;
    FileName = filename;
    // $FIL gets the bare file name, without its folder.
    Set_FIL(*Text, QFileInfo(filename).fileName());
}

TFCSWrite::TFCSWrite(QIODevice* stream, const QString& version)
    : Text(std::make_unique<TText>(0)), FCSVersion(version), Stream(stream) {
    Text->Delim = '/';
    // The placeholders are already in the TEXT when BeginData measures its size.
    ResetSegmentKeywords();
    Set_BEGINDATETIME(*Text, common::FormatIso8601(common::NowDateTime(), 2));
}

// An owned file that EndData did not complete is dropped with its temporary file.
TFCSWrite::~TFCSWrite() = default;

// These are the starting values: list mode, byte order 1,2,3,4 (little-endian, matching
// Write16/32/64) and float data.
void TFCSWrite::ResetSegmentKeywords() {
    static const std::pair<const char*, const char*> start[] = {
        {"$BEGINDATA", "0"},     {"$ENDDATA", "0"},  {"$BEGINANALYSIS", "0"}, {"$ENDANALYSIS", "0"},
        {"$BEGINSTEXT", "0"},    {"$ENDSTEXT", "0"}, {"$NEXTDATA", "0"},      {"$MODE", "L"},
        {"$BYTEORD", "1,2,3,4"}, {"$DATATYPE", "F"}, {"$PAR", "0"},           {"$TOT", "0"}};
    for (const auto& [key, value] : start)
        Text->SetValue(QLatin1String(key), QLatin1String(value));
}

void TFCSWrite::WriteBytes(const char* data, int64_t size) {
    // No stream, or a write that stores fewer bytes than asked for, raises an error.
    if (!Stream || Stream->write(data, size) != size)
        throw lumora::Error("Stream write error");
}

int64_t TFCSWrite::Position() const {
    return Stream ? Stream->pos() : 0;
}

QString TFCSWrite::DefaultCytometer() {
    return QLatin1String(kProgramName);
}

QString TFCSWrite::ParameterName(const QString& name) {
    QString out = name;
    out.replace(u',', u'_');
    return out;
}

void TFCSWrite::NameParameters() {
    // FCS keywords are case-insensitive: $p2n names parameter 2 as $P2N does.
    for (const QString& key : Text->Keys()) {
        QString prefix, suffix;
        // Only keys that TText::ParKey reads as a parameter key with prefix $P and suffix N, in
        // any case, are renamed.
        if (TText::ParKey(key, prefix, suffix) > 0 && common::AsciiSameText(prefix, u"$P") &&
            common::AsciiSameText(suffix, u"N")) {
            const QString value = Text->GetValue(key);
            const QString name = ParameterName(value);
            // A value is written back only when a comma was actually replaced.
            if (name != value)
                Text->SetValue(key, name);
        }
    }
}

void TFCSWrite::BeginData() {
    NameParameters();
    // FCS 3.2 requires the cytometer: a file that does not name one was made by this program.
    if (common::TrimControl(Get_CYT(*Text)).isEmpty())
        Set_CYT(*Text, DefaultCytometer());
    // Count restarts here, so events written before BeginData are not counted.
    textstart = kTextStart;
    Count = 0;
    const int64_t size = Text->Size();
    textstop = textstart + size - 1;
    // The data starts at the second 256-byte boundary after the TEXT. For a 1000-byte TEXT,
    // textstop is 1255 and datastart is (4 + 2) * 256 = 1536.
    datastart = ((textstop / 256) + 2) * 256;
    // The offsets and the count written at the end must fit in front of the data whatever their
    // size: measure the TEXT with the widest values they can take (digits and ASCII keys: one
    // byte each, never a delimiter).
    int64_t widest = size;
    // When a key is present, its current value is swapped for 19 digits: a value of "0" adds 18
    // bytes. When a key is absent, the key, 19 digits and two delimiters are added.
    for (const QString& key :
         {QStringLiteral("$BEGINDATA"), QStringLiteral("$ENDDATA"), QStringLiteral("$TOT")}) {
        if (Text->ContainsKey(key))
            widest +=
                kWidestNumber.size() - std::max<int64_t>(1, Text->GetValue(key).toUtf8().size());
        else
            widest += key.size() + kWidestNumber.size() + 2;
    }
    const int64_t widestStop = textstart + widest - 1;
    // The larger start wins. In the example, the three placeholders of "0" give widest 1054 and
    // widestStop 1309, whose boundary (5 + 1) * 256 = 1536 leaves datastart unchanged.
    datastart = std::max(datastart, ((widestStop / 256) + 1) * 256);
    // The data is written from datastart on, and EndData fills the gap in front of it later.
    if (!Stream || !Stream->seek(datastart))
        throw lumora::Error("Stream write error");
}

void TFCSWrite::WriteData(std::span<const uint32_t> data) {
    // On a little-endian host the bytes in memory already match $BYTEORD 1,2,3,4 and go out in one
    // write; otherwise each value is swapped.
    if constexpr (std::endian::native == std::endian::little) {
        WriteBytes(reinterpret_cast<const char*>(data.data()), int64_t(data.size_bytes()));
    } else {
        for (uint32_t v : data)
            Write32(v);
    }
    // Count counts calls, not values: a span is one event.
    ++Count;
}

void TFCSWrite::WriteData(std::span<const float> data) {
    if constexpr (std::endian::native == std::endian::little) {
        WriteBytes(reinterpret_cast<const char*>(data.data()), int64_t(data.size_bytes()));
    } else {
        for (float v : data)
            Write32(std::bit_cast<uint32_t>(v));
    }
    ++Count;
}

void TFCSWrite::WriteData(std::span<const double> data) {
    if constexpr (std::endian::native == std::endian::little) {
        WriteBytes(reinterpret_cast<const char*>(data.data()), int64_t(data.size_bytes()));
    } else {
        for (double v : data)
            Write64(std::bit_cast<uint64_t>(v));
    }
    ++Count;
}

// Writing an event value by value through this overload raises Count once per value, so such a
// caller passes the real event count to EndData.
void TFCSWrite::WriteData(float value) {
    Write32(std::bit_cast<uint32_t>(value));
    ++Count;
}

// The order matters. The maxima feed SetRanges, LinearTime reads the $PnR that SetRanges sets, and
// both must change the TEXT before BeginData measures it.
void TFCSWrite::WriteData(const TEventList& events) {
    // GetRanges of every event, in one pass over the buffer.
    if (events.Count() > 0 && events.ParCount() > 0)
        UpdateMaxima(MaxValueSingle, events.Values(), size_t(events.Count()));
    SetRanges();
    LinearTime();
    BeginData();
    // The events lie one after the other in one buffer: one write for all of them.
    if constexpr (std::endian::native == std::endian::little) {
        const std::span<const float> all = events.Values();
        WriteBytes(reinterpret_cast<const char*>(all.data()), int64_t(all.size_bytes()));
        // One write covers every event, so Count rises by the number of events at once.
        Count += events.Count();
    } else {
        for (int i = 0; i < events.Count(); ++i)
            WriteData(events[i]);
    }
    // With 0, $TOT takes Count.
    EndData(0);
}

void TFCSWrite::Write16(uint16_t value) {
    // Converting to little-endian keeps the bytes in line with $BYTEORD 1,2,3,4 on any host.
    const uint16_t le = qToLittleEndian(value);
    WriteBytes(reinterpret_cast<const char*>(&le), 2);
}

void TFCSWrite::Write32(uint32_t value) {
    const uint32_t le = qToLittleEndian(value);
    WriteBytes(reinterpret_cast<const char*>(&le), 4);
}

void TFCSWrite::Write64(uint64_t value) {
    const uint64_t le = qToLittleEndian(value);
    WriteBytes(reinterpret_cast<const char*>(&le), 8);
}

QByteArray TFCSWrite::Header() const {
    // The version is cut or padded to a 10-byte field: "3.1" gives "FCS3.1    ". Six 8-byte fields
    // follow, making 58 bytes, and the analysis fields are always 0.
    QByteArray header = (QByteArrayLiteral("FCS") + FCSVersion.toLatin1()).left(10);
    header = header.leftJustified(10, ' ');
    const bool dataInHeader = datastop <= kHeaderOffsetLimit;
    header += HeaderNumber(textstart);
    header += HeaderNumber(textstop);
    header += HeaderNumber(dataInHeader ? datastart : 0);
    header += HeaderNumber(dataInHeader ? datastop : 0);
    header += HeaderNumber(0);
    header += HeaderNumber(0);
    return header;
}

void TFCSWrite::EndData(int32_t EventCount) {
    // Position is just past the last data byte. With no data written, datastop is datastart - 1.
    datastop = Position() - 1;
    Set_TOT(*Text, EventCount != 0 ? EventCount : Count);
    Set_BEGINDATA(*Text, datastart);
    Set_ENDDATA(*Text, datastop);
    // A name set after BeginData: the same length with its commas replaced.
    NameParameters();
    const QByteArray text = Text->ToBytes();
    textstop = textstart + text.size() - 1;
    // Keys added after BeginData can push the final TEXT past the room reserved for it. The error
    // is raised before anything is written over the data.
    if (textstop >= datastart)
        throw lumora::Error(FileName + QStringLiteral(" Text overlaps Data"));

    QByteArray front = Header();
    // The space between the header and the TEXT, and between the TEXT and the data, is filled with
    // spaces.
    front = front.leftJustified(int(textstart), ' ');
    front += text;
    front = front.leftJustified(int(datastart), ' ');
    if (!Stream->seek(0))
        throw lumora::Error("Stream write error");
    WriteBytes(front.constData(), front.size());
    // An owned file is committed into place. A caller's stream is left positioned after the data
    // so it can go on writing there.
    if (ownFile_) {
        ownFile_->Commit();
    } else if (!Stream->seek(datastop + 1)) {
        throw lumora::Error("Stream write error");
    }
}

void TFCSWrite::GetRanges(std::span<const float> data) {
    // The whole span counts as one event, so it sets the channel count.
    UpdateMaxima(MaxValueSingle, data, 1);
}

void TFCSWrite::GetRanges(std::span<const double> data) {
    UpdateMaxima(MaxValueDouble, data, 1);
}

// Only data types F and D set $PnR; any other type leaves $PnR as it is.
void TFCSWrite::SetRanges() {
    const QString type = Text->GetValue(QStringLiteral("$DATATYPE"));
    const auto set = [this](const auto& maxima) {
        for (size_t i = 0; i < maxima.size(); ++i) {
            // An infinite maximum stands as the largest value a reader's 64-bit integer holds.
            const double r = common::RoundHalfEven(double(maxima[i]));
            Text->SetValue(ParKey(int(i) + 1, "R"),
                           r >= 9223372036854775807.0 ? kWidestNumber : QString::number(r, 'f', 0));
        }
    };
    if (common::AsciiSameText(type, u"F"))
        set(MaxValueSingle);
    else if (common::AsciiSameText(type, u"D"))
        set(MaxValueDouble);
}

void TFCSWrite::LinearTime() {
    // A time parameter number of 0 means there is no time parameter.
    const int t = Text->TimeParNumber();
    if (t == 0)
        return;
    QString r = common::TrimControl(Text->GetValue(ParKey(t, "R")));
    if (r.isEmpty())
        r = QStringLiteral("0");
    // For example, a $P5R of "262144" gives $P5D "Linear,0,262144". An empty range gives
    // "Linear,0,0".
    Text->SetValue(ParKey(t, "D"), QStringLiteral("Linear,0,") + r);
    const QString display = ParKey(t, "DISPLAY");
    if (Text->ContainsKey(display))
        Text->SetValue(display, QStringLiteral("LIN,0,") + r);
    // This vendor key, without "$", is replaced only when it is present.
    const QString vendor = QStringLiteral("P") + QString::number(t) + QStringLiteral("DISPLAY");
    if (Text->ContainsKey(vendor))
        Text->SetValue(vendor, QStringLiteral("LIN"));
}

int TFCSWrite::TimeInTicks(double& Step) const {
    Step = Get_TIMESTEP(*Text);
    // TimeParNumber counts from 1, so subtracting 1 gives a 0-based index. A $TIMESTEP of 0 gives
    // -1.
    return Step != 0 ? Text->TimeParNumber() - 1 : -1;
}

void TFCSWrite::InheritText(const TText& Source) {
    // The writer's own $FIL is saved first because Assign replaces it.
    const QString fil = Get_FIL(*Text);
    Text->Assign(&Source);
    Text->Delim = '/';
    // This matches per-channel keys such as $CSV1FLAG, $PK2, $PKN2 and $DFC1TO2, in any case.
    static const QRegularExpression perChannel(
        QStringLiteral("^\\$(CSV\\d+FLAG|PKN?\\d+|DFC\\d+TO\\d+)$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto listed = [](const QStringList& list, const QString& key) {
        return std::any_of(list.begin(), list.end(),
                           [&](const QString& k) { return common::AsciiSameText(k, key); });
    };
    // The loop runs over a copy of the keys, so removing keys inside it is fine.
    const QStringList keys = Text->Keys();
    for (const QString& key : keys) {
        QString prefix, suffix;
        if (listed(SegmentKeywords(), key) || listed(CompensationKeywords(), key) ||
            TText::ParKey(key, prefix, suffix) > 0 || perChannel.match(key).hasMatch())
            Text->Remove(key);
    }
    // The segment keys were just removed and come back with their starting values.
    ResetSegmentKeywords();
    if (!fil.isEmpty())
        Set_FIL(*Text, fil);
    // $ORIGINALITY becomes DataModified only when the source had one.
    if (!Get_ORIGINALITY(*Text).isEmpty())
        Set_ORIGINALITY(*Text, QStringLiteral("DataModified"));
    CompleteDateTime(*Text, common::NowDateTime());
}

void TFCSWrite::CopyPar(const TText& Source, int From_n, int To_n) {
    // Vendor keys are matched by the parameter's index in Source's NameToIndBefore, found through
    // its short name; when the name is not there, From_n is used.
    const auto it = Source.NameToIndBefore().constFind(Source.ParShortName(From_n));
    const int k = it != Source.NameToIndBefore().constEnd() ? *it : From_n;
    const QString target = QString::number(To_n + 1);
    for (const auto& [key, value] : Source) {
        QString prefix, suffix;
        const int p = TText::ParKey(key, prefix, suffix);
        if (p == 0)
            continue;
        // Standard keys map parameter From_n + 1 to To_n + 1 with the suffix upper-cased: with
        // From_n 2 and To_n 0, $p3n becomes $P1N.
        if (prefix.startsWith(u'$')) {
            if (p == From_n + 1)
                Text->SetValue(QStringLiteral("$P") + target + suffix.toUpper(), value);
        } else if (p == k + 1) {
            Text->SetValue(prefix + target + suffix, value);
        }
    }
    // Whatever the source had, the copy is stored as a 32-bit float.
    FloatPar(To_n);
}

void TFCSWrite::FloatPar(int n) {
    Text->SetValue(ParKey(n + 1, "B"), QStringLiteral("32"));
    Text->SetValue(ParKey(n + 1, "E"), QStringLiteral("0,0"));
    // Removing the per-parameter type lets the file's $DATATYPE apply.
    Text->Remove(ParKey(n + 1, "DATATYPE"));
}

void TFCSWrite::WritePar(int Num, const TPar32& Par) {
    int32_t bits = 0;
    // A bit count that cannot be parsed counts as 32.
    if (!common::TryStrToInt(Par.par31.NumberOfBits, bits))
        bits = 32;
    char type = Par.DataType;
    // A type of 0 falls back to the TEXT's data type.
    if (type == 0)
        type = Text->DataType;
    QString b;
    switch (type) {
    case 'I':
        // Integers take the next power of two, clamped to 8–32: 12 gives 16, 4 gives 8, and 40
        // gives 64, clamped to 32.
        b = QString::number(std::clamp(common::NextPowerOfTwo(bits), 8, 32));
        break;
    case 'F':
        b = QStringLiteral("32");
        break;
    case 'D':
        b = QStringLiteral("64");
        break;
    default:
        b = bits > 0 ? QString::number(bits) : QStringLiteral("32");
    }
    Text->SetValue(ParKey(Num + 1, "B"), b);
    const QString scale = common::TrimControl(Par.par31.Scale);
    // An empty or control-only scale becomes linear "0,0".
    Text->SetValue(ParKey(Num + 1, "E"), scale.isEmpty() ? QStringLiteral("0,0") : scale);
}

} // namespace lumora::fcs
