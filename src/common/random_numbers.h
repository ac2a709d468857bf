#pragma once
// The system's own reproducible generator (two 16-bit multiply-with-carry generators with fixed
// seeds) with uniform and standard normal values, and the run-time generator that the index
// shuffles draw from. The reproducible generator is not safe for concurrent use: only the main
// thread draws from it.
#include <cstdint>
#include <random>

namespace lumora::common {

// Start-up: clears the cached normal, sets the fixed seeds (1802, 9373) and seeds the run-time
// generator from the clock.
void InitRandomNumbers();

// z := Z, w := W, both carries 0; a cached normal stays.
void SetRandomSeeds(int32_t z, int32_t w);
uint32_t RandomMWC32();
// In [0, 1).
double RandomUniform();
// Standard normal by Box-Muller; calls alternate between drawing a pair and returning its second
// value.
double RandomGaussian();

// The run-time generator (std::mt19937) reseeded from the clock.
void RandomizeRuntimeGenerator();
// A uniform integer in [0, n) from the run-time generator; 0 for n <= 0. Thread-safe.
int32_t RuntimeRandomBelow(int32_t n);

} // namespace lumora::common
