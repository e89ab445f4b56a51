/*
 * Checks the column-format text in both directions, refusals included, and the pick of the largest
 * display maximum among stored curves of given kinds.
 */
#include "ResponseStore.h"
#include "FormatFile.h"
#include "PreviewRanges.h"

#include <gtest/gtest.h>

using namespace qb;

TEST(FormatFile, RefusesWhatDoesNotParse)
{
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"0\n", true},         {"1\r\n1 7.5\r\n\r\n", true}, {"", false},
        {"-1\n", false},       {"2\n1 0\n", false}, // stops early
        {"1\n9 0\n", false}, // unknown type
        {"1\n1 nan\n", false}, {"1\n1 0 extra\n", false},    {"1\n1 0\n2 0\n", false}, // more than announced
    };
    for (const Case& c : cases) {
        // One entry beforehand, so that a refused text which cleared or extended the list would
        // show in its size.
        std::vector<FormatEntry> f = {{ColImpMeasRef, 0.0}};
        QString why;
        EXPECT_EQ(parseFormatFile(QByteArray(c.text), f, &why), c.ok) << c.text;
        // A reason is given exactly when the text is refused.
        EXPECT_EQ(why.isEmpty(), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_EQ(f.size(), 1u) << "unchanged on refusal";
        }
    }
}

TEST(PreviewRanges, LargestMaximumOfTheKindsAsked)
{
    ResponseStore store;
    // With no curve of the kind, the last argument comes back.
    EXPECT_EQ(largestMaximum(store, CurveKind::MeasH, 100.0), 100.0);
    auto add = [&store](const char* key, CurveKind kind, double maximum) {
        ResponseCurve& c = store.curve(key);
        c.kind = kind;
        c.display.maximum = maximum;
    };
    add("a@Meas@H0", CurveKind::MeasH, 91.0);
    add("a@Meas@V0", CurveKind::MeasV, 95.0);
    // The largest maximum of all, but of no kind asked for, so 120 must never be returned.
    add("a@IR1", CurveKind::None, 120.0);
    add("a@Imp", CurveKind::MeasImpedance, 12.0);
    EXPECT_EQ(largestMaximum(store, CurveKind::MeasH, 100.0), 91.0);
    EXPECT_EQ(largestMaximum(store, CurveKind::MeasH | CurveKind::MeasV, 100.0), 95.0);
    // 12 rather than 100: the last argument is a fallback, not a lower limit.
    EXPECT_EQ(largestMaximum(store, CurveKind::MeasImpedance, 100.0), 12.0);
    EXPECT_EQ(largestMaximum(store, CurveKind::TotalH, 100.0), 100.0);
}

TEST(FormatFile, WrittenTextReadsBack)
{
    const std::vector<FormatEntry> format = {{ColHorizontal, -7.5}, {ColNone, 0.0}, {ColImpCalLoad, 3.9}};
    // The entry count comes first, then type code and value per line; a ColNone entry keeps its
    // line.
    EXPECT_EQ(formatFileText(format), QByteArray("3\n1 -7.500000\n0 0.000000\n4 3.900000\n"));
    std::vector<FormatEntry> read;
    ASSERT_TRUE(parseFormatFile(formatFileText(format), read));
    // Exact comparison holds because these values survive six decimals: 3.900000 parses to the
    // same double as 3.9.
    EXPECT_EQ(read, format);
}
