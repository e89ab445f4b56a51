// The polar map's raster: scales, layouts, node order, too few totals, shared rows.
#include "FrequencyGrid.h"
#include "ResponseStore.h"
#include "NaturalSpline.h"
#include "PolarMap.h"
#include "Workers.h"

#include <cmath>
#include <limits>
#include <gtest/gtest.h>

using namespace qb;

namespace {

// A result store holding one total per angle with given levels per grid column, the way the
// recalculation leaves them: valid, converted, polarRow from the angle range.
struct Totals {
    ResponseStore store;
    AngleSet set;
    int rows;

    Totals(int rowCount, const std::vector<double>& angles, const std::vector<std::vector<double>>& levels)
        : rows(rowCount)
    {
        set.minimum = *std::min_element(angles.begin(), angles.end());
        set.maximum = *std::max_element(angles.begin(), angles.end());
        set.range = set.maximum - set.minimum;
        for (std::size_t a = 0; a < angles.size(); ++a) {
            ResponseCurve& c = store.curve(keys::total(Plane::H, keys::angleLabel(angles[a])));
            c.kind = CurveKind::TotalH;
            c.plane = Plane::H;
            c.valid = true;
            c.polarRow = mapRow(angles[a], set, rowCount);
            c.display.curve = &c;
            for (double level : levels[a]) {
                c.display.points.push_back({level, 0.0});
                c.display.maximum = std::max(c.display.maximum, level);
            }
        }
    }

    PolarMap build(const MapOptions& options = MapOptions(), Workers* workers = nullptr)
    {
        PolarMap map(rows, static_cast<int>(store.curves().begin()->second.display.points.size()));
        map.options = options;
        map.updateTotals(store, Plane::H);
        map.build(store, Plane::H, workers);
        return map;
    }
};

std::vector<std::uint16_t> column(const PolarRaster& r, int col)
{
    std::vector<std::uint16_t> out;
    for (int row = 0; row < r.rows; ++row)
        out.push_back(r.at(row, col));
    return out;
}

} // namespace

TEST(NaturalSpline, PassesThroughItsNodesAndKeepsStraightLinesStraight)
{
    NaturalSpline s;
    s.fit({0, 3, 6, 10}, {1.0, 0.5, 0.9, 0.2});
    EXPECT_NEAR(s(0), 1.0, 1e-12);
    EXPECT_NEAR(s(3), 0.5, 1e-12);
    EXPECT_NEAR(s(6), 0.9, 1e-12);
    EXPECT_NEAR(s(10), 0.2, 1e-12);

    s.fit({0, 2, 7, 10}, {0.0, 0.2, 0.7, 1.0});
    for (double x : {0.0, 1.0, 4.5, 9.0, 12.0, -1.0}) // outside the nodes too
        EXPECT_NEAR(s(x), x / 10.0, 1e-12) << x;

    s.fit({4}, {0.25});
    EXPECT_EQ(s(0), 0.25);
    s.fit({}, {});
    EXPECT_EQ(s(1), 0.0);
}

TEST(PolarMap, AutomaticScaleTopIsTheLoudestPoint)
{
    // Column 0 falls from 90 dB at 0 degrees to 60 dB at 90; column 1 lies 35 dB below the top.
    // Ten rows: the angles fall on rows 0, 3, 6 and 9.
    Totals t(10, {0, 30, 60, 90}, {{90, 55}, {80, 55}, {70, 55}, {60, 55}});
    const PolarMap map = t.build();
    const PolarRaster& r = map.raster();
    ASSERT_TRUE(r.valid);
    EXPECT_EQ(r.at(0, 0), 65535); // the loudest point: red
    EXPECT_EQ(r.at(9, 0), 0); // 30 dB below it: dark blue
    EXPECT_NEAR(r.at(4, 0), 5.0 / 9.0 * 65535, 2.0); // a straight line over angle stays one
    EXPECT_EQ(column(r, 1), std::vector<std::uint16_t>(10, 0));
}

TEST(PolarMap, FixedScaleAroundTheReference)
{
    MapOptions fixed;
    fixed.autoScale = false; // 80 dB reference, +3 ... -33: 83 dB red, 47 dB dark blue
    Totals t(11, {0, 30, 60, 90}, {{83, 47, 65, 100}, {83, 47, 65, 100}, {83, 47, 65, 100}, {83, 47, 65, 100}});
    const PolarMap map = t.build(fixed);
    const PolarRaster& r = map.raster();
    EXPECT_EQ(column(r, 0), std::vector<std::uint16_t>(11, 65535));
    EXPECT_EQ(column(r, 1), std::vector<std::uint16_t>(11, 0));
    EXPECT_EQ(column(r, 2), std::vector<std::uint16_t>(11, 32767));
    EXPECT_EQ(column(r, 3), std::vector<std::uint16_t>(11, 65535)); // saturates
}

TEST(PolarMap, MirrorPutsTheLowestAngleInTheMiddle)
{
    for (int rows : {12, 11}) {
        // Louder towards the lowest angle.
        Totals t(rows, {0, 30, 60, 90}, {{90}, {80}, {70}, {60}});
        MapOptions mirror;
        mirror.layout = MapLayoutMirror;
        const PolarMap map = t.build(mirror);
        const PolarRaster& r = map.raster();
        const std::vector<std::uint16_t> col = column(r, 0);
        for (int k = 0; k < rows; ++k)
            EXPECT_EQ(col[k], col[rows - 1 - k]) << "rows " << rows << " row " << k;
        // The middle row holds the lowest (here loudest) angle, also with an odd row count.
        EXPECT_EQ(col[rows / 2], *std::max_element(col.begin(), col.end())) << rows;
        EXPECT_LT(col[0], col[rows / 2]);
    }
}

// Each cell is the column's spline through its angles' levels at the cell's row, in both
// layouts and with odd and even row counts; the raster is filled row by row from fits kept
// across the columns.
TEST(PolarMap, EveryCellIsItsColumnsSpline)
{
    const std::vector<double> angles{0, 15, 30, 45, 60, 75, 90};
    std::vector<std::vector<double>> levels(angles.size());
    for (std::size_t a = 0; a < angles.size(); ++a)
        for (int col = 0; col < 37; ++col)
            levels[a].push_back(60.0 + 25.0 * std::sin(0.37 * col + 1.3 * a) * std::cos(0.11 * col * a));
    levels[2][5] = std::nan(""); // a level that is no number, and the level of no sound
    levels[3][8] = -std::numeric_limits<double>::infinity();
    const auto quantize = [](double u) -> std::uint16_t {
        return !(u > 0.0) ? 0 : u >= 1.0 ? 65535 : static_cast<std::uint16_t>(u * RasterTop);
    };
    for (const int rows : {40, 31}) {
        for (const int layout : {0, static_cast<int>(MapLayoutMirror)}) {
            Totals t(rows, angles, levels);
            MapOptions options;
            options.layout = layout;
            const PolarMap map = t.build(options);
            const PolarRaster& r = map.raster();
            double top = -1e9;
            for (const auto& l : levels)
                top = std::max(top, *std::max_element(l.begin(), l.end()));
            std::vector<double> nodes;
            for (double angle : angles)
                nodes.push_back(mapRow(angle, t.set, rows));
            for (int col = 0; col < 37; ++col) {
                std::vector<double> values;
                for (const auto& l : levels)
                    values.push_back((l[static_cast<std::size_t>(col)] - (top - options.span())) / options.span());
                NaturalSpline spline;
                spline.fit(nodes, values);
                std::vector<std::uint16_t> expected(static_cast<std::size_t>(rows));
                for (int k = 0; k < rows; ++k) {
                    const std::uint16_t v = quantize(spline(k));
                    if (layout != MapLayoutMirror)
                        expected[static_cast<std::size_t>(k)] = v;
                    else if ((rows + k + 1) / 2 < rows)
                        expected[static_cast<std::size_t>((rows + k + 1) / 2)] = v;
                }
                if (layout == MapLayoutMirror) {
                    for (int k = 0; k < rows / 2; ++k)
                        expected[static_cast<std::size_t>(k)] = expected[static_cast<std::size_t>(rows - 1 - k)];
                    if (rows % 2 == 1)
                        expected[static_cast<std::size_t>(rows / 2)] = expected[static_cast<std::size_t>(rows / 2 + 1)];
                }
                ASSERT_EQ(column(r, col), expected) << "rows " << rows << " layout " << layout << " column " << col;
            }
            // Built by runs of columns and rows on several threads: the same raster.
            Workers workers(3);
            EXPECT_EQ(t.build(options, &workers).raster().values, r.values) << "rows " << rows << " layout " << layout;
        }
    }
}

TEST(PolarMap, NodesAreTakenByAscendingAngleWhateverTheKeyOrder)
{
    // The store orders "@H-30" before "@H-90" before "@H0": not by angle.
    const std::vector<std::vector<double>> levels = {{60, 61}, {70, 62}, {75, 70}, {90, 80},
                                                     {72, 75}, {66, 69}, {61, 60}};
    Totals symmetric(25, {-90, -60, -30, 0, 30, 60, 90}, levels);
    Totals positive(25, {0, 30, 60, 90, 120, 150, 180}, levels);
    EXPECT_EQ(symmetric.build().raster().values, positive.build().raster().values);

    std::vector<const ResponseCurve*> order = symmetric.build().mapTotals();
    for (std::size_t k = 1; k < order.size(); ++k)
        EXPECT_LT(order[k - 1]->polarRow, order[k]->polarRow);
}

TEST(PolarMap, FewerThanFourTotalsIsNotEnoughData)
{
    Totals t(11, {0, 30, 60}, {{90}, {80}, {70}});
    const PolarMap map = t.build();
    EXPECT_TRUE(map.mapTotals().empty());
    EXPECT_FALSE(map.raster().valid);

    // Invalid totals do not count.
    Totals u(11, {0, 30, 60, 90}, {{90}, {80}, {70}, {60}});
    u.store.find("@H90")->valid = false;
    EXPECT_FALSE(u.build().raster().valid);
}

TEST(PolarMap, AnglesSharingARowAreMerged)
{
    // Three rows for five angles: 0 and 10 share row 0, 45 and 50 share row 1.
    Totals t(3, {0, 10, 45, 50, 90}, {{80}, {90}, {60}, {70}, {50}});
    const PolarMap map = t.build();
    const PolarRaster& r = map.raster();
    ASSERT_TRUE(r.valid);
    // Nodes: row 0 = 85 dB, row 1 = 65 dB, row 2 = 50 dB; top 90, span 30.
    EXPECT_NEAR(r.at(0, 0), (85.0 - 60.0) / 30.0 * 65535, 1.0);
    EXPECT_NEAR(r.at(1, 0), (65.0 - 60.0) / 30.0 * 65535, 1.0);
    EXPECT_EQ(r.at(2, 0), 0);
}

TEST(PolarMap, ClearedStoreIsNeverRead)
{
    Totals t(11, {0, 30, 60, 90}, {{90}, {80}, {70}, {60}});
    PolarMap map(11, 1);
    map.updateTotals(t.store, Plane::H);
    t.store.clear();
    map.build(t.store, Plane::H); // gathers the (now absent) totals again instead of reading freed ones
    EXPECT_FALSE(map.raster().valid);
    EXPECT_TRUE(map.mapTotals().empty());

    // A raster built from totals that are gone is not shown once the totals are gathered anew.
    Totals u(11, {0, 30, 60, 90}, {{90}, {80}, {70}, {60}});
    map.build(u.store, Plane::H);
    ASSERT_TRUE(map.raster().valid);
    map.updateTotals(u.store, Plane::H); // nothing dropped: still valid
    EXPECT_TRUE(map.raster().valid);
    u.store.erase("@H30");
    map.updateTotals(u.store, Plane::H);
    EXPECT_FALSE(map.raster().valid);
}

TEST(PolarMap, ScaleWithoutSpan)
{
    MapOptions flat;
    flat.autoRange = 0;
    Totals t(11, {0, 30, 60, 90}, {{90, 80}, {90, 80}, {90, 80}, {90, 80}});
    const PolarMap map = t.build(flat);
    const PolarRaster& r = map.raster();
    EXPECT_EQ(r.at(4, 0), 65535);
    EXPECT_EQ(r.at(4, 1), 0);
}

TEST(PolarMap, RowsOfAngles)
{
    AngleSet set;
    set.labels = {"-90", "-45", "0", "45", "90"};
    set.minimum = -90;
    set.maximum = 90;
    set.range = 180;
    PolarMap map(120, 4);
    map.computeRows(set);
    EXPECT_EQ(map.mapRows(), std::vector<int>({0, 29, 59, 89, 119}));

    AngleSet single;
    single.labels = {"0"};
    EXPECT_EQ(mapRow(0, single, 120), 0);
    EXPECT_EQ(PolarMap(0, 4).raster().rows, 2);
}

TEST(PolarMap, GridIndexOfAFrequency)
{
    const FrequencyGrid grid(20, 20000, 400);
    EXPECT_NEAR(gridIndexOf(grid, 20), 0.0, 1e-9);
    EXPECT_NEAR(gridIndexOf(grid, 20000), 399.0, 1e-9);
    EXPECT_NEAR(gridIndexOf(grid, grid[123]), 123.0, 1e-9);
    EXPECT_EQ(gridIndexOf(grid, 0), 0.0);
}

TEST(PolarMap, ContourLevelsAndColourBarLabels)
{
    MapOptions automatic;
    std::vector<double> levels = contourLevels(automatic); // 30 dB in 3 dB steps
    ASSERT_EQ(levels.size(), 10u);
    EXPECT_NEAR(levels[1], 6553.6, 1e-9);

    MapOptions fixed;
    fixed.autoScale = false;
    EXPECT_EQ(contourLevels(fixed).size(), 12u);
    const std::vector<ColourBarLabel> bar = colourBarLabels(fixed, 10, 268);
    ASSERT_GE(bar.size(), 3u);
    EXPECT_EQ(bar[0].text, "+3");
    EXPECT_EQ(bar[0].y, 10);
    EXPECT_EQ(bar[1].text, "0");
    EXPECT_EQ(bar[2].text, "-3");
    EXPECT_LE(bar.back().y, 268);
    EXPECT_EQ(colourBarLabels(automatic, 10, 268)[0].text, "0");

    // Steps and spans that give no spacing draw nothing instead of looping for ever.
    for (double step : {0.0, -3.0}) {
        MapOptions o;
        o.contourStep = step;
        EXPECT_TRUE(contourLevels(o).empty());
        EXPECT_TRUE(colourBarLabels(o, 10, 268).empty());
    }
    MapOptions reversed;
    reversed.autoScale = false;
    reversed.maxFixed = -33;
    reversed.minFixed = 3;
    EXPECT_TRUE(contourLevels(reversed).empty());
    EXPECT_TRUE(colourBarLabels(reversed, 10, 268).empty());
}
