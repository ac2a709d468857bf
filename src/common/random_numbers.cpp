/*
 * Keeps two generators: a reproducible multiply-with-carry pair in one unguarded static state, and
 * a mutex-guarded std::mt19937 seeded from the clock. RandomMWC32 steps both halves and joins them
 * into 32 bits. RandomUniform scales those bits into [0, 1), and RandomGaussian turns two uniforms
 * into two normals, returning one and caching the other.
 */
#include "common/random_numbers.h"

#include <chrono>
#include <cmath>
#include <mutex>

namespace lumora::common {

namespace {

struct MwcState {
    uint32_t z = 1802;
    uint32_t w = 9373;
    uint32_t carryZ = 0;
    uint32_t carryW = 0;
    double cachedNormal = 0.0;
    bool cacheFull = false;
};

MwcState& Mwc() {
    static MwcState state;
    return state;
}

struct RuntimeGenerator {
    std::mutex lock;
    std::mt19937 engine;
};

RuntimeGenerator& Runtime() {
    static RuntimeGenerator generator;
    return generator;
}

} // namespace

void InitRandomNumbers() {
    Mwc().cachedNormal = 0.0;
    Mwc().cacheFull = false;
    SetRandomSeeds(1802, 9373);
    RandomizeRuntimeGenerator();
}

void SetRandomSeeds(int32_t z, int32_t w) {
    MwcState& s = Mwc();
    s.z = static_cast<uint32_t>(z);
    s.w = static_cast<uint32_t>(w);
    s.carryZ = 0;
    s.carryW = 0;
}

uint32_t RandomMWC32() {
    MwcState& s = Mwc();
    const uint32_t t = s.z * 18000u + s.carryZ;
    // Each half keeps its low 16 bits as the new state and its high 16 bits as the carry for the
    // next step.
    s.z = t & 0xFFFFu;
    s.carryZ = t >> 16;
    const uint32_t u = s.w * 30903u + s.carryW;
    s.w = u & 0xFFFFu;
    s.carryW = u >> 16;
    return (s.z << 16) + s.w;
}

double RandomUniform() {
    const int32_t x = static_cast<int32_t>(RandomMWC32());
    // Adding 2^31 to the signed value maps it onto 0..2^32-1, so the result stays below 1: raw
    // bits 0 give 0.5.
    return (static_cast<double>(x) + 2147483648.0) / 4294967296.0;
}

double RandomGaussian() {
    MwcState& s = Mwc();
    if (s.cacheFull) {
        s.cacheFull = false;
        return s.cachedNormal;
    }
    double u1;
    do {
        // A zero u1 would make the logarithm infinite, so it is redrawn until positive.
        u1 = RandomUniform();
    } while (!(u1 > 0.0));
    const double r = std::sqrt(-2.0 * std::log(u1));
    const double theta = 6.283185307179586 * RandomUniform();
    s.cachedNormal = r * std::sin(theta);
    s.cacheFull = true;
    return r * std::cos(theta);
}

void RandomizeRuntimeGenerator() {
    RuntimeGenerator& g = Runtime();
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    std::lock_guard<std::mutex> guard(g.lock);
    // The tick count is wider than the seed, so its high half is folded into the low bits before
    // the cast drops it.
    g.engine.seed(static_cast<std::mt19937::result_type>(ticks ^ (ticks >> 32)));
}

int32_t RuntimeRandomBelow(int32_t n) {
    if (n <= 0)
        return 0;
    // For an engine value of 2^31 and n = 10: (2^31 * 10) >> 32 = 5.
    RuntimeGenerator& g = Runtime();
    std::lock_guard<std::mutex> guard(g.lock);
    // Multiply-shift maps 32 random bits onto [0, n) the same way on every platform.
    return static_cast<int32_t>((static_cast<uint64_t>(g.engine()) * static_cast<uint32_t>(n)) >>
                                32);
}

} // namespace lumora::common
