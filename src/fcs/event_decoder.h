#pragma once
// Decoding the DATA segment of a data set into Singles. Two forms give the same values:
//  - Event: one event of the file at a time, value by value where the layout needs it (bit
//    packing, ASCII, mixed types, unusual byte orders); the reference for every layout;
//  - DecodeBlock: many whole events at once for list-mode data of whole bytes (integers of 1 to
//    4 bytes in either byte order, 32-bit and 64-bit floats), one type-specialised loop per kept
//    parameter, written once into its column.
// Both mask integers of list-mode data with $PnR, mask the "PRISM" parameter to 6 bits, scale
// the time parameter by $TIMESTEP and store a value that is not finite as 0.
// EFCSBadFile "File size is smaller then it is supposed to be" when the segment ends first.
#include "fcs/fcs_text.h"

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace lumora::fcs {

// Reads a segment [start, end) in large blocks: one device call per block, not per event.
class TDataCursor {
public:
    // Reads up to count bytes at position pos into buffer; returns how many arrived.
    using ReadAt = std::function<int64_t(int64_t pos, char* buffer, int64_t count)>;
    TDataCursor(ReadAt read, int64_t start, int64_t end);

    // n contiguous bytes at the position, or EFCSBadFile when the segment ends first.
    const uint8_t* Take(int64_t n);
    void Skip(int64_t n);
    int64_t Position() const { return pos_; }
    int64_t Available() const { return end_ > pos_ ? end_ - pos_ : 0; }
    // Unsigned, most significant bit first, continuing inside the current byte.
    uint32_t ReadUB(int bits);

private:
    ReadAt read_;
    int64_t pos_;
    int64_t end_;
    QByteArray buf_;
    int64_t bufStart_ = 0;
    uint8_t current_ = 0;
    int bitnum_ = 0;
};

class TEventDecoder {
public:
    // pars: one record per parameter of the file; compressed: values are bit-packed;
    // notimplemented: every value is 0.
    TEventDecoder(const TText& text, const std::vector<TPar>& pars, bool compressed,
                  bool notimplemented);

    size_t Width() const { return pars_.size(); }
    // Decodes one event of the file into row (Width() values), time and PRISM rules applied.
    void Event(TDataCursor& cur, float* row) const;
    // A value of row as it is stored: 0 when it is not finite.
    static float Stored(float v);
    // Bits one event takes in the segment; 0 when events take none.
    int64_t EventBits() const { return eventBits_; }

    // True when DecodeBlock can decode this layout.
    bool Fast() const { return fast_; }
    // Bytes of one event on the fast path.
    int64_t EventBytes() const { return eventBytes_; }
    // Output column c takes the file parameter sources[c] (-1, or one outside the file, gives
    // zeros).
    void SetColumns(std::span<const int32_t> sources);
    // Decodes m events at p (EventBytes() each) and appends their values, as stored (Stored
    // applied), to columns[c] for every column c.
    void DecodeBlock(const uint8_t* p, size_t m, std::vector<std::vector<float>>& columns);
    // Events per DecodeBlock call that keep its work in the first-level cache.
    int64_t BlockEvents() const;

    // Byte order of an integer of w bytes: as it stands, reversed, or another permutation.
    enum class Order { Little, Big, Other };
    static Order IntegerOrder(const TText& text, int w);

private:
    struct Column {
        enum Kind { Zero, Int, Float32, Float64 } kind = Zero;
        int64_t offset = 0;
        int width = 0;
        bool big = false;
        uint32_t mask = 0xFFFFFFFFu;
        bool prism = false;
        bool time = false;
    };
    float Value(TDataCursor& cur, size_t i, char type) const;
    // m values of one column, its bytes at "at" in every event, by the loop of its form.
    void DecodeColumn(const Column& col, const uint8_t* at, size_t m, float* o) const;
    // Every parameter of a block of 32-bit words into block_, one row of m values per parameter.
    void Words(const uint8_t* p, size_t m);

    const TText& text_;
    const std::vector<TPar>& pars_;
    bool compressed_;
    bool notimplemented_;
    // The "PRISM" parameter in the file's numbering (the text's own index counts the kept
    // parameters only); -1 when the file has none.
    int prism_ = -1;
    bool fast_ = false;
    int64_t eventBytes_ = 0;
    int64_t eventBits_ = 0;
    std::vector<int64_t> offsets_; // byte offset of each file parameter inside an event
    std::vector<Column> columns_;
    std::vector<float> scratch_; // one column of a block
    bool words_ = false;         // 32-bit words only: Words decodes every parameter at once
    bool wordsBig_ = false;
    std::vector<uint32_t> wordMasks_;
    std::vector<float> block_;
};

} // namespace lumora::fcs
