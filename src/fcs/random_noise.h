#pragma once
// Counting noise for synthetic measurements: Poisson counts (product method below a rate of 30,
// a rounded normal draw from 30 on) and normal values by Box-Muller. Draws come from the
// clock-seeded run-time generator, so they differ from run to run; each operation also takes a
// uniform source of its own (values in [0, 1)) for callers that need a fixed sequence.
#include <cstdint>
#include <functional>

namespace lumora::fcs {

using UniformSource = std::function<double()>;

// A uniform value in [0, 1) with 32-bit resolution from the run-time generator.
double RuntimeUniform();

// Cosine branch of Box-Muller; a first draw of 0 is drawn again; nothing is carried over.
double RandomNormal(double Mean, double StdDev);
double RandomNormal(double Mean, double StdDev, const UniformSource& uniform);
// Multiplication of uniforms until the product falls to exp(-Lambda).
int32_t PoissonSmall(double Lambda);
int32_t PoissonSmall(double Lambda, const UniformSource& uniform);
// A normal draw with mean Lambda and variance Lambda, rounded half to even, never below 0.
int32_t PoissonLarge(double Lambda);
int32_t PoissonLarge(double Lambda, const UniformSource& uniform);
// PoissonSmall below 30, PoissonLarge from 30 on.
int32_t RandomPoisson(double Lambda);
int32_t RandomPoisson(double Lambda, const UniformSource& uniform);

} // namespace lumora::fcs
