/*
 * Turns the bytes of an FCS DATA segment into single-precision event values. TDataCursor reads the
 * segment through its ReadAt callback in large buffered blocks and hands out bytes (Take) or
 * packed bits (ReadUB). TEventDecoder's constructor works out one event's size in bits. For
 * uncompressed layouts of one type it also works out each parameter's byte offset and whether the
 * block path applies. SetColumns then maps output columns to file parameters and must precede
 * DecodeBlock, which turns m contiguous events into columns: through Words when every parameter is
 * a 32-bit word, through DecodeColumn otherwise. Event and Value decode one event at a time from
 * the cursor, for any layout.
 */
#include "fcs/event_decoder.h"

#include "common/rounding.h"
#include "fcs/byte_order.h"
#include "fcs/fcs_error.h"

#include <QString>
#include <algorithm>
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cmath>
#include <cstring>

namespace lumora::fcs {

namespace {

// Smallest buffer refill in bytes (262144). Take asks for at least this much unless the segment
// ends first, so a run of small Takes costs one device call per block.
constexpr int64_t kBlock = 256 << 10;

// Raised whenever a request runs past the segment's end or the device returns fewer bytes than
// asked.
[[noreturn]] void ShortFile() {
    throw EFCSBadFile("File size is smaller then it is supposed to be");
}

// An unsigned integer of W bytes (1 to 4), big-endian when Big, else little-endian; the copies
// read the host's order, which is little-endian.
static_assert(std::endian::native == std::endian::little);
// Width 3 has no machine type, so its bytes are assembled by hand: bytes 01 02 03 give 0x010203
// when Big and 0x030201 otherwise.
template <int W, bool Big> inline uint32_t LoadInt(const uint8_t* b) {
    if constexpr (W == 1) {
        return b[0];
    } else if constexpr (W == 2) {
        uint16_t u;
        std::memcpy(&u, b, 2);
        return Big ? __builtin_bswap16(u) : u;
    } else if constexpr (W == 3) {
        return Big ? uint32_t(b[2]) | uint32_t(b[1]) << 8 | uint32_t(b[0]) << 16
                   : uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16;
    } else {
        uint32_t u;
        std::memcpy(&u, b, 4);
        return Big ? __builtin_bswap32(u) : u;
    }
}

// A little-endian integer of a width known only at run time (1 to 4 bytes); 0 for any other.
uint32_t UnsignedLE(const uint8_t* b, int w) {
    // Value calls this after its bytes are already in little-endian order. A bit-packed value is
    // read as 4 bytes because ReadUB's whole 32-bit result was copied in.
    switch (w) {
    case 1:
        return LoadInt<1, false>(b);
    case 2:
        return LoadInt<2, false>(b);
    case 3:
        return LoadInt<3, false>(b);
    case 4:
        return LoadInt<4, false>(b);
    default:
        return 0;
    }
}

// True when the first w entries of the byte order name each of the bytes 1..w once.
bool IsPermutation(const TText& text, int w) {
    // Entries of ByteOrd are 1-based. With 4,3,2,1 and w 4 the targets 3,2,1,0 are distinct, so
    // the result is true. With w 3 the first target, 3, is out of range, so it is false. The seen
    // table covers w up to 8, the most Value passes.
    bool seen[8] = {};
    for (int k = 0; k < w; ++k) {
        const int to = text.ByteOrd[size_t(k)] - 1;
        if (to < 0 || to >= w || seen[to])
            return false;
        seen[to] = true;
    }
    return true;
}

// All exponent bits set marks an IEEE single as infinite or NaN; testing the bits avoids loading
// the value as a float.
bool NotFinite(uint32_t singleBits) {
    return (singleBits & 0x7F800000u) == 0x7F800000u;
}

// Rounds half to even and keeps the low 6 bits: 65.5 becomes 66 and then 2. Values that are not
// finite, or whose size is 1e18 or more, are returned unchanged, which keeps the int64 conversion
// in range.
float PrismValue(float v) {
    if (std::isfinite(v) && std::fabs(v) < 1e18f)
        return float(int64_t(common::RoundHalfEven(double(v))) & 63);
    return v;
}

// stride is the event size, so p + e*stride is this parameter in event e. The mask is applied to
// the integer before the float conversion.
template <int W, bool Big>
void IntColumn(const uint8_t* p, size_t stride, size_t m, uint32_t mask, float* out) {
    for (size_t e = 0; e < m; ++e)
        out[e] = float(LoadInt<W, Big>(p + e * stride) & mask);
}

// Stored: a value that is not finite becomes 0 (else it is left to a later step).
template <bool Big, bool Stored>
void SingleColumn(const uint8_t* p, size_t stride, size_t m, float* out) {
    // The finite test works on the bits before they become a float, so a NaN is caught without any
    // float operation.
    for (size_t e = 0; e < m; ++e) {
        uint32_t u;
        std::memcpy(&u, p + e * stride, 4);
        if constexpr (Big)
            u = __builtin_bswap32(u);
        if (Stored && NotFinite(u))
            u = 0;
        std::memcpy(out + e, &u, 4);
    }
}

// The double is narrowed first, so a finite double beyond the float range becomes infinite and
// then 0 under Stored.
template <bool Big, bool Stored>
void DoubleColumn(const uint8_t* p, size_t stride, size_t m, float* out) {
    for (size_t e = 0; e < m; ++e) {
        uint64_t u;
        std::memcpy(&u, p + e * stride, 8);
        if constexpr (Big)
            u = __builtin_bswap64(u);
        double d;
        std::memcpy(&d, &u, 8);
        out[e] = Stored ? TEventDecoder::Stored(float(d)) : float(d);
    }
}

// Turns the run-time flags into one of four specialised loops, so no per-value branch on byte
// order or width remains.
template <bool Stored>
void FloatColumn(bool single, bool big, const uint8_t* p, size_t stride, size_t m, float* out) {
    if (single)
        big ? SingleColumn<true, Stored>(p, stride, m, out)
            : SingleColumn<false, Stored>(p, stride, m, out);
    else
        big ? DoubleColumn<true, Stored>(p, stride, m, out)
            : DoubleColumn<false, Stored>(p, stride, m, out);
}

// One 32-bit word of a block as stored: a Single (0 when not finite) or a masked integer.
inline float Word(const uint8_t* b, bool big, bool single, uint32_t mask) {
    // Scalar counterpart of one lane of Words4x4, used for the events and parameters left over
    // from its groups of four; both give the same value for the same bytes.
    uint32_t u;
    std::memcpy(&u, b, 4);
    if (big)
        u = __builtin_bswap32(u);
    if (single) {
        u = NotFinite(u) ? 0 : u;
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    return float(u & mask);
}

#if defined(__SSE2__)
// Swaps the bytes of each 16-bit half, then the halves of each 32-bit word (shuffle 0xB1 picks
// 1,0,3,2): bytes A B C D become B A D C, then D C B A.
inline __m128i SwapWords(__m128i x) {
    const __m128i halves = _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(halves, 0xB1), 0xB1);
}

// Four events of four 32-bit columns, turned into four columns of four events.
inline void Words4x4(const uint8_t* p, size_t eventBytes, bool big, bool single,
                     const uint32_t* masks, float* out, size_t m) {
    // Each load takes 16 bytes: four consecutive parameters of one event. After the transpose,
    // r[j] holds parameter j of all four events, which is stored into that parameter's row at out
    // + j*m.
    __m128 r[4];
    for (int i = 0; i < 4; ++i) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + size_t(i) * eventBytes));
        if (big)
            x = SwapWords(x);
        r[i] = _mm_castsi128_ps(x);
    }
    _MM_TRANSPOSE4_PS(r[0], r[1], r[2], r[3]);
    const __m128i exponent = _mm_set1_epi32(0x7F800000);
    for (int j = 0; j < 4; ++j) {
        const __m128i x = _mm_castps_si128(r[j]);
        __m128 v;
        if (single) {
            // Lanes with a full exponent become all-ones masks that andnot clears, giving the same
            // 0 that Word gives.
            const __m128i notFinite = _mm_cmpeq_epi32(_mm_and_si128(x, exponent), exponent);
            v = _mm_castsi128_ps(_mm_andnot_si128(notFinite, x));
        } else {
            // The masks leave the sign bit clear, so the signed conversion is exact.
            v = _mm_cvtepi32_ps(_mm_and_si128(x, _mm_set1_epi32(int32_t(masks[j]))));
        }
        _mm_storeu_ps(out + size_t(j) * m, v);
    }
}
#endif

} // namespace

// --- cursor ---

TDataCursor::TDataCursor(ReadAt read, int64_t start, int64_t end)
    : read_(std::move(read)), pos_(start), end_(end) {}

// A read starts at a byte boundary, so the bit position of ReadUB is reset. The returned pointer
// points into buf_ and stays good only until a later Take refills it.
const uint8_t* TDataCursor::Take(int64_t n) {
    bitnum_ = 0;
    if (n < 0 || pos_ + n > end_)
        ShortFile();
    if (pos_ < bufStart_ || pos_ + n > bufStart_ + buf_.size()) {
        // Example: n 10 with 100 bytes left in the segment reads those 100 bytes; with 1 MiB left
        // it reads kBlock.
        const int64_t want = std::min(std::max(n, kBlock), end_ - pos_);
        buf_.resize(qsizetype(want));
        if (read_(pos_, buf_.data(), want) != want)
            ShortFile();
        bufStart_ = pos_;
    }
    const uint8_t* p = reinterpret_cast<const uint8_t*>(buf_.constData()) + (pos_ - bufStart_);
    pos_ += n;
    return p;
}

// Moves without reading; the next Take refills the buffer when the new position has left it.
void TDataCursor::Skip(int64_t n) {
    if (n == 0)
        return; // a packed value may continue in the current byte
    bitnum_ = 0;
    pos_ += n;
}

// Reads most significant bit first and carries on inside the current byte across calls. From byte
// 0xA5, a read of 3 bits gives 101 (5) and a following read of 5 bits gives 00101 (5). A new byte
// is taken only when the bit position is back at 0.
uint32_t TDataCursor::ReadUB(int bits) {
    uint32_t v = 0;
    for (int i = 0; i < bits; ++i) {
        if (bitnum_ == 0)
            current_ = *Take(1);
        v = (v << 1) | ((current_ >> (7 - bitnum_)) & 1u);
        bitnum_ = (bitnum_ + 1) % 8;
    }
    return v;
}

// --- decoder ---

TEventDecoder::Order TEventDecoder::IntegerOrder(const TText& text, int w) {
    // One byte has no order, and two bytes follow the LittleEndian flag alone. For w up to
    // ByteCount, ByteOrd 1,2,3,4 gives Little and 4,3,2,1 gives Big. 3,4,1,2 gives Other: Value
    // handles it by permutation, and it keeps the constructor off the fast path.
    if (w == 1)
        return Order::Little;
    if (w == 2)
        return text.LittleEndian ? Order::Little : Order::Big;
    if (w > text.ByteCount)
        return Order::Little; // no byte order to apply
    if (IsPermutation(text, w)) {
        bool ascending = true, descending = true;
        for (int k = 0; k < w; ++k) {
            ascending = ascending && text.ByteOrd[size_t(k)] == k + 1;
            descending = descending && text.ByteOrd[size_t(k)] == w - k;
        }
        return ascending ? Order::Little : descending ? Order::Big : Order::Other;
    }
    // A byte order stated for wider values (4,3,2,1 over 24-bit integers): its direction holds.
    return text.LittleEndian ? Order::Little : Order::Big;
}

TEventDecoder::TEventDecoder(const TText& text, const std::vector<TPar>& pars, bool compressed,
                             bool notimplemented)
    : text_(text), pars_(pars), compressed_(compressed), notimplemented_(notimplemented) {
    // When several parameters are named PRISM, the last one counts.
    for (size_t i = 0; i < pars.size(); ++i)
        if (pars[i].name == QLatin1String("PRISM"))
            prism_ = int(i);
    const char type = text.DataType;
    // What Value reads of one parameter: a packed or whole-byte binary value, or ASCII text.
    const auto valueBits = [&](const TPar& p, char own) -> int64_t {
        if (notimplemented)
            return 0;
        if (own == 'D' || own == 'F' || own == 'I')
            return own == 'I' && compressed ? p.bits : int64_t(std::min(p.bytes, 8)) * 8;
        return int64_t(p.bits) * 8;
    };
    // Each parameter's share of eventBits_ is its packed bit width for compressed integers and its
    // bytes (at most 8) times 8 for other binary values. For ASCII it is its bits field times 8,
    // since Value reads that many characters.
    if (text.MixedDataType || type == 'I' || type == 'A')
        for (const TPar& p : pars)
            eventBits_ += valueBits(p, text.MixedDataType ? p.DataType : type);
    else if (type == 'F' || type == 'D')
        eventBits_ = int64_t(pars.size()) * (type == 'F' ? 32 : 64);

    // Offsets and the fast path exist only for uncompressed data of one type with at least one
    // parameter; every other layout goes through Event.
    if (notimplemented || compressed || text.MixedDataType || pars.empty())
        return;
    offsets_.resize(pars.size());
    if (type == 'F' || type == 'D') {
        const int w = type == 'F' ? 4 : 8;
        for (size_t i = 0; i < pars.size(); ++i)
            offsets_[i] = int64_t(i) * w;
        eventBytes_ = int64_t(pars.size()) * w;
        fast_ = true;
    } else if (type == 'I') {
        // Integer offsets accumulate widths: bytes 2, 4 and 1 give offsets 0, 2 and 6 and 7 bytes
        // per event. A width outside 1..4 or a byte order of kind Other turns the fast path off,
        // though the offsets are still filled in.
        int64_t at = 0;
        fast_ = true;
        for (size_t i = 0; i < pars.size(); ++i) {
            const int w = pars[i].bytes;
            offsets_[i] = at;
            at += std::min(w, 8);
            if (w < 1 || w > 4 || IntegerOrder(text, w) == Order::Other)
                fast_ = false;
        }
        eventBytes_ = at;
    }
}

// Each call rebuilds every column from scratch. A source outside the file leaves its column of
// kind Zero.
void TEventDecoder::SetColumns(std::span<const int32_t> sources) {
    columns_.assign(sources.size(), Column{});
    words_ = false;
    if (!fast_)
        return;
    // Layouts of 32-bit words only (floats, or integers whose masks fit 31 bits) are turned
    // into columns four by four.
    const char kind = text_.DataType;
    // For integers, the size equals 4 times the count only when every parameter is 4 bytes wide. A
    // list-mode mask above 0x7FFFFFFF turns words off because Words4x4 converts as signed.
    words_ = (kind == 'F' || kind == 'I') && eventBytes_ == int64_t(pars_.size()) * 4;
    wordsBig_ = kind == 'F' ? !text_.LittleEndian : IntegerOrder(text_, 4) == Order::Big;
    wordMasks_.assign(pars_.size(), 0xFFFFFFFFu);
    for (size_t f = 0; f < pars_.size() && words_ && kind == 'I'; ++f) {
        if (text_.Mode == 'L')
            wordMasks_[f] = uint32_t(pars_[f].mask);
        words_ = wordMasks_[f] <= 0x7FFFFFFFu;
    }
    const char type = text_.DataType;
    // The 1-based $TIMEPAR becomes 0-based, and only when a timestep is set and it names a
    // parameter of the file; otherwise -1.
    const int timeIndex =
        text_.TimePar > 0 && text_.timestep != 0 && size_t(text_.TimePar) <= pars_.size()
            ? text_.TimePar - 1
            : -1;
    for (size_t c = 0; c < sources.size(); ++c) {
        const int32_t f = sources[c];
        Column& col = columns_[c];
        if (f < 0 || size_t(f) >= pars_.size())
            continue;
        col.offset = offsets_[size_t(f)];
        col.time = f == timeIndex;
        if (type == 'F') {
            col.kind = Column::Float32;
            col.big = !text_.LittleEndian;
        } else if (type == 'D') {
            col.kind = Column::Float64;
            col.big = !text_.LittleEndian;
        } else {
            const TPar& p = pars_[size_t(f)];
            col.kind = Column::Int;
            col.width = p.bytes;
            col.big = IntegerOrder(text_, p.bytes) == Order::Big;
            if (text_.Mode == 'L')
                col.mask = uint32_t(p.mask);
            col.prism = f == prism_;
        }
    }
}

// Divides 4096 values over the columns, with at least 1 event: 10 columns give 409 events and no
// columns give 4096.
int64_t TEventDecoder::BlockEvents() const {
    // The block's bytes and its decoded values both stay in the first-level cache.
    constexpr int64_t kValues = 4096;
    return std::max<int64_t>(1, kValues / std::max<int64_t>(1, int64_t(columns_.size())));
}

void TEventDecoder::DecodeColumn(const Column& col, const uint8_t* at, size_t m, float* o) const {
    const size_t stride = size_t(eventBytes_);
    switch (col.kind) {
    case Column::Zero:
        std::fill(o, o + m, 0.0f);
        break;
    case Column::Float32:
    case Column::Float64:
        // The time value is scaled before the finite test, as Event and storing do.
        if (col.time)
            FloatColumn<false>(col.kind == Column::Float32, col.big, at, stride, m, o);
        else
            FloatColumn<true>(col.kind == Column::Float32, col.big, at, stride, m, o);
        break;
    case Column::Int:
        // The key is width*2 plus 1 for big-endian. One byte gives 2 or 3 (order does not matter),
        // and 3 bytes big-endian give 7. The default takes 4 bytes big-endian (9).
        switch (col.width * 2 + (col.big ? 1 : 0)) {
        case 2:
        case 3:
            IntColumn<1, false>(at, stride, m, col.mask, o);
            break;
        case 4:
            IntColumn<2, false>(at, stride, m, col.mask, o);
            break;
        case 5:
            IntColumn<2, true>(at, stride, m, col.mask, o);
            break;
        case 6:
            IntColumn<3, false>(at, stride, m, col.mask, o);
            break;
        case 7:
            IntColumn<3, true>(at, stride, m, col.mask, o);
            break;
        case 8:
            IntColumn<4, false>(at, stride, m, col.mask, o);
            break;
        default:
            IntColumn<4, true>(at, stride, m, col.mask, o);
            break;
        }
        break;
    }
}

// Needs SetColumns with Fast() true, and p must hold m*EventBytes() bytes. Only
// min(columns_.size(), columns.size()) columns are filled. On the words path a column's parameter
// row is its offset / 4, since each value is 4 bytes. Plain columns are appended straight from
// block_, while PRISM and time columns first pass through scratch_.
void TEventDecoder::DecodeBlock(const uint8_t* p, size_t m,
                                std::vector<std::vector<float>>& columns) {
    if (words_)
        Words(p, m);
    scratch_.resize(m);
    float* o = scratch_.data();
    for (size_t c = 0; c < columns_.size() && c < columns.size(); ++c) {
        const Column& col = columns_[c];
        // A float time value is scaled before its finite test: it keeps the column loop.
        if (words_ && col.kind != Column::Zero && !(col.time && col.kind == Column::Float32)) {
            const float* from = block_.data() + size_t(col.offset / 4) * m;
            if (!col.prism && !col.time) {
                columns[c].insert(columns[c].end(), from, from + m);
                continue;
            }
            std::copy(from, from + m, o);
        } else {
            DecodeColumn(col, p + col.offset, m, o);
        }
        if (col.prism)
            for (size_t e = 0; e < m; ++e)
                o[e] = PrismValue(o[e]);
        // Scaling follows the PRISM masking, and Stored runs after the multiply, so an overflow to
        // infinity is stored as 0.
        if (col.time)
            for (size_t e = 0; e < m; ++e)
                o[e] = Stored(float(o[e] * text_.timestep));
        // One block copy into the column: its memory is written once.
        columns[c].insert(columns[c].end(), o, o + m);
    }
}

// block_ holds one row of m values per parameter, with the value of parameter c in event e at c*m
// + e. With SSE2, groups of four parameters go four events at a time and the leftover events go
// through Word. Parameters beyond the last full group of four always use Word.
void TEventDecoder::Words(const uint8_t* p, size_t m) {
    const size_t width = pars_.size();
    const size_t stride = size_t(eventBytes_);
    const bool single = text_.DataType == 'F';
    block_.resize(width * m);
    float* out = block_.data();
    size_t c = 0;
#if defined(__SSE2__)
    for (; c + 4 <= width; c += 4) {
        size_t e = 0;
        for (; e + 4 <= m; e += 4)
            Words4x4(p + e * stride + c * 4, stride, wordsBig_, single, wordMasks_.data() + c,
                     out + c * m + e, m);
        for (; e < m; ++e)
            for (size_t j = c; j < c + 4; ++j)
                out[j * m + e] = Word(p + e * stride + j * 4, wordsBig_, single, wordMasks_[j]);
    }
#endif
    for (; c < width; ++c)
        for (size_t e = 0; e < m; ++e)
            out[c * m + e] = Word(p + e * stride + c * 4, wordsBig_, single, wordMasks_[c]);
}

float TEventDecoder::Stored(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

// Returns 0 without reading anything when notimplemented, so the cursor does not move.
float TEventDecoder::Value(TDataCursor& cur, size_t i, char type) const {
    if (notimplemented_)
        return 0;
    const TPar& par = pars_[i];
    float result = 0;
    if (type == 'D' || type == 'F' || type == 'I') {
        const int w = std::min(par.bytes, 8);
        uint8_t in[8] = {};
        // Binary values are gathered into a zeroed 8-byte buffer and put in little-endian order.
        // With a ByteOrd permutation, byte k goes to position ByteOrd[k]-1, so 4,3,2,1 over A B C
        // D gives D C B A. A packed value comes from ReadUB already in host order.
        if (type == 'I' && compressed_) {
            const uint32_t v = cur.ReadUB(par.bits);
            std::memcpy(in, &v, 4);
        } else {
            std::memcpy(in, cur.Take(w), size_t(w));
            if (w == 2) {
                if (!text_.LittleEndian)
                    std::swap(in[0], in[1]);
            } else if (w > 1 && w <= text_.ByteCount) {
                if (IsPermutation(text_, w)) {
                    uint8_t out[8] = {};
                    for (int k = 0; k < w; ++k)
                        out[text_.ByteOrd[size_t(k)] - 1] = in[k];
                    std::memcpy(in, out, 8);
                } else if (!text_.LittleEndian) {
                    std::reverse(in, in + w);
                }
            }
        }
        if (type == 'D') {
            double d;
            std::memcpy(&d, in, 8);
            result = float(d);
        } else if (type == 'F') {
            std::memcpy(&result, in, 4);
        } else {
            uint32_t v = UnsignedLE(in, compressed_ ? 4 : w);
            if (text_.Mode == 'L')
                v &= uint32_t(par.mask);
            result = float(v);
        }
    } else {
        // For ASCII, bits holds the field width in characters. The field is trimmed, and text that
        // is not a whole number gives 0.
        const uint8_t* p = cur.Take(par.bits);
        const QString s = QString::fromLatin1(reinterpret_cast<const char*>(p), par.bits).trimmed();
        bool ok = false;
        const int64_t v = s.toLongLong(&ok);
        result = ok ? float(v) : 0;
    }
    if (int(i) == prism_)
        result = PrismValue(result);
    return result;
}

// Reads exactly one event. For F the bytes are copied straight into row and reversed in place when
// big-endian, while D is narrowed value by value. Any other data type gives zeros and consumes no
// bytes.
void TEventDecoder::Event(TDataCursor& cur, float* row) const {
    const size_t n = pars_.size();
    const char type = text_.DataType;
    if (text_.MixedDataType) {
        for (size_t i = 0; i < n; ++i)
            row[i] = Value(cur, i, pars_[i].DataType);
    } else if (type == 'I' || type == 'A') {
        for (size_t i = 0; i < n; ++i)
            row[i] = Value(cur, i, type);
    } else if (type == 'F') {
        std::memcpy(row, cur.Take(int64_t(n) * 4), n * 4);
        if (!text_.LittleEndian)
            SwapSingles({row, n});
    } else if (type == 'D') {
        const uint8_t* p = cur.Take(int64_t(n) * 8);
        for (size_t i = 0; i < n; ++i) {
            double d;
            std::memcpy(&d, p + i * 8, 8);
            if (!text_.LittleEndian)
                SwapBytes64(d);
            row[i] = float(d);
        }
    } else {
        std::fill(row, row + n, 0.0f);
    }
    // Time scaling uses the 1-based $TIMEPAR, as SetColumns does. Event applies no Stored itself.
    if (text_.TimePar > 0 && text_.timestep != 0 && size_t(text_.TimePar) <= n)
        row[text_.TimePar - 1] = float(row[text_.TimePar - 1] * text_.timestep);
}

} // namespace lumora::fcs
