#pragma once
// The segment table of one FCS data set: TEXT, DATA and ANALYSIS byte ranges, relative to the
// data set's first byte; stop is the offset of the segment's last byte.
#include <cstdint>
#include <vector>

namespace lumora::fcs {

struct TStartStop {
    int64_t start = 0;
    int64_t stop = 0;
};

class THeader {
public:
    void Add(int64_t start, int64_t stop) { bounds.push_back({start, stop}); }
    int Count() const { return int(bounds.size()); }
    // stop - start + 1 of entry n; 0 when there is no entry n.
    int64_t Len(int n) const {
        if (n < 0 || n >= Count())
            return 0;
        return bounds[size_t(n)].stop - bounds[size_t(n)].start + 1;
    }

    std::vector<TStartStop> bounds; // TEXT, DATA, ANALYSIS
};

} // namespace lumora::fcs
