/*
 * Reads one data set of an FCS file from a TFCStream and writes a byte copy of it to another
 * device. The constructor checks the magic, reads the header's three offset pairs and parses the
 * TEXT. When a parameter selection is given it parses the TEXT a second time without it, so the
 * decoder sees every parameter's width. It then checks the segments, loads events and converts
 * logarithmic values, and finally reads spillover and log display flags. Segment decides between
 * header offsets and TEXT keywords, and every offset counts from Offset, the data set's first byte
 * in the stream. WriteTo appends the source's header, TEXT and segments, recomputing offsets until
 * the TEXT's own length stops changing.
 */
#include "fcs/fcs_dataset.h"

#include "common/ascii_text.h"
#include "common/error.h"
#include "common/error_log.h"
#include "common/number_text.h"
#include "common/text_helpers.h"
#include "fcs/fcs_date_keywords.h"
#include "fcs/fcs_error.h"
#include "fcs/fcs_stream.h"
#include "fcs/fcs_text_keywords.h"
#include "fcs/fcs_writer.h"
#include "fcs/keyword_numbers.h"
#include "fcs/raw_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumora::fcs {

namespace {

// 3 bytes of magic, 7 of version and three 8-digit start/stop pairs: 3 + 7 + 48 = 58.
constexpr int64_t kHeaderSize = 58;

// A missing or non-numeric keyword gives 0, which the callers read as no segment.
int64_t KeywordOffset(const TText& text, const char* key) {
    int64_t v = 0;
    if (!TryStrToInt64(common::TrimControl(text.GetValue(QLatin1String(key))), v))
        return 0;
    return v;
}

// The ranges are inclusive: [58,100] and [100,200] overlap because they share byte 100.
bool Overlap(int64_t a0, int64_t a1, int64_t b0, int64_t b1) {
    return a0 <= b1 && b0 <= a1;
}

} // namespace

// Offset and ParentSize are taken before reading, so every header offset counts from this data
// set's first byte. An unknown magic marks the stream bad and returns before Header and Text are
// made.
TDataSet::TDataSet(TFCStream& src, const QStringList& ParList, int32_t adecimate, bool LoadData,
                   common::TOnProgress2 Progress, int32_t FirstCell)
    : Parent(&src), OnProgress(std::move(Progress)) {
    data.SetSize(0, 0, true);
    Offset = src.Position();
    ParentSize = src.Size();
    const QByteArray magic = src.ReadStr(3);
    if (magic != "FCS" && magic != "ACS") {
        common::ErrorMessage(QStringLiteral("File ") + src.fname +
                             QStringLiteral(" does not look like FCS file!"));
        src.badfile = true;
        return;
    }
    if (ParentSize - Offset < kHeaderSize)
        throw EFCSBadFile("File size is smaller then it is supposed to be");
    Version = QString::fromLatin1(src.ReadStr(7)).trimmed();
    Header = std::make_unique<THeader>();
    try {
        // The pairs are TEXT, DATA and ANALYSIS, in bounds[0..2]. An EFCSBadFile passes on
        // unchanged before the general handler could wrap it.
        for (int i = 0; i < 3; ++i) {
            const int64_t start = src.ReadInt(8);
            const int64_t stop = src.ReadInt(8);
            Header->Add(start, stop);
        }
    } catch (const EFCSBadFile&) {
        throw;
    } catch (const lumora::Error& e) {
        // A segment offset that is no number is damage like any other.
        throw EFCSBadFile(e.message());
    }
    // Offsets are inclusive, so the TEXT's last byte must be below the size counted from Offset:
    // with 1000 bytes, stop 999 fits and 1000 does not.
    const TStartStop textBounds = Header->bounds[0];
    if (textBounds.start < kHeaderSize || textBounds.stop < textBounds.start ||
        textBounds.stop >= ParentSize - Offset)
        throw EFCSBadFile("TEXT segment lies outside the file");
    src.SetPosition(Offset + textBounds.start);
    Text = std::make_unique<TText>(ParList, *this, Header->Len(0), adecimate);
    filePars_ = Text->pars;
    // The second parse has no selection and no decimation. The flags as the first parse left them
    // are put back over whatever the second parse sets.
    if (!ParList.isEmpty() && Text->DataType != 0) {
        // The events hold every parameter of the file: decode with all their widths.
        src.SetPosition(Offset + textBounds.start);
        const bool ni = notimplemented, comp = compressed;
        filePars_ = TText({}, *this, Header->Len(0), 0).pars;
        notimplemented = ni;
        compressed = comp;
    }
    // Segments are checked before any event is read. Logarithmic conversion needs loaded data,
    // while spillover and log flags come from the TEXT alone.
    if (Text->DataType != 0)
        CheckSegments();
    if (LoadData && Text->DataType != 0)
        LoadEvents(FirstCell, ParList);
    if (LoadData)
        ConvertLogarithmic();
    Text->ReadSpillover(spillover, SpillInds);
    FindLogPars();
}

void TDataSet::CheckSegments() {
    const TStartStop t = Header->bounds[0];
    // A DATA or ANALYSIS segment that runs past the end of the file is read up to there: its
    // events end early.
    const int64_t ds = DataStart(), de = DataStop();
    // de == ds - 1 marks an empty DATA segment: ds 100 with de 99 passes, while de 98 throws. A
    // start of 0 needs an end of 0.
    if (ds < 0 || (ds > 0 && de < ds - 1) || (ds == 0 && de != 0))
        throw EFCSBadFile("DATA segment lies outside the file");
    if (ds > 0 && de >= ds && (ds < kHeaderSize || Overlap(ds, de, t.start, t.stop)))
        throw EFCSBadFile("DATA segment overlaps another segment");
    const int64_t as = AnalysisStart(), ae = AnalysisStop();
    // ANALYSIS is optional. When present it may not touch the header, the TEXT or a non-empty DATA
    // segment.
    if (as > 0) {
        if (ae < as)
            throw EFCSBadFile("ANALYSIS segment lies outside the file");
        if (as < kHeaderSize || Overlap(as, ae, t.start, t.stop) ||
            (de >= ds && ds > 0 && Overlap(as, ae, ds, de)))
            throw EFCSBadFile("ANALYSIS segment overlaps another segment");
    }
    if (notimplemented)
        return;
    // Packed values wider than 32 bits are refused because ReadUB returns 32 bits.
    for (const TPar& p : filePars_)
        if (compressed && Text->DataType == 'I' && p.bits > 32)
            throw EFCSBadFile("Bit width of a packed value is above 32");
    if (Text->tot < 0)
        throw EFCSBadFile("Event count is negative");
}

// Keeps the tot field and the $TOT keyword in step.
void TDataSet::SetEventCount(int32_t Value) {
    Text->tot = Value;
    Set_TOT(*Text, Value);
}

// The sample count is clamped at 0, while tot takes the value as given.
void TDataSet::SetSize(int32_t EventCount) {
    SetEventCount(EventCount);
    data.SetSampleCount(std::max(EventCount, 0));
}

void TDataSet::SetParShortName(int n, const QString& AValue) {
    Set_PnN(*Text, n, common::TrimControl(AValue));
}

void TDataSet::SetParLongName(int n, const QString& AValue) {
    Set_PnS(*Text, n, common::TrimControl(AValue));
}

void TDataSet::FillComboBox(QStringList& box) const {
    box.clear();
    for (int i = 0; i < ParCountAfter(); ++i)
        box.append(ParName(i));
}

// Uses $FIL when it holds more than control characters, else the nonstandard FILE keyword.
QString TDataSet::FCSHeaderfilename() const {
    const QString fil = Text->GetValue(QStringLiteral("$FIL"));
    if (!common::TrimControl(fil).isEmpty())
        return fil;
    return Text->GetValue(QStringLiteral("FILE"));
}

common::TDateTime TDataSet::DateTime() const {
    if (!Text)
        return 0;
    const auto dateAndTime = [this] {
        return ParseFcsDateTime(Text->GetValue(QStringLiteral("$DATE")),
                                Text->GetValue(QStringLiteral("$BTIM")));
    };
    // Version 3.2 prefers $BEGINDATETIME and falls back to $DATE with $BTIM when that parses to 0.
    // Version 3.1 uses $DATE with $BTIM, and every other version gives 0.
    if (Version.compare(QLatin1String("3.2"), Qt::CaseInsensitive) == 0) {
        const common::TDateTime begin =
            common::ParseIso8601(Text->GetValue(QStringLiteral("$BEGINDATETIME")));
        return begin != 0 ? begin : dateAndTime();
    }
    if (Version.compare(QLatin1String("3.1"), Qt::CaseInsensitive) == 0)
        return dateAndTime();
    return 0;
}

QString TDataSet::ParName(int par) const {
    if (!Text || par < 0 || size_t(par) >= Text->pars.size())
        return {};
    return Text->pars[size_t(par)].name;
}

// The first parameter whose name contains TIME in any ASCII case, 0-based, or -1 when none. This
// is separate from Text->TimePar, which is 1-based.
int TDataSet::TimePar() const {
    for (int i = 0; i < ParCountAfter(); ++i)
        if (common::AsciiUpperCase(ParName(i)).contains(QLatin1String("TIME")))
            return i;
    return -1;
}

bool TDataSet::LogScale(int par) const {
    return Text && par >= 0 && size_t(par) < Text->pars.size() &&
           Text->pars[size_t(par)].decade > 0;
}

// Nonzero header fields come first, with each zero field filled from its keyword. The keyword pair
// wins outright when it starts after the header, ends inside the file and misses the TEXT. For
// example, a header DATA pair of 0 0 with a fitting $BEGINDATA and $ENDDATA gives the keywords.
TStartStop TDataSet::Segment(const TText& text, int entry, const char* beginKey,
                             const char* endKey) const {
    const TStartStop h = Header && size_t(entry) < Header->bounds.size()
                             ? Header->bounds[size_t(entry)]
                             : TStartStop{};
    const TStartStop keywords{KeywordOffset(text, beginKey), KeywordOffset(text, endKey)};
    const TStartStop header{h.start > 0 ? h.start : keywords.start,
                            h.stop > 0 ? h.stop : keywords.stop};
    // Some instruments write header offsets that disagree with the TEXT: the TEXT's hold when
    // they describe a segment past the header and the TEXT that ends inside the file.
    const TStartStop t = Header && !Header->bounds.empty() ? Header->bounds[0] : TStartStop{};
    const bool keywordsFit = keywords.start >= kHeaderSize && keywords.stop >= keywords.start &&
                             keywords.stop < ParentSize - Offset &&
                             !Overlap(keywords.start, keywords.stop, t.start, t.stop);
    return keywordsFit ? keywords : header;
}

int64_t TDataSet::DataStart(const TText& text) const {
    return Segment(text, 1, "$BEGINDATA", "$ENDDATA").start;
}

int64_t TDataSet::DataStop(const TText& text) const {
    return Segment(text, 1, "$BEGINDATA", "$ENDDATA").stop;
}

int64_t TDataSet::AnalysisStart() const {
    return Segment(*Text, 2, "$BEGINANALYSIS", "$ENDANALYSIS").start;
}

int64_t TDataSet::AnalysisStop() const {
    return Segment(*Text, 2, "$BEGINANALYSIS", "$ENDANALYSIS").stop;
}

// Any exception from finding the start becomes a lumora::Error; the stream is then placed at the
// DATA's first byte.
void TDataSet::BeginData() {
    int64_t start = 0;
    try {
        start = DataStart();
    } catch (const std::exception&) {
        throw lumora::Error("BEGINDATA parameter is invalid");
    }
    Parent->SetPosition(Offset + start);
}

int64_t TDataSet::OffsetToNextDataSet() const {
    if (!Text)
        return 0;
    // An empty or absent $NEXTDATA gives 0.
    const QString text = Text->GetValue(QStringLiteral("$NEXTDATA")).trimmed();
    return text.isEmpty() ? 0 : StrToInt64(text);
}

int64_t TDataSet::Read(char* buffer, int64_t count) {
    return Parent->Read(buffer, count);
}

// Gives 0, never a negative count, when the position is past the end.
int64_t TDataSet::BytesLeft() {
    return std::max<int64_t>(0, Parent->Size() - Parent->Position());
}

// Keeps the message on the data set and also sends it to the error log.
void TDataSet::ShowMessage(const QString& text) {
    Messages.append(text);
    common::ErrorMessage(text);
}

// Rows are indexed by parameter: rows[j] holds parameter j's values. Floats become 10^v. Integers
// become f*10^(d*v/r), with r the resolution and f the intersect (0 taken as 1): d 4, r 1024 and v
// 512 give 10^2 = 100. An overflow is capped at the largest double.
void TDataSet::ConvertLogarithmic() {
    if (!Text || data.FeatureCount() == 0)
        return;
    common::SingleMatrix& rows = const_cast<common::SingleMatrix&>(*data.Mat());
    for (int j = 0; j < ParCountAfter() && size_t(j) < rows.size(); ++j) {
        TPar& par = Text->pars[size_t(j)];
        const float d = float(par.decade);
        if (d == 0)
            continue;
        common::SingleVector& values = rows[size_t(j)];
        const auto pow10 = [](double x) {
            const double r = std::pow(10.0, x);
            return std::isinf(r) ? std::numeric_limits<double>::max() : r;
        };
        if (par.DataType == 'D' || par.DataType == 'F') {
            for (float& v : values)
                v = float(pow10(v));
        } else {
            float r = float(par.resolution);
            float f = float(par.intersect);
            if (f == 0)
                f = 1;
            // Without a resolution, r is the smallest power of two at least the ceiling of the
            // largest value, at most 2^31: a largest value of 1000 gives 1024.
            if (r <= 0) {
                float largest = 0;
                for (float v : values)
                    largest = std::max(largest, v);
                const double target = std::ceil(double(largest));
                double p = 1;
                for (int i = 0; i < 31 && p < target; ++i)
                    p *= 2;
                r = float(p);
            }
            if (r > 0)
                for (float& v : values)
                    v = float(double(f) * pow10(double(d) * double(v) / double(r)));
        }
        // The parameter is marked linear ($PnE 0,0 and decade 0) so it is not converted again,
        // while $PnD keeps a logarithmic display over d decades.
        par.decade = 0;
        par.intersect = 0;
        const QString p = QStringLiteral("$P") + QString::number(j + 1);
        Text->SetValue(p + u'E', QStringLiteral("0.0,0.0"));
        Text->SetValue(p + u'D', QStringLiteral("Logarithmic,") + common::FloatToStr(double(d)) +
                                     QStringLiteral(",0.1"));
    }
}

// Resizes every per-parameter table to ParCountAfter and resets it, and the 1-based time parameter
// stays linear. A parameter is logarithmic when $PnD (or PnD when $PnD is absent) contains LOG,
// its DISPLAY value is LOG, or its decade is positive. The $PnD that ConvertLogarithmic writes
// still contains LOG.
void TDataSet::FindLogPars() {
    const int n = ParCountAfter();
    const size_t count = size_t(std::max(n, 0));
    logpar.assign(count, false);
    mins.assign(count, 0);
    maxs.assign(count, 0);
    means.assign(count, 0);
    sigmas.assign(count, 0);
    Scales.assign(count, common::TScale());
    ParData.assign(count, common::TMinMax());
    for (int i = 0; i < n; ++i) {
        if (i == Text->TimePar - 1)
            continue;
        const QString p = QString::number(i + 1);
        QString d = Text->GetValue(QStringLiteral("$P") + p + u'D');
        if (!Text->ContainsKey(QStringLiteral("$P") + p + u'D'))
            d = Text->GetValue(QStringLiteral("P") + p + u'D');
        logpar[size_t(i)] =
            common::AsciiUpperCase(d).contains(QLatin1String("LOG")) ||
            common::AsciiSameText(Text->ParOfParValue(i + 1, QStringLiteral("DISPLAY")), u"LOG") ||
            LogScale(i);
    }
}

} // namespace lumora::fcs

namespace lumora::fcs {

namespace {

// The largest number an 8-digit header field holds. A segment ending past it is given as 0 0 in
// the header and stated only in the TEXT.
constexpr int64_t kLargestField = 99999999;
// Segments are copied 1 MiB at a time.
constexpr int64_t kCopyBlock = 1 << 20;

// Fails unless the seek succeeds and every byte is written.
void WriteAt(QIODevice& f, int64_t pos, const QByteArray& bytes) {
    if (!f.seek(pos) || f.write(bytes) != bytes.size())
        throw lumora::Error("Stream write error");
}

// Right-justified to 8 characters: 58 becomes six spaces followed by 58.
QByteArray Field8(int64_t v) {
    return QByteArray::number(qlonglong(v)).rightJustified(8, ' ');
}

} // namespace

namespace {

// Keywords that describe the DATA, its place or the file's chain: a copy of the DATA keeps
// the source's, whatever the reader made of them (decimation, parameter selection, the
// conversion of logarithmic values).
bool DescribesTheData(const QString& key) {
    // Parameter keywords are recognised by ParKey or GetParNum; the rest are compared by name,
    // ASCII case-insensitively.
    static const QStringList keys = {
        "$BEGINDATA", "$ENDDATA", "$BEGINANALYSIS", "$ENDANALYSIS", "$BEGINSTEXT", "$ENDSTEXT",
        "$NEXTDATA",  "$TOT",     "$PAR",           "$MODE",        "$BYTEORD",    "$DATATYPE",
        "$SPILLOVER", "SPILL",    "SPILLOVER",      "SPILOVER",     "$COMP"};
    QString prefix, suffix;
    return TText::ParKey(key, prefix, suffix) > 0 || TText::GetParNum(key) >= 0 ||
           std::any_of(keys.begin(), keys.end(),
                       [&](const QString& k) { return common::AsciiSameText(k, key); });
}

// A segment of the source copied as it is and moved on by the shift.
struct TCopiedSegment {
    int64_t start = 0; // in the source, from the data set's first byte; 0: none
    int64_t len = 0;
    const char* beginKey;
    const char* endKey;
    int headerEntry; // -1: stated in the TEXT only
};

} // namespace

// The copy is appended at p0, the device's current end, and every offset written counts from p0.
// The TEXT keeps the source's start ts.
void TDataSet::WriteTo(QIODevice& f, bool chainContinues) {
    const int64_t p0 = f.size();
    const int64_t srcSize = ParentSize - Offset;
    const int64_t ts = Header->bounds[0].start;

    // The TEXT as the file holds it: it describes the DATA that is copied. The reader's own
    // changes (selected and renumbered parameters, thinned $TOT, linear $PnE after converting
    // logarithmic values) describe the decoded events, not these bytes.
    Parent->SetPosition(Offset + ts);
    TRawText text(Parent->ReadStr(int(std::clamp<int64_t>(Header->Len(0), 0, INT32_MAX))));
    // Keywords set on the data set since it was read (a comment, an operator) go along; those
    // that describe the DATA or a parameter stay the source's.
    const QHash<QByteArray, QByteArray> source = text.Values();
    // A keyword is looked up by its upper-case form and written only when the source lacks it or
    // its value differs after trimming control characters.
    for (const auto& [key, value] : *Text) {
        if (DescribesTheData(key))
            continue;
        const QByteArray k = key.toUtf8();
        const auto it = source.constFind(k.toUpper());
        if (it == source.constEnd() || *it != common::TrimControl(value).toUtf8())
            text.Set(k, value.toUtf8());
    }
    // FCS 3.2 requires the cytometer; a copy that does not name one was made by this program.
    bool ok = false;
    if (Version.toDouble(&ok) >= 3.2 && ok &&
        common::TrimControl(QString::fromUtf8(text.Value("$CYT"))).isEmpty())
        text.Set("$CYT", TFCSWrite::DefaultCytometer().toUtf8());

    // Clips a source range to the source: with 1000 bytes, start 900 and stop 1200 give length
    // 100. A start of 0 or past the end gives no segment.
    const auto clipped = [&](int64_t start, int64_t stop) -> std::pair<int64_t, int64_t> {
        if (start <= 0 || start >= srcSize)
            return {0, 0};
        const int64_t len = std::min(stop, srcSize - 1) - start + 1;
        return len > 0 ? std::pair{start, len} : std::pair<int64_t, int64_t>{0, 0};
    };
    // The order is DATA, ANALYSIS, then the supplemental TEXT, whose place comes from the TEXT
    // keywords alone.
    std::vector<TCopiedSegment> segments;
    {
        const auto [s0, l0] = clipped(DataStart(), DataStop());
        segments.push_back({s0, l0, "$BEGINDATA", "$ENDDATA", 1});
        const int64_t as = AnalysisStart();
        const auto [s1, l1] = as > 0 ? clipped(as, AnalysisStop()) : std::pair<int64_t, int64_t>{};
        segments.push_back({s1, l1, "$BEGINANALYSIS", "$ENDANALYSIS", 2});
        int64_t bs = 0, es = 0;
        TryStrToInt64(QString::fromUtf8(text.Value("$BEGINSTEXT")), bs);
        TryStrToInt64(QString::fromUtf8(text.Value("$ENDSTEXT")), es);
        const auto [s2, l2] = clipped(bs, es);
        segments.push_back({s2, l2, "$BEGINSTEXT", "$ENDSTEXT", -1});
    }

    // The shift s moves the segments behind the TEXT past it when it grew; $NEXTDATA states the
    // copy's own length. Both change the TEXT's length again: repeat until they settle.
    int64_t s = 0, next = 0, h = 0;
    // Each round writes the offsets, measures h, the TEXT's last byte, and raises s so that moved
    // segments start after it. A TEXT ending at 1100 with DATA at 1000 gives s 101, putting DATA
    // at 1101. Longer offset numbers can lengthen the TEXT again, so the loop ends only when s and
    // next both hold, or fails after 16 rounds.
    for (int round = 0;; ++round) {
        if (round == 16)
            throw lumora::Error("The TEXT of the copy does not settle");
        for (const TCopiedSegment& g : segments) {
            if (g.len == 0) {
                // An empty segment's keywords are set to 0 only when the TEXT already names them,
                // except DATA, which is always stated.
                if (text.Contains(g.beginKey) || text.Contains(g.endKey) ||
                    QByteArray(g.beginKey) == "$BEGINDATA") {
                    text.SetNumber(g.beginKey, 0);
                    text.SetNumber(g.endKey, 0);
                }
                continue;
            }
            // Segments before the TEXT keep their place; only those after it move by s.
            const int64_t at = g.start > ts ? g.start + s : g.start;
            text.SetNumber(g.beginKey, at);
            text.SetNumber(g.endKey, at + g.len - 1);
        }
        // Written when the chain goes on or the source has the keyword; in the second case next
        // stays 0.
        if (chainContinues || text.Contains("$NEXTDATA"))
            text.SetNumber("$NEXTDATA", next);
        h = ts + text.Bytes().size() - 1;
        int64_t shift = s, end = h;
        for (const TCopiedSegment& g : segments) {
            if (g.len == 0 || g.start <= ts)
                continue;
            if (h >= g.start + s)
                shift = std::max(shift, h - g.start + 1);
        }
        for (const TCopiedSegment& g : segments)
            if (g.len > 0)
                end = std::max(end, (g.start > ts ? g.start + shift : g.start) + g.len - 1);
        // One past the copy's last byte, counted from p0, or 0 when the chain ends here.
        const int64_t nextNow = chainContinues ? end + 1 : 0;
        if (shift == s && nextNow == next)
            break;
        s = shift;
        next = nextNow;
    }

    Parent->SetPosition(Offset);
    // The first 18 bytes hold the magic, the version and the TEXT start field, unchanged since the
    // TEXT stays at ts. Spaces fill the rest up to ts before the new 40 bytes of fields overwrite
    // bytes 18 to 57.
    WriteAt(f, p0, Parent->ReadStr(18).leftJustified(18, ' '));
    WriteAt(f, p0 + 18, QByteArray(int(std::max<int64_t>(ts - 18, 0)), ' '));
    WriteAt(f, p0 + ts, text.Bytes());

    QByteArray fields = Field8(h);
    for (const TCopiedSegment& g : segments) { // DATA, then ANALYSIS
        if (g.headerEntry < 0)
            continue;
        const int64_t at = g.start > ts ? g.start + s : g.start;
        // A segment ending beyond kLargestField is written as 0 0 and found through the TEXT.
        const bool inHeader = g.len > 0 && at + g.len - 1 <= kLargestField;
        fields += Field8(inHeader ? at : 0) + Field8(inHeader ? at + g.len - 1 : 0);
    }
    WriteAt(f, p0 + 18, fields);

    // Each segment is copied from its source start to its shifted place; an empty read ends that
    // copy early.
    for (const TCopiedSegment& g : segments) {
        if (g.len == 0)
            continue;
        Parent->SetPosition(Offset + g.start);
        if (!f.seek(p0 + (g.start > ts ? g.start + s : g.start)))
            throw lumora::Error("Stream write error");
        int64_t len = g.len;
        while (len > 0) {
            const QByteArray block = Parent->ReadStr(int(std::min(len, kCopyBlock)));
            if (block.isEmpty())
                break;
            if (f.write(block) != block.size())
                throw lumora::Error("Stream write error");
            len -= block.size();
        }
    }
    // The next data set of the chain starts where $NEXTDATA says, right after this one.
    if (chainContinues && f.size() < p0 + next && (!f.seek(p0 + next - 1) || f.write(" ", 1) != 1))
        throw lumora::Error("Stream write error");
}

} // namespace lumora::fcs
