/*
 * Holds one dye and reads and writes its dye block. The names live in two parallel lists,
 * synonyms_ and compactedSynonyms_; AddSynonym, ClearSynonyms and SetSynonym leave the second list
 * to a later CompactSynonyms. SaveToBytes builds the block in memory and LoadFromBytes parses it,
 * so their field orders must stay the same; the points of both curves go through WritePoints and
 * ReadPoints.
 */
#include "spectra/dyes/dye_spectrum.h"

#include "common/ascii_text.h"
#include "common/error.h"
#include "common/number_text.h"
#include "common/stream_tools.h"
#include "common/text_helpers.h"

#include <QFile>
#include <QSysInfo>
#include <QtEndian>
#include <algorithm>
#include <cstddef>
#include <cstring>

namespace lumora::spectra {

using namespace lumora::common;

namespace {

// Writes the count as an Int32 and then the raw points, 8 bytes each; an empty curve writes just
// the count 0.
void WritePoints(ByteWriter& writer, const TQZPointList& curve) {
    const std::span<const TPointF> points = curve.Points();
    writer.WriteInt32(int32_t(points.size()));
    if (points.empty())
        return;
    // A point is two little-endian Singles, as TPointF lies in memory.
    char* out = writer.Extend(qsizetype(points.size_bytes()));
    // A little-endian host copies the points at once; a big-endian one swaps X and Y one by one
    // into the same layout.
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        std::memcpy(out, points.data(), points.size_bytes());
    } else {
        for (const TPointF& p : points) {
            qToLittleEndian(p.X, out);
            qToLittleEndian(p.Y, out + 4);
            out += 8;
        }
    }
}

// The count comes first; the points are checked against the bytes left before anything is
// allocated, and bytes that end inside the list are a read error, not a shorter curve.
void ReadPoints(ByteReader& reader, TQZPointList& curve, TPointBlock* block) {
    // Resetting first means a count of 0 or below leaves an empty curve rather than the old
    // points.
    curve.Reset();
    const int32_t count = reader.ReadInt32();
    if (count <= 0)
        return;
    reader.CheckCount(count, 8);
    const char* bytes = reader.Take(qint64(count) * 8);
    if (block != nullptr) {
        // With a block, the points are left to the block's Place instead of a new vector.
        block->Place(bytes, size_t(count), curve);
        return;
    }
    // A point is two little-endian Singles, as TPointF lies in memory.
    static_assert(sizeof(TPointF) == 8 && offsetof(TPointF, Y) == 4);
    std::vector<TPointF> points(static_cast<size_t>(count));
    std::memcpy(points.data(), bytes, size_t(count) * 8);
    if constexpr (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        for (TPointF& p : points)
            p = TPointF{qFromLittleEndian(p.X), qFromLittleEndian(p.Y)};
    curve.SetPoints(std::move(points));
}

} // namespace

TQZSpectrum::TQZSpectrum(std::span<const TPointF> abs, std::span<const TPointF> ems,
                         const QString& dyeName)
    : em(ems), ex(abs) {
    SetDye(dyeName);
}

void TQZSpectrum::Assign(const TQZSpectrum* source) {
    if (source == nullptr)
        throw Error("Source is nil");
    if (source == this)
        return;
    ExValue = source->ExValue;
    IUPAC = source->IUPAC;
    BadWL = source->BadWL;
    Smiles = source->Smiles;
    Formula = source->Formula;
    PubChem = source->PubChem;
    Checked = source->Checked;
    synonyms_ = source->synonyms_;
    compactedSynonyms_ = source->compactedSynonyms_;
    em.Assign(&source->em);
    ex.Assign(&source->ex);
}

void TQZSpectrum::AssignSpectrum(std::span<const TPointF> abs, std::span<const TPointF> ems) {
    ex.Reset();
    em.Reset();
    for (const TPointF& p : abs)
        ex.Add(p);
    for (const TPointF& p : ems)
        em.Add(p);
}

void TQZSpectrum::SetDye(const QString& value) {
    // A dye with no names yet gets its name as the only synonym, and the compacted list is rebuilt
    // to match it.
    if (synonyms_.isEmpty()) {
        synonyms_.append(value);
        compactedSynonyms_.clear();
        compactedSynonyms_.append(CompactString(value));
        return;
    }
    synonyms_[0] = value;
    // After AddSynonym without CompactSynonyms the compacted list may still be empty.
    if (compactedSynonyms_.isEmpty())
        compactedSynonyms_.append(CompactString(value));
    else
        compactedSynonyms_[0] = CompactString(value);
}

QString TQZSpectrum::SynonymsDelimitedText() const {
    return synonyms_.join(u',');
}

void TQZSpectrum::SetSynonymsDelimitedText(const QString& text) {
    // Split without trimming: "FITC, Alexa 488" gives the second name with a leading blank, and an
    // empty text gives one empty synonym.
    synonyms_ = text.split(u',');
    CompactSynonyms();
}

void TQZSpectrum::AddSynonym(const QString& value) {
    synonyms_.append(value);
}

void TQZSpectrum::ClearSynonyms() {
    synonyms_.clear();
}

void TQZSpectrum::SetSynonym(int n, const QString& value) {
    if (n >= 0 && n < synonyms_.size()) {
        synonyms_[n] = value;
        return;
    }
    // Pads with empty synonyms so that value lands at index n: with two synonyms, n = 4 adds empty
    // ones at 2 and 3 and the value at 4. A negative n just appends.
    while (n >= 0 && synonyms_.size() < n)
        synonyms_.append(QString());
    synonyms_.append(value);
}

QString TQZSpectrum::GetSynonym(int n) const {
    return (n >= 0 && n < synonyms_.size()) ? synonyms_[n] : QString();
}

// Rebuilds the compacted list entry for entry, so index i of both lists names the same synonym
// again.
void TQZSpectrum::CompactSynonyms() {
    compactedSynonyms_.clear();
    compactedSynonyms_.reserve(synonyms_.size());
    for (const QString& s : std::as_const(synonyms_))
        compactedSynonyms_.append(CompactString(s));
}

void TQZSpectrum::Replace(const QString& str, const QString& withStr) {
    if (str.isEmpty())
        return;
    // Case folded for every letter, as Contains and Match do.
    for (QString& s : synonyms_)
        s.replace(str, withStr, Qt::CaseInsensitive);
    CompactSynonyms();
}

bool TQZSpectrum::Contains(const QString& aDye) const {
    auto isSynonym = [this](QStringView name) {
        for (const QString& s : synonyms_)
            if (s.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // The whole trimmed text is tried first, so a name that itself holds a comma can match; then
    // each part: "FITC, Alexa 488" matches a dye whose synonyms include "Alexa 488".
    const QString t = TrimControl(aDye);
    if (isSynonym(t))
        return true;
    for (QStringView part : QStringView(t).split(u','))
        if (isSynonym(TrimControl(part)))
            return true;
    return false;
}

QString TQZSpectrum::Match(const QString& str) const {
    if (str.isEmpty())
        return QString();
    // The test runs on the comma-joined names, so str may span two of them.
    const QString joined = synonyms_.join(u',');
    if (joined.contains(str, Qt::CaseInsensitive))
        return joined;
    return QString();
}

QString TQZSpectrum::MatchCompacted(const QString& str) const {
    // Only indices present in both lists are compared, since the compacted list may lag after
    // AddSynonym.
    const qsizetype n = std::min(synonyms_.size(), compactedSynonyms_.size());
    for (qsizetype i = 0; i < n; ++i)
        if (AsciiSameText(compactedSynonyms_[i], str))
            return synonyms_[i];
    return QString();
}

QString TQZSpectrum::ContainsCompacted(const QString& str) const {
    const QString upper = AsciiUpperCase(str);
    const qsizetype n = std::min(synonyms_.size(), compactedSynonyms_.size());
    // Empty compacted synonyms are skipped because every text contains the empty string; both
    // sides are upper-cased in ASCII before the substring test.
    for (qsizetype i = 0; i < n; ++i)
        if (!compactedSynonyms_[i].isEmpty() &&
            upper.contains(AsciiUpperCase(compactedSynonyms_[i])))
            return synonyms_[i];
    return QString();
}

int TQZSpectrum::MatchDist(const QString& str) const {
    int best = 0;
    for (const QString& s : synonyms_)
        best = std::max(best, CommonSubstringScore(str, s, false));
    return best;
}

QString TQZSpectrum::ClosestMatch(const QString& str, double& d) const {
    // d is reset to 1.0 first, so the incoming value never limits the search; on a tie the earlier
    // synonym is kept.
    d = 1.0;
    QString result;
    const uint16_t options = StringDistanceOptions(true, true);
    for (const QString& s : synonyms_) {
        const double x = JaroWinklerDistance(str, s, options, 0.1);
        if (x < d) {
            d = x;
            result = s;
        }
    }
    return result;
}

void TQZSpectrum::Normalize() {
    NormalizeCurve(&em);
    NormalizeCurve(&ex);
}

float TQZSpectrum::MaxWL() const {
    return std::max(MaxWLex(), MaxWLem());
}

float TQZSpectrum::MinWL() const {
    return std::min(MinWLex(), MinWLem());
}

float TQZSpectrum::BandArea(const TQZFilter& f) const {
    float start, finish;
    if (AsciiSameText(f.Width, u"LP")) {
        start = f.Center;
        finish = 10000.0f;
    } else if (AsciiSameText(f.Width, u"SP")) {
        start = 0.0f;
        finish = f.Center;
    } else {
        double w = 0.0;
        if (!TryStrToFloat(f.Width, w))
            w = 0.0;
        start = float(f.Center - w / 2);
        finish = float(f.Center + w / 2);
    }
    return ex.Value(f.Laser) * em.BandArea(start, finish);
}

TAlphaColor TQZSpectrum::Color() const {
    return OpaqueColor(SpectrumColor(em.Points()));
}

void TQZSpectrum::SaveToStream(QIODevice& st) const {
    QByteArray bytes;
    ByteWriter writer(bytes);
    SaveToBytes(writer);
    // The whole block is built first and written in one call; a short write raises "Stream write
    // error".
    if (st.write(bytes) != bytes.size())
        throw Error("Stream write error");
}

void TQZSpectrum::SaveToBytes(ByteWriter& writer) const {
    // This order is the order LoadFromBytes reads for version 5: flag, four texts, synonyms,
    // emission, excitation.
    writer.WriteInt32(kDyeBlockVersion);
    writer.WriteByte(BadWL ? 1 : 0);
    writer.WriteUnicodeString(IUPAC);
    writer.WriteUnicodeString(Smiles);
    writer.WriteUnicodeString(Formula);
    writer.WriteUnicodeString(PubChem);
    writer.WriteStringList(&synonyms_);
    WritePoints(writer, em);
    WritePoints(writer, ex);
}

TQZSpectrum TQZSpectrum::FromDyeFile(const QString& fileName,
                                     const std::function<void(const QString&)>& showMessage) {
    TQZSpectrum dye;
    if (fileName.isEmpty())
        return dye;
    QFile file(fileName);
    try {
        if (!file.open(QIODevice::ReadOnly))
            throw Error(
                QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
        dye.LoadFromStream(file);
    } catch (const std::exception& e) {
        if (showMessage)
            showMessage(QString::fromUtf8(e.what()));
    }
    return dye;
}

void TQZSpectrum::LoadFromStream(QIODevice& st) {
    const QByteArray rest = PeekRest(st);
    ByteReader reader(rest);
    const MoveOnAfterReading moveOn(st, reader);
    LoadFromBytes(reader);
}

void TQZSpectrum::LoadFromBytes(ByteReader& reader, TPointBlock* block) {
    // Each version adds fields to the one before it: 2 adds the BadWL byte, 3 the four texts, 4 a
    // dye name after an unused string, and 5 and above the synonym list. Fields that an older
    // block lacks keep their current values.
    const int32_t version = reader.ReadInt32();
    if (version > 1)
        BadWL = reader.ReadByte() != 0;
    if (version > 2) {
        IUPAC = reader.ReadUnicodeString();
        Smiles = reader.ReadUnicodeString();
        Formula = reader.ReadUnicodeString();
        PubChem = reader.ReadUnicodeString();
    }
    if (version > 4) {
        reader.ReadStringList(synonyms_);
        CompactSynonyms();
    } else if (version == 4) {
        reader.ReadUnicodeString(); // a field of that version that nothing uses
        SetDye(reader.ReadUnicodeString());
    }
    ReadPoints(reader, em, block);
    ReadPoints(reader, ex, block);
    // Version 1 blocks may hold unsorted wavelengths: each curve is sorted when it is out of
    // order, and BadWL, which that version lacks, is cleared.
    if (version == 1) {
        if (!em.IsWLCorrect())
            em.SortWL();
        if (!ex.IsWLCorrect())
            ex.SortWL();
        BadWL = false;
    }
}

} // namespace lumora::spectra
