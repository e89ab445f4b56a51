/*
 * Checks the arithmetic of the tweak slider in both directions: a reference and a position give a
 * value and its text, and a value gives back the nearest position, if the span reaches it.
 */
#include "TweakValue.h"

#include <QString>
#include <cmath>
#include <gtest/gtest.h>

using namespace qb;

TEST(TweakValue, SliderPositionsAndTexts)
{
    // The default span is linear, 0.8 % of the reference per step: 1000 at 10 is 1000 * 1.08,
    // shown with three digits as 1.08e+03.
    struct Case {
        double reference;
        int position;
        const char* text;
    } cases[] = {
        {10.0, 0, "10"},    {10.0, 25, "12"}, {10.0, -100, "2"},        {10.0, 100, "18"},
        {4.7, 1, "4.74"}, // 4.7376
        {12.0, 25, "14.4"}, {0.0, 80, "0"},   {1000.0, 10, "1.08e+03"}, {0.0022, -1, "0.00218"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(tweakText(tweakedValue(k.reference, k.position)).toStdString(), k.text)
            << k.reference << " at " << k.position;
}

TEST(TweakValue, PositionZeroIsTheReferenceExactly)
{
    // Compared exactly, so rounding may not shift an untouched value.
    for (double r : {0.1, 4.7, 6.8, 12.345678, 1e-9})
        EXPECT_EQ(tweakedValue(r, 0), r);
}

// Every span ends where its text says, and a typed value finds the slider position nearest to
// it, or none when the span does not reach it.
TEST(TweakValue, SpansAndPositionsOfValues)
{
    // Ranges 0 to 2 are linear: 12.03 lies at 20.3 / 0.8 = 25.4, so position 25. Ranges 3 and 4
    // are geometric: position 50 of 0.5 to 2 is sqrt(2), and zero is never reached.
    struct Case {
        int range;
        double low, high; // times the reference at -100 and 100
        double value; // with reference 10
        std::optional<int> position;
    } cases[] = {
        {0, 0.9, 1.1, 10.5, 50},          {0, 0.9, 1.1, 12.0, std::nullopt}, {1, 0.5, 1.5, 5.0, -100},
        {2, 0.2, 1.8, 12.0, 25},          {2, 0.2, 1.8, 12.03, 25}, // nearest position
        {2, 0.2, 1.8, 1.0, std::nullopt}, {3, 0.5, 2.0, 20.0, 100},          {3, 0.5, 2.0, 10.0 * std::sqrt(2.0), 50},
        {4, 0.1, 10.0, 1.0, -100},        {4, 0.1, 10.0, 0.0, std::nullopt}, {4, 0.1, 10.0, 100.0, 100},
    };
    for (const Case& k : cases) {
        const TweakRange& r = TweakRanges[k.range];
        EXPECT_NEAR(tweakedValue(10.0, -TweakSteps, r), 10.0 * k.low, 1e-12) << r.text;
        EXPECT_NEAR(tweakedValue(10.0, TweakSteps, r), 10.0 * k.high, 1e-12) << r.text;
        EXPECT_EQ(tweakPosition(10.0, k.value, r), k.position) << r.text << " " << k.value;
    }
    // With a zero reference every position gives zero, so none is chosen.
    EXPECT_EQ(tweakPosition(0.0, 0.0, TweakRanges[DefaultTweakRange]), std::nullopt);
}
