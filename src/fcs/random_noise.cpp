/*
 * Noise draws for synthetic events. Every generator takes a uniform source, and the forms without
 * one pass RuntimeUniform. RandomPoisson picks the exact product method or the normal
 * approximation by rate, and the approximation itself draws through RandomNormal.
 */
#include "fcs/random_noise.h"

#include "common/random_numbers.h"
#include "common/rounding.h"

#include <cmath>
#include <limits>

namespace lumora::fcs {

double RuntimeUniform() {
    // Two 16-bit draws of the shared run-time generator make one 32-bit value.
    const uint32_t high = uint32_t(common::RuntimeRandomBelow(65536));
    const uint32_t low = uint32_t(common::RuntimeRandomBelow(65536));
    // The largest result is (2^32 - 1) / 2^32, so 1.0 is never returned.
    return double((high << 16) | low) / 4294967296.0;
}

double RandomNormal(double Mean, double StdDev, const UniformSource& uniform) {
    double u1;
    do {
        u1 = uniform();
    } while (!(u1 > 0.0));
    const double u2 = uniform();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2) * StdDev + Mean;
}

int32_t PoissonSmall(double Lambda, const UniformSource& uniform) {
    const double L = std::exp(-Lambda);
    double p = 1.0;
    int32_t k = 0;
    do {
        ++k;
        p *= uniform();
    } while (p > L);
    return k - 1;
}

int32_t PoissonLarge(double Lambda, const UniformSource& uniform) {
    const double x = RandomNormal(Lambda, std::sqrt(Lambda), uniform);
    // A count beyond the Int32 range cannot be stored; such rates do not occur in practice.
    const double n =
        common::RoundHalfEven(std::min(x, double(std::numeric_limits<int32_t>::max())));
    // A negative normal draw, possible just above a rate of 30, gives a count of 0.
    return n >= 0 ? int32_t(n) : 0;
}

int32_t RandomPoisson(double Lambda, const UniformSource& uniform) {
    return Lambda < 30.0 ? PoissonSmall(Lambda, uniform) : PoissonLarge(Lambda, uniform);
}

double RandomNormal(double Mean, double StdDev) {
    return RandomNormal(Mean, StdDev, RuntimeUniform);
}
int32_t PoissonSmall(double Lambda) {
    return PoissonSmall(Lambda, RuntimeUniform);
}
int32_t PoissonLarge(double Lambda) {
    return PoissonLarge(Lambda, RuntimeUniform);
}
int32_t RandomPoisson(double Lambda) {
    return RandomPoisson(Lambda, RuntimeUniform);
}

} // namespace lumora::fcs
