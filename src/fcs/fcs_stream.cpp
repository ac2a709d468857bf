/*
 * Opens an FCS source, decodes each data set of its $NEXTDATA chain into a TDataSet, and offers
 * the byte, text, number and bit reads that the data sets decode with. Either constructor sets
 * fstream, and the object owns the device only when it opened the file itself; then ReadAll reads
 * the first data set at offset 0 and follows each data set's offset to the next one. A seek and
 * every read except ReadUB reset bitnum, so a run of ReadUB calls must not be interleaved with
 * other reads. SaveAs writes back the data sets that have a TEXT segment.
 */
#include "fcs/fcs_stream.h"

#include "common/error.h"
#include "common/system_log.h"
#include "common/whole_file_writer.h"
#include "fcs/fcs_dataset.h"
#include "fcs/fcs_error.h"
#include "fcs/keyword_numbers.h"

#include <QFile>
#include <QFileInfo>

namespace lumora::fcs {

TFCStream::TFCStream(const QString& Filename, const QStringList& ParList, int32_t aDecimate,
                     bool LoadData, common::TOnProgress2 Progress, int32_t FirstCell) {
    fname = Filename;
    if (!QFileInfo::exists(Filename)) {
        badfile = true;
        return;
    }
    try {
        auto file = std::make_unique<QFile>(Filename);
        if (!file->open(QIODevice::ReadOnly))
            throw lumora::Error(QStringLiteral("Cannot open file ") + Filename);
        // owned_ keeps the opened file alive and fstream points into it; the stream constructor
        // leaves owned_ empty and uses the caller's device.
        owned_ = std::move(file);
        fstream = owned_.get();
        ReadAll(ParList, aDecimate, LoadData, Progress, FirstCell);
    } catch (const std::exception& e) {
        badfile = true;
        if (common::TSyslog* log = common::SystemLog())
            log->Log(QString::fromUtf8(e.what()));
    }
}

TFCStream::TFCStream(QIODevice& stream, const QString& Filename, const QStringList& ParList,
                     int32_t aDecimate, bool LoadData, common::TOnProgress2 Progress,
                     int32_t FirstCell) {
    fstream = &stream;
    if (auto* file = qobject_cast<QFile*>(&stream))
        fname = file->fileName();
    else
        fname = Filename;
    // There is no try here, so an error in the first data set reaches the caller.
    ReadAll(ParList, aDecimate, LoadData, Progress, FirstCell);
}

TFCStream::~TFCStream() = default;

void TFCStream::ReadAll(const QStringList& ParList, int32_t aDecimate, bool LoadData,
                        const common::TOnProgress2& Progress, int32_t FirstCell) {
    SetPosition(0);
    dataset.push_back(
        std::make_unique<TDataSet>(*this, ParList, aDecimate, LoadData, Progress, FirstCell));
    while (!badfile) {
        const TDataSet& last = *dataset.back();
        // The offset is relative to the last data set; 0 or a negative value ends the chain.
        const int64_t next = last.OffsetToNextDataSet();
        if (next < 1)
            break;
        // A chain that points back or past the end would loop or read nothing.
        const int64_t at = last.Offset + next;
        if (at >= Size() || at <= last.Offset)
            break;
        SetPosition(at);
        try {
            auto ds = std::make_unique<TDataSet>(*this, ParList, aDecimate, LoadData, Progress,
                                                 FirstCell);
            if (badfile || !ds->Text) {
                // Not a data set: keep what was read before it.
                badfile = false;
                break;
            }
            dataset.push_back(std::move(ds));
        } catch (const std::exception&) {
            break;
        }
    }
}

QString TFCStream::Version(int n) const {
    if (n < 0 || n >= Count())
        return {};
    return dataset[size_t(n)]->Version;
}

int TFCStream::ParCount() const {
    // The parameter count and the names below come from the first data set only; n is 0-based.
    return dataset.empty() ? 0 : dataset[0]->ParCountAfter();
}

QString TFCStream::ParName(int n) const {
    return dataset.empty() || !dataset[0]->Text ? QString() : dataset[0]->Text->ParShortName(n);
}

QString TFCStream::ParStain(int n) const {
    return dataset.empty() || !dataset[0]->Text ? QString() : dataset[0]->Text->ParLongName(n);
}

QString TFCStream::ParName_Stain(int n) const {
    // Trimmed so that a missing part leaves no stray blank: "FSC" with no stain gives "FSC".
    return (ParName(n) + u' ' + ParStain(n)).trimmed();
}

void TFCStream::SaveAs(const QString& fname) {
    if (badfile)
        return;
    common::WholeFileWriter out(fname);
    out.Open();
    // The copy packs the data sets one after the other; each one's $NEXTDATA points at the
    // next one written.
    std::vector<TDataSet*> sets;
    for (const auto& ds : dataset)
        if (ds->Text)
            sets.push_back(ds.get());
    for (size_t i = 0; i < sets.size(); ++i)
        sets[i]->WriteTo(out.Device(), i + 1 < sets.size());
    out.Commit();
}

TRatioBinning TFCStream::AreaPhotonBlender() const {
    if (dataset.empty())
        return {};
    return lumora::fcs::AreaPhotonBlender(*dataset[0]);
}

int64_t TFCStream::Position() const {
    return fstream->pos();
}

void TFCStream::SetPosition(int64_t value) {
    fstream->seek(value);
    // A seek abandons any partly read byte of bits.
    bitnum = 0;
}

int64_t TFCStream::Size() const {
    return fstream->size();
}

int64_t TFCStream::Read(char* buffer, int64_t Count) {
    bitnum = 0;
    if (Count <= 0)
        return 0;
    const int64_t n = fstream->read(buffer, Count);
    // A device error (-1) is reported as 0 bytes; a count below the request means the stream
    // ended.
    return n < 0 ? 0 : n;
}

int64_t TFCStream::Read(std::vector<double>& Buffer) {
    // The bytes are copied as they stand in the stream, with no byte-order conversion; the caller
    // sizes the vector beforehand.
    return Read(reinterpret_cast<char*>(Buffer.data()), int64_t(Buffer.size() * sizeof(double)));
}

int64_t TFCStream::Read(std::vector<float>& Buffer) {
    return Read(reinterpret_cast<char*>(Buffer.data()), int64_t(Buffer.size() * sizeof(float)));
}

QByteArray TFCStream::ReadStr(int len) {
    if (len <= 0)
        return {};
    QByteArray bytes(len, Qt::Uninitialized);
    bytes.truncate(qsizetype(Read(bytes.data(), len)));
    return bytes;
}

int64_t TFCStream::ReadInt(int len) {
    // At most 255 bytes are consumed, even when len is larger.
    const QString text = QString::fromLatin1(ReadStr(std::min(len, 255))).trimmed();
    return text.isEmpty() ? 0 : StrToInt64(text);
}

double TFCStream::ReadFloat(int len) {
    const QString text = QString::fromLatin1(ReadStr(std::min(len, 255))).trimmed();
    return text.isEmpty() ? 0 : common::StrToFloatStrict(text);
}

// bitnum counts 0..7 from the most significant bit. The byte is read for each bit and, unless this
// was its last bit, the position steps back so the next call reads the same byte again. Example:
// 0xA0 gives 1 at bitnum 0 and 0 at bitnum 1.
int TFCStream::ReadBit() {
    char byte = 0;
    if (fstream->read(&byte, 1) != 1)
        throw EFCSBadFile("File size is smaller then it is supposed to be");
    const int bit = (uchar(byte) >> (7 - bitnum)) & 1;
    // After bit 7 the position stays past the byte, so the next call moves on to the following
    // byte.
    if (bitnum == 7) {
        bitnum = 0;
    } else {
        fstream->seek(fstream->pos() - 1);
        ++bitnum;
    }
    return bit;
}

uint32_t TFCStream::ReadUB(int bits) {
    uint32_t value = 0;
    // More than 32 bits are capped at 32; bits 1, 0, 1 give 5.
    for (int i = 0; i < std::min(bits, 32); ++i)
        value = (value << 1) | uint32_t(ReadBit());
    return value;
}

} // namespace lumora::fcs
