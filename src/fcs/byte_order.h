#pragma once
// Byte-order reversal of the values an FCS data segment stores in the other byte order.
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>

namespace lumora::fcs {

inline void SwapByte(uint8_t& a, uint8_t& b) {
    std::swap(a, b);
}

template <typename T> inline void SwapBytes32(T& value) {
    static_assert(sizeof(T) == 4);
    uint32_t u;
    std::memcpy(&u, &value, 4);
    u = __builtin_bswap32(u);
    std::memcpy(&value, &u, 4);
}

template <typename T> inline void SwapBytes64(T& value) {
    static_assert(sizeof(T) == 8);
    uint64_t u;
    std::memcpy(&u, &value, 8);
    u = __builtin_bswap64(u);
    std::memcpy(&value, &u, 8);
}

inline void SwapSingles(std::span<float> values) {
    for (float& v : values)
        SwapBytes32(v);
}

inline void SwapDoubles(std::span<double> values) {
    for (double& v : values)
        SwapBytes64(v);
}

} // namespace lumora::fcs
