// Decoding the events of a data set: every data type, byte order and bit packing, thinning and
// numbering.
#include "common/error_log.h"
#include "common/rounding.h"
#include "fcs/byte_order.h"
#include "fcs/fcs_dataset.h"
#include "fcs/fcs_error.h"
#include "fcs/fcs_stream.h"

#include <QIODevice>
#include <cmath>
#include <cstring>

namespace lumora::fcs {

namespace {

// Minimum read size of the cursor: each refill asks for at least this many bytes, but never more
// than the segment has left.
constexpr int64_t kBlock = 1 << 20;

// Every read that would pass the segment end, or that the stream answers short, ends up here;
// LoadEvents catches it and keeps the events decoded so far.
[[noreturn]] void ShortFile() {
    throw EFCSBadFile("File size is smaller then it is supposed to be");
}

// Reads the data segment in large blocks: one device call per block instead of one per event.
class TDataCursor {
public:
    // end is one past the last byte of the segment. The buffer starts empty, so the first Take
    // always fills it.
    TDataCursor(TFCStream& stream, int64_t start, int64_t end)
        : stream_(stream), pos_(start), end_(end) {}

    // n bytes at the position, or ShortFile when the segment ends first.
    const uint8_t* Take(int64_t n) {
        // Whole-byte reads drop any half-used byte, so a bit read after a Take starts on a fresh
        // byte.
        bitnum_ = 0;
        if (n < 0 || pos_ + n > end_)
            ShortFile();
        // Refills whenever the requested range is not wholly buffered. For example, with pos 100,
        // end 500000 and n 12, want is 499900; since pos_+n <= end_, want is never below n.
        if (pos_ < bufStart_ || pos_ + n > bufStart_ + buf_.size()) {
            const int64_t want = std::min(std::max(n, kBlock), end_ - pos_);
            buf_.resize(qsizetype(want));
            stream_.SetPosition(pos_);
            if (stream_.Read(buf_.data(), want) != want)
                ShortFile();
            bufStart_ = pos_;
        }
        // The pointer stays valid only until a Take that refills buf_.
        const uint8_t* p = reinterpret_cast<const uint8_t*>(buf_.constData()) + (pos_ - bufStart_);
        pos_ += n;
        return p;
    }
    // No bounds check here: a skip past end_ shows up as ShortFile on the next Take.
    void Skip(int64_t n) {
        if (n == 0)
            return; // a packed value may continue in the current byte
        bitnum_ = 0;
        pos_ += n;
    }
    int64_t Position() const { return pos_; }
    // Unsigned, most significant bit first, continuing inside the current byte.
    uint32_t ReadUB(int bits) {
        uint32_t v = 0;
        for (int i = 0; i < bits; ++i) {
            if (bitnum_ == 0) {
                current_ = *Take(1);
            }
            v = (v << 1) | ((current_ >> (7 - bitnum_)) & 1u);
            bitnum_ = (bitnum_ + 1) % 8;
        }
        return v;
    }

private:
    TFCStream& stream_;
    int64_t pos_;
    int64_t end_;
    QByteArray buf_;
    int64_t bufStart_ = 0;
    uint8_t current_ = 0;
    int bitnum_ = 0;
};

// Widths 1 to 4 are read least significant byte first, so {0x34,0x12} with w 2 gives 0x1234. Any
// other width gives 0.
uint32_t UnsignedLE(const uint8_t* b, int w) {
    switch (w) {
    case 1:
        return b[0];
    case 2:
        return uint32_t(b[0]) | uint32_t(b[1]) << 8;
    case 3:
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16;
    case 4:
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    default:
        return 0;
    }
}

// Decodes one event at a time through the cursor that LoadEvents shares with it, so both see the
// same position.
struct TDecoder {
    const TText& text;
    const std::vector<TPar>& pars;
    bool compressed;
    bool notimplemented;
    bool dataIsOk;
    int bytesPerPar;
    TDataCursor& cur;
    // The "PRISM" parameter in the file's numbering, which the row is decoded in; -1 when none.
    int prism = -1;

    float Value(size_t i, char type) {
        if (notimplemented)
            return 0;
        const TPar& par = pars[i];
        float result = 0;
        if (type == 'D' || type == 'F' || type == 'I') {
            // Caps the width at 8 so the fixed buffers cannot overflow.
            const int w = std::min(par.bytes, 8);
            uint8_t in[8] = {};
            if (type == 'I' && compressed) {
                const uint32_t v = cur.ReadUB(par.bits);
                std::memcpy(in, &v, 4);
            } else {
                std::memcpy(in, cur.Take(w), size_t(w));
                uint8_t out[8] = {};
                if (w == 2) {
                    if (!text.LittleEndian)
                        std::swap(in[0], in[1]);
                } else if (w > 1 && w <= text.ByteCount) {
                    for (int k = 0; k < w; ++k) {
                        const int to = text.ByteOrd[size_t(k)] - 1;
                        if (to >= 0 && to < 8)
                            out[to] = in[k];
                    }
                    std::memcpy(in, out, 8);
                }
            }
            if (type == 'D') {
                double d;
                std::memcpy(&d, in, 8);
                result = float(d);
            } else if (type == 'F') {
                std::memcpy(&result, in, 4);
            } else {
                uint32_t v = UnsignedLE(in, compressed ? 4 : w);
                // Mode 'L' keeps only the bits in the parameter's mask.
                if (text.Mode == 'L')
                    v &= uint32_t(par.mask);
                result = float(v);
            }
        } else {
            // For ASCII data par.bits is the field width in characters. The trimmed text is parsed
            // as an integer, so " 42 " gives 42, and text that is not an integer gives 0.
            const uint8_t* p = cur.Take(par.bits);
            int64_t v = 0;
            const QString s =
                QString::fromLatin1(reinterpret_cast<const char*>(p), par.bits).trimmed();
            bool ok = false;
            v = s.toLongLong(&ok);
            result = ok ? float(v) : 0;
        }
        // PRISM values are rounded half to even and keep their low six bits: 70.5 becomes 70, then
        // 70 & 63 = 6. The finite and 1e18 test keeps the int64 conversion in range.
        if (int(i) == prism && std::isfinite(result) && std::fabs(result) < 1e18f)
            result = float(int64_t(common::RoundHalfEven(double(result))) & 63);
        return result;
    }

    void Event(float* row, size_t n) {
        const char type = text.DataType;
        if (text.MixedDataType) {
            for (size_t i = 0; i < n; ++i)
                row[i] = Value(i, pars[i].DataType);
        } else if (type == 'I') {
            // Fast path: one Take for the whole event, each value little-endian of width
            // bytesPerPar.
            if (dataIsOk) {
                const int w = bytesPerPar;
                const uint8_t* p = cur.Take(int64_t(n) * w);
                for (size_t i = 0; i < n; ++i)
                    row[i] = float(UnsignedLE(p + i * size_t(w), w));
            } else {
                for (size_t i = 0; i < n; ++i)
                    row[i] = Value(i, 'I');
            }
        } else if (type == 'F') {
            std::memcpy(row, cur.Take(int64_t(n) * 4), n * 4);
            if (!text.LittleEndian)
                SwapSingles({row, n});
        } else if (type == 'D') {
            const uint8_t* p = cur.Take(int64_t(n) * 8);
            for (size_t i = 0; i < n; ++i) {
                double d;
                std::memcpy(&d, p + i * 8, 8);
                if (!text.LittleEndian)
                    SwapBytes64(d);
                row[i] = float(d);
            }
        } else if (type == 'A') {
            for (size_t i = 0; i < n; ++i)
                row[i] = Value(i, 'A');
        } else {
            // Unknown data types give zeros and consume no bytes, so EventSize becomes 0.
            std::fill(row, row + n, 0.0f);
        }
        // TimePar counts from 1. The time value is scaled by timestep, and the step is skipped
        // when timestep is 0 or TimePar lies beyond the row.
        if (text.TimePar > 0 && text.timestep != 0 && size_t(text.TimePar) <= n)
            row[text.TimePar - 1] = float(row[text.TimePar - 1] * text.timestep);
    }
};

} // namespace

void TDataSet::LoadEvents(int32_t FirstCell, const QStringList& ParList) {
    const int32_t n = std::max(EventCount(), 0);
    const int pc = ParCountAfter();
    // One vector of n events for each kept parameter. After a failure, the unread part of each
    // vector stays 0 and its IDs stay 0.
    auto rows = std::make_shared<common::SingleMatrix>(size_t(pc), common::SingleVector(size_t(n)));
    data.SetSize(0, 0, true);
    std::vector<int32_t> ids(size_t(n), 0);
    BeginData();
    const int64_t start = Offset + DataStart();
    TDataCursor cur(*Parent, start, Offset + DataStop() + 1);
    // Little-endian whole-byte integers of one width are copied without masks or reordering.
    const int bytesPerPar = filePars_.empty() ? 0 : filePars_.front().bytes;
    // DataIsOk selects the fast path: integers in 'L' mode, one width of 1, 2 or 4 bytes, byte
    // order 1..8 as below and equal bits for every parameter.
    DataIsOk = !compressed && !Text->MixedDataType && Text->DataType == 'I' && Text->Mode == 'L' &&
               (bytesPerPar == 1 || bytesPerPar == 2 || bytesPerPar == 4);
    for (int i = 0; i < 8 && DataIsOk; ++i)
        DataIsOk = Text->ByteOrd[size_t(i)] == i + 1;
    for (const TPar& p : filePars_)
        DataIsOk = DataIsOk && p.bits == filePars_.front().bits;
    TDecoder dec{*Text, filePars_, compressed, notimplemented, DataIsOk, bytesPerPar, cur};
    // Text->prizmpar counts the kept parameters; the row holds every parameter of the file.
    for (size_t i = 0; i < filePars_.size(); ++i)
        if (filePars_[i].name == QLatin1String("PRISM"))
            dec.prism = int(i);
    // Maps kept parameter i to its index in the file. When the list is empty, the first pc
    // parameters are taken in order.
    const std::vector<int32_t> inds = Text->NamesToIndsBefore(ParList);
    const size_t width = filePars_.size();
    std::vector<float> row(width);
    int32_t counter = FirstCell;
    // A decimate of 0 or more skips that many events after each one read; counter moves on by
    // decimate+1, so with decimate 2 and FirstCell 1 the IDs are 1, 4, 7.
    const int32_t decimate = Text->Decimate();
    const int64_t keep = -int64_t(decimate);
    int64_t acc = 0;
    try {
        for (int32_t k = 0; k < n; ++k) {
            const int64_t before = cur.Position();
            dec.Event(row.data(), width);
            EventSize = int32_t(cur.Position() - before);
            // Progress is the fraction of the file passed. Anything the callback throws is
            // swallowed so loading goes on.
            if (OnProgress && ParentSize > 0) {
                try {
                    OnProgress(float(double(before) / double(ParentSize)));
                } catch (...) {
                }
            }
            ids[size_t(k)] = counter;
            if (decimate >= 0) {
                cur.Skip(int64_t(decimate) * EventSize);
                counter += decimate + 1;
            } else {
                ++counter;
            }
            for (int i = 0; i < pc; ++i) {
                const size_t from = inds.empty() ? size_t(i) : size_t(inds[size_t(i)]);
                // Indices past the row, and values that are not finite, are stored as 0.
                const float v = from < width ? row[from] : 0.0f;
                (*rows)[size_t(i)][size_t(k)] = std::isfinite(v) ? v : 0.0f;
            }
            // A negative decimate keeps -decimate of every OriginalTotal events, spread evenly by
            // the accumulator. With keep 2, OriginalTotal 5 and FirstCell 1, the IDs run 1, 4, 6,
            // 9, 11. Each skip is EventSize bytes, the size of the event just read. The guard also
            // keeps the loop from running when OriginalTotal is not above keep.
            if (decimate < 0 && keep < Text->OriginalTotal) {
                for (;;) {
                    acc += keep;
                    if (acc >= Text->OriginalTotal)
                        break;
                    cur.Skip(EventSize);
                    ++counter;
                }
                acc -= Text->OriginalTotal;
            }
        }
    } catch (const std::exception&) {
        ShowMessage(QStringLiteral("Bad FCS File"));
    }
    // The matrix is installed even after a failure, with the events read so far.
    data.SetMat(rows);
    data.IDs = std::move(ids);
}

} // namespace lumora::fcs
