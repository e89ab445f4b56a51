/*
 * Checks the approximations of log10 and atan2 and the conversion of complex values to display
 * points against the standard library. Two helpers compare one input at a time in display units,
 * decibels and degrees, and the hard-input tests feed them hand-picked values. The random sweep
 * makes its own comparisons and keeps only the largest error of each kind. The last test runs
 * convertPoints over one list of values at every lane width and both scales, and works out each
 * expected point with scalar code.
 */
#include "DisplayConversion.h"
#include "FastMath.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace qb;

namespace {

constexpr double RadToDeg = 57.29577951308232;
// What the display needs: levels (10 log10) within 1e-12 dB, phases within 1e-10 degree.
constexpr double LevelTolerance = 1e-12;
// Both atan2 functions return radians, so this limit allows an error of about 1.7e-12 rad.
constexpr double PhaseTolerance = 1e-10;

void expectLog10(double x)
{
    SCOPED_TRACE(testing::Message() << "x = " << x);
    EXPECT_NEAR(10.0 * fastmath::log10(x), 10.0 * std::log10(x), LevelTolerance);
}

void expectAtan2(double y, double x)
{
    SCOPED_TRACE(testing::Message() << "y = " << y << ", x = " << x);
    const double got = fastmath::atan2(y, x);
    const double want = std::atan2(y, x);
    EXPECT_NEAR(got * RadToDeg, want * RadToDeg, PhaseTolerance);
    // EXPECT_NEAR takes 0.0 and -0.0 as equal, so the sign bit is compared on its own. For y =
    // -0.0 and x = 1.0 the result must be -0.0.
    EXPECT_EQ(std::signbit(got), std::signbit(want));
}

// A double of random sign, mantissa and binary exponent in [-1074, 1023]: the whole range.
double anyDouble(std::mt19937_64& rng)
{
    // A mantissa below 2 keeps the result finite even at exponent 1023. Below exponent -1022 the
    // result is subnormal and ldexp rounds the mantissa: 1.7 at exponent -1074 becomes 2 *
    // DBL_TRUE_MIN.
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    std::uniform_int_distribution<int> exponent(-1074, 1023);
    const double v = std::ldexp(mantissa(rng), exponent(rng));
    return rng() & 1 ? -v : v;
}

} // namespace

TEST(FastMath, Log10HardInputs)
{
    // Covers both sides of the step from subnormal to normal numbers, the neighbours of 1.0, where
    // the logarithm passes through zero, and adjacent doubles around sqrt(1/2) and sqrt(2).
    std::vector<double> xs = {DBL_TRUE_MIN,
                              3 * DBL_TRUE_MIN,
                              DBL_MIN,
                              std::nextafter(DBL_MIN, 0.0),
                              1e-300,
                              1e-20,
                              0.1,
                              0.5,
                              0.7071067811865476,
                              0.7071067811865475,
                              1.0,
                              std::nextafter(1.0, 2.0),
                              std::nextafter(1.0, 0.0),
                              1.0 + 1e-9,
                              1.0 - 1e-9,
                              1.4142135623730951,
                              1.4142135623730950,
                              2.0,
                              10.0,
                              1e10,
                              1e300,
                              DBL_MAX};
    // The tolerance is tightest at the ends of this range: 2^1023 is about 3079.5 dB, where
    // neighbouring doubles lie 4.5e-13 apart, so 1e-12 leaves room for only two such steps.
    for (int e = -1074; e <= 1023; ++e)
        xs.push_back(std::ldexp(1.0, e));
    for (double x : xs)
        expectLog10(x);
}

TEST(FastMath, Atan2HardInputs)
{
    // The 15 magnitudes give 900 signed pairs. Their ratios overflow and underflow as well, as
    // with DBL_MAX against DBL_TRUE_MIN.
    const double magnitudes[] = {0.0,    DBL_TRUE_MIN, 2 * DBL_TRUE_MIN,  DBL_MIN, 1e-300, 1e-15, 0.41421356237309503,
                                 0.5,    1.0,          2.414213562373095, 3.0,     1e15,   1e300, 0x1p1000,
                                 DBL_MAX};
    // Every pair of magnitudes in all four quadrants, signed zeros (the axes) included.
    for (double a : magnitudes)
        for (double b : magnitudes)
            for (double sy : {1.0, -1.0})
                for (double sx : {1.0, -1.0})
                    expectAtan2(sy * a, sx * b);
    // Near the diagonal and near the reduction's boundary at tan(pi/8).
    for (double r : {1.0, std::nextafter(1.0, 0.0), std::nextafter(1.0, 2.0), 0.41421356237309503,
                     std::nextafter(0.41421356237309503, 0.0), std::nextafter(0.41421356237309503, 1.0)})
        for (double scale : {DBL_TRUE_MIN * 8, 1e-310, 1.0, 1e307})
            expectAtan2(r * scale, scale);
}

TEST(FastMath, DenseRandomSweep)
{
    // The fixed seed makes a failure repeatable with the same build.
    std::mt19937_64 rng(20261215);
    double worstLevel = 0.0, worstPhase = 0.0;
    for (int i = 0; i < 200000; ++i) {
        const double x = std::fabs(anyDouble(rng));
        worstLevel = std::max(worstLevel, std::fabs(10.0 * fastmath::log10(x) - 10.0 * std::log10(x)));
        const double a = anyDouble(rng);
        // The second part within a few decades of the first: where the ratio matters.
        const double b = a * std::ldexp(anyDouble(rng) > 0 ? 1.0 : -1.0, static_cast<int>(rng() % 80) - 40)
            * std::uniform_real_distribution<double>(0.5, 2.0)(rng);
        for (auto [y, x2] : {std::pair{a, b}, std::pair{b, a}, std::pair{anyDouble(rng), anyDouble(rng)}}) {
            // Scaling by up to 2^39 and then by up to 2 can push b to infinity when a is large;
            // such pairs are left out.
            if (!std::isfinite(y) || !std::isfinite(x2))
                continue;
            // The difference is not wrapped, so -180 where +180 degrees is due counts as an error
            // of 360.
            worstPhase = std::max(worstPhase, std::fabs(fastmath::atan2(y, x2) - std::atan2(y, x2)) * RadToDeg);
        }
    }
    EXPECT_LT(worstLevel, LevelTolerance);
    EXPECT_LT(worstPhase, PhaseTolerance);
}

// Every lane width against the standard functions, on values that take each path: plain,
// negligible, below the floor, overflowing the squared magnitude, infinite, NaN.
TEST(DisplayConversion, EveryLaneWidthAgreesWithStandardFunctions)
{
    const double inf = INFINITY, nan = NAN;
    std::vector<Complex> values = {{1.0, 0.0},     {0.0, 1.0},     {-1.0, 0.0},        {0.0, -1.0},  {-0.0, -0.0},
                                   {1e-16, 0.0},   {1e-11, 0.0},   {1e-10, -1e-10},    {3.0, -4.0},  {-3.0, 4.0},
                                   {1e200, 1e200}, {-1e300, 1e10}, {DBL_MAX, DBL_MAX}, {inf, 1.0},   {-inf, -inf},
                                   {nan, 1.0},     {1.0, nan},     {1e-300, 1.0},      {2e-15, 0.0}, {-5.0, -1e-300}};
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> part(-10.0, 10.0);
    // With the 20 values above this makes 223, which leaves 1, 3 and 7 values over for widths 2, 4
    // and 8.
    for (int i = 0; i < 203; ++i) // an odd count leaves remainders for every width
        values.emplace_back(part(rng), part(rng));

    // The floor meets the level curve at its cut-off: a squared magnitude of 1e-20 is a magnitude
    // of 1e-10, and 20 * log10(1e-10) + 80 = -120. Changing only one of the two would put a step
    // there.
    const double offset = 80.0, floor = -120.0;
    for (DisplayScale scale : {DisplayScale::Level, DisplayScale::Magnitude}) {
        for (int width : {2, 4, 8}) {
            SCOPED_TRACE(testing::Message()
                         << "lanes " << width << (scale == DisplayScale::Level ? ", level" : ", magnitude"));
            DisplayConversion conv{scale, offset, floor};
            std::vector<DisplayPoint> points(values.size());
            const double maximum = convertPoints(conv, values.data(), points.data(), values.size(), width);
            double expectedMaximum = -1000000.0;
            for (std::size_t i = 0; i < values.size(); ++i) {
                const Complex z = values[i];
                SCOPED_TRACE(testing::Message() << "value " << z);
                const bool tiny = negligible(z);
                // hypot stays finite where the squared magnitude overflows: {1e200, 1e200} gives
                // about 1.41e200.
                const double mag = std::hypot(z.real(), z.imag());
                double first;
                if (scale == DisplayScale::Magnitude)
                    first = tiny ? 0.0 : mag;
                else
                    first = tiny || std::norm(z) < 1e-20 ? floor : 20.0 * std::log10(mag) + offset;
                const double second = tiny ? 0.0 : std::atan2(z.imag(), z.real()) * RadToDeg;
                // Only the first part has to be NaN here. The remaining checks are skipped because
                // no comparison with NaN can hold, and the value stays out of the expected
                // maximum.
                if (std::isnan(z.real()) || std::isnan(z.imag())) {
                    EXPECT_TRUE(std::isnan(points[i].first));
                    continue;
                }
                EXPECT_FALSE(std::isnan(points[i].first) || std::isnan(points[i].second));
                // Infinities need an exact comparison, since inf - inf is NaN and would fail
                // EXPECT_NEAR. For finite values above 100 the tolerance grows in proportion, to
                // 1e-14 of the value.
                if (std::isinf(first))
                    EXPECT_EQ(points[i].first, first);
                else
                    EXPECT_NEAR(points[i].first, first, LevelTolerance * std::max(1.0, std::fabs(first) / 100.0));
                EXPECT_NEAR(points[i].second, second, PhaseTolerance);
                expectedMaximum = std::max(expectedMaximum, points[i].first);
            }
            // Exact equality is possible because the expected maximum is taken from the converted
            // points, not from the reference values.
            EXPECT_EQ(maximum, expectedMaximum);
        }
    }
}
