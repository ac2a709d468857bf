#pragma once
// What the TEXT parser needs of the data set it parses for: the TEXT bytes at the stream's
// position, the data segment's length and two flags the parser sets.
#include <QString>
#include <cstdint>

namespace lumora::fcs {

class TText;

class TTextSource {
public:
    virtual ~TTextSource() = default;
    // Reads up to count bytes at the current position; returns how many arrived.
    virtual int64_t Read(char* buffer, int64_t count) = 0;
    // Bytes between the current position and the end of the source.
    virtual int64_t BytesLeft() = 0;
    // Byte length of the data segment as text (still being parsed) and the header describe it.
    virtual int64_t DataLen(const TText& text) = 0;
    // A notice for the user that does not stop the parse.
    virtual void ShowMessage(const QString& text) = 0;

    bool notimplemented = false; // the data cannot be decoded
    bool compressed = false;     // values are bit-packed
};

} // namespace lumora::fcs
