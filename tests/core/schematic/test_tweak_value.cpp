#include "TweakValue.h"

#include <QString>
#include <gtest/gtest.h>

using namespace qb;

TEST(TweakValue, SliderPositionsAndTexts)
{
    struct Case {
        double reference;
        int position;
        const char* text;
    } cases[] = {
        {10.0, 0, "10"},
        {10.0, 25, "12"},
        {10.0, -100, "2"},
        {10.0, 100, "18"},
        {4.7, 1, "4.74"}, // 4.7376
        {12.0, 25, "14.4"},
        {0.0, 80, "0"},
        {1000.0, 10, "1.08e+03"},
        {0.0022, -1, "0.00218"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(tweakText(tweakedValue(k.reference, k.position)).toStdString(), k.text)
            << k.reference << " at " << k.position;
}

TEST(TweakValue, PositionZeroIsTheReferenceExactly)
{
    for (double r : {0.1, 4.7, 6.8, 12.345678, 1e-9})
        EXPECT_EQ(tweakedValue(r, 0), r);
}
