/*
 * Compares two complex numbers for gtest by their distance in the plane, so errors of magnitude
 * and phase count together.
 */
#pragma once

#include "ResponseStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace qb {
namespace test {

// Passes when |a - b| <= rel * max(|a|, |b|) + floor.
inline ::testing::AssertionResult complexNear(Complex a, Complex b, double rel, double floor = 1e-15)
{
    const double diff = std::abs(a - b);
    // Without the finite check, an infinite operand would make both sides infinite and pass.
    if (std::isfinite(diff) && diff <= rel * std::max(std::abs(a), std::abs(b)) + floor)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.real() << ", " << a.imag() << ") differs from (" << b.real()
                                         << ", " << b.imag() << ") by " << diff;
}

} // namespace test
} // namespace qb
