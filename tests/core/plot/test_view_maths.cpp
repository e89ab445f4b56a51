// Axis transforms, tick rules, labels, legend layout, curve selection and stored ranges of the
// plot views, without widgets.
#include "FrequencyGrid.h"
#include "ResponseStore.h"
#include "CurveSelection.h"
#include "DialogValues.h"
#include "Legend.h"
#include "PlotAxes.h"
#include "PlotScales.h"
#include "PlotState.h"
#include "TimeRenderer.h"
#include "ViewSettings.h"
#include "Settings.h"

#include <QSettings>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace qb;

namespace {

// Checks the plot maths through plain calls: a PlotState is filled in, computeScales combines it
// with a widget size into PlotScales, and the steps, edges and columns are compared with figures
// worked out by hand. A step found this way can be fed on to gridLevels, whose values go through a
// label formatter so that whole lists compare as text. The curve tests instead hold a
// ResponseCurve against a PlotState, or fill a ResponseStore, and look at which curves come
// through. Each test builds its own state, and stored settings go to a temporary directory, so no
// order of tests is needed.
QStringList labels(const std::vector<double>& values, QString (*format)(double))
{
    QStringList out;
    for (double v : values)
        out << format(v);
    return out;
}

// A frequency response state of widget size width x height showing ampMin ... ampMax.
PlotScales frScales(double ampMin, double ampMax, int width, int height, const FrequencyGrid* grid = nullptr)
{
    // Only the level range is replaced; the frequency range stays as makePlotState sets it. The
    // vertical steps don't depend on a grid, so callers may leave it null.
    PlotState s = makePlotState(ViewKind::Response, Plane::H);
    s.ampMin = ampMin;
    s.ampMax = ampMax;
    return computeScales(s, width, height, grid);
}

} // namespace

TEST(PlotAxes, VerticalStepIsTheFirstAtLeast15PixelsApart)
{
    // Rows without a note: 0 ... 50 in 230 px is 4.6 px per unit, so 2 gives 9.2 px and 5 gives 23
    // px. -40 ... 5 in 100 px is 2.2 px per unit, so 5 gives 11 px and 10 gives 22 px.
    struct Case {
        double ampMin, ampMax;
        int plotHeight;
        double step;
    } cases[] = {
        {60, 120, 268, 5}, // 4.47 px per dB: 2 dB gives 8.9 px, 5 dB gives 22 px
        {60, 120, 900, 1}, // 15 px per dB
        {60, 120, 899, 2}, // just below 15 px per dB
        {0, 50, 230, 5},    {-40, 5, 100, 10},
        {0, 10000, 20, 90}, // even the largest step is too close: it is taken anyway
    };
    for (const Case& c : cases) {
        // A response view keeps 32 px of the height for its margins, so adding them here yields
        // exactly the plot height of the row. The assertion below guards this, since the pixel
        // figures of the table rest on it.
        const PlotScales sc = frScales(c.ampMin, c.ampMax, 700, c.plotHeight + 32);
        ASSERT_EQ(sc.plotHeight, c.plotHeight);
        EXPECT_EQ(sc.yStep, c.step) << c.ampMin << " ... " << c.ampMax << " in " << c.plotHeight << " px";
    }
}

TEST(PlotAxes, GridLinesLieStrictlyInsideTheRange)
{
    // 268 px selects a step of 5. The limits 60 and 120 are multiples of 5 too, yet they are
    // missing from the list because the frame already lies there.
    const PlotScales sc = frScales(60, 120, 700, 268 + 32);
    EXPECT_EQ(labels(gridLevels(60, 120, sc.yStep), levelLabel),
              QStringList({"65", "70", "75", "80", "85", "90", "95", "100", "105", "110", "115"}));
    // Lines fall on multiples of the step and are not counted from the lower limit: from -41 the
    // first is -40, not -31.
    EXPECT_EQ(labels(gridLevels(-41, 5, 10), levelLabel), QStringList({"-40", "-30", "-20", "-10", "0"}));
    EXPECT_TRUE(gridLevels(0, 100, 0).empty());
    EXPECT_TRUE(gridLevels(120, 60, 5).empty()); // reversed range: nothing, and no endless loop
    // At 1e300 adding 90 leaves a double unchanged, so a walk that only compares with the upper
    // limit would never end. The number of lines has to be bounded as well.
    EXPECT_LE(gridLevels(-1e300, 1e300, 90).size(), 4000u);
}

TEST(PlotAxes, PhaseTicksFor30Degrees)
{
    // Like the level lines, the ticks leave out both ends, here -180 and +180. Zero carries a plus
    // sign too.
    EXPECT_EQ(labels(phaseTicks(30), phaseLabel),
              QStringList({"-150", "-120", "-90", "-60", "-30", "+0", "+30", "+60", "+90", "+120", "+150"}));
    // 360 degrees in 268 px: 10 degrees are 7.4 px, 30 degrees 22 px.
    EXPECT_EQ(frScales(60, 120, 700, 268 + 32).phaseStep, 30);
}

TEST(PlotAxes, FrequencyTableAndLabels)
{
    const std::vector<FrequencyTick>& t = frequencyTable();
    ASSERT_EQ(t.size(), 32u);
    EXPECT_EQ(t.front().freq, 10);
    EXPECT_EQ(t.back().freq, 30000);
    // Ticks without the labelled flag are still part of the table; 13 of the 32 carry text. From
    // 1000 Hz on the text switches to k.
    QStringList labelled;
    for (const FrequencyTick& tick : t)
        if (tick.labelled)
            labelled << frequencyLabel(tick.freq);
    EXPECT_EQ(labelled,
              QStringList({"10", "20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k", "25k", "30k"}));
}

TEST(PlotAxes, OnlyTableFrequenciesInsideTheRangeAreDrawn)
{
    // Unlike gridLevels, both limits are included: 100 and 1000 are in the list.
    std::vector<double> drawn;
    for (const FrequencyTick& tick : visibleFrequencyTicks(100, 1000))
        drawn.push_back(tick.freq);
    EXPECT_EQ(drawn, std::vector<double>({100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}));

    // The limits fall on the frame.
    PlotState s = makePlotState(ViewKind::Response, Plane::H);
    s.freqMin = 100;
    s.freqMax = 1000;
    const PlotScales sc = computeScales(s, 700, 300, nullptr);
    EXPECT_EQ(pixel(sc.xOfFreq(100)), sc.left);
    EXPECT_EQ(pixel(sc.xOfFreq(1000)), sc.right());
    // The axis is logarithmic, so the geometric mean, about 316 Hz, lies halfway and not the
    // arithmetic mean of 550 Hz.
    EXPECT_NEAR(sc.xOfFreq(std::sqrt(100.0 * 1000.0)), sc.left + sc.plotWidth / 2.0, 1e-9);
}

TEST(PlotAxes, TimeLabels)
{
    EXPECT_EQ(timeLevelLabel(0.002), "0.002");
    EXPECT_EQ(timeLevelLabel(-0.05), "-0.05");
    EXPECT_EQ(timeLevelLabel(0.1 - 0.05 - 0.05), "0"); // a rounding residue
    EXPECT_EQ(timeLevelLabel(-2.7e-17), "0");
    EXPECT_EQ(timeLabel(2.5), "2.5");
    EXPECT_EQ(gateLengthText(2, 7.5), "Gate length = 5.500 ms");

    // The residue really appears when walking the default time view's levels.
    PlotState s = makePlotState(ViewKind::Time, Plane::H);
    const PlotScales sc = computeScales(s, 700, 300, nullptr);
    EXPECT_EQ(sc.yStep, 0.01);
    EXPECT_TRUE(labels(gridLevels(s.ampMin, s.ampMax, sc.yStep), timeLevelLabel).contains("0"));
    EXPECT_EQ(sc.timeStep, 1); // 15 ms in 605 px: 0.5 ms is 20 px, 1 ms is 40 px
}

TEST(PlotScales, TransformsPutTheLimitsOnTheEdges)
{
    // Pixel rows grow downwards, so the highest level belongs to the top edge. Phase has its own
    // fixed scale of -180 ... 180 degrees on the same height, whatever the level range is.
    PlotState s = makePlotState(ViewKind::Gain);
    const PlotScales sc = computeScales(s, 700, 300, nullptr);
    EXPECT_EQ(sc.plotWidth, 700 - 95);
    EXPECT_EQ(sc.plotHeight, 300 - 32);
    EXPECT_DOUBLE_EQ(sc.yOf(s.ampMax), sc.top);
    EXPECT_DOUBLE_EQ(sc.yOf(s.ampMin), sc.bottom());
    EXPECT_DOUBLE_EQ(sc.yOfPhase(180), sc.top);
    EXPECT_DOUBLE_EQ(sc.yOfPhase(-180), sc.bottom());
    EXPECT_DOUBLE_EQ(sc.yOfPhase(0), sc.top + sc.plotHeight / 2.0);
    EXPECT_DOUBLE_EQ(sc.xOfFreq(s.freqMin), sc.left);
    EXPECT_DOUBLE_EQ(sc.xOfFreq(s.freqMax), sc.right());

    // The time view reserves 40 px of height instead of 32, which leaves 260 px here.
    PlotState t = makePlotState(ViewKind::Time, Plane::H);
    const PlotScales ts = computeScales(t, 700, 300, nullptr);
    EXPECT_EQ(ts.plotHeight, 300 - 40);
    EXPECT_DOUBLE_EQ(ts.xOfTime(t.timeMin), ts.left);
    EXPECT_DOUBLE_EQ(ts.xOfTime(t.timeMax), ts.right());
}

TEST(PlotScales, ColumnsAndCurveRange)
{
    const FrequencyGrid grid(20, 20000, 400);
    PlotState s = makePlotState(ViewKind::Response, Plane::H);
    s.freqMin = grid[10];
    s.freqMax = grid[300]; // a grid frequency exactly: that point is not drawn
    PlotScales sc = computeScales(s, 700, 300, &grid);
    // There is one column per grid point, including points outside the visible range, so a grid
    // index can be used directly as a column index.
    ASSERT_EQ(sc.columns.size(), 400u);
    EXPECT_EQ(sc.freqFirst, 10);
    // freqFirst and freqLast form a half-open range: indices 10 ... 299 are drawn and 300 is the
    // first one left out.
    EXPECT_EQ(sc.freqLast, 300);
    EXPECT_EQ(sc.columns[10], sc.left);
    EXPECT_EQ(sc.columns[300], sc.right());
    EXPECT_TRUE(std::is_sorted(sc.columns.begin(), sc.columns.end()));

    s.freqMax = 25000; // above the grid: curves run to its last point
    sc = computeScales(s, 700, 300, &grid);
    // One past the last valid index, 399. Code that loops over the curve must stop before
    // freqLast.
    EXPECT_EQ(sc.freqLast, 400);

    // The time view has no columns.
    EXPECT_TRUE(computeScales(makePlotState(ViewKind::Time, Plane::H), 700, 300, &grid).columns.empty());
}

TEST(PlotScales, DegenerateRangesDivideByNothing)
{
    const FrequencyGrid grid(20, 20000, 400);
    // The rows stand for the logarithm of zero, the logarithm of a negative number, a frequency
    // span of zero and a level span of zero.
    struct Case {
        double freqMin, freqMax, ampMin, ampMax;
    } cases[] = {
        {0, 20000, 60, 120},
        {-5, 20000, 60, 120},
        {1000, 1000, 60, 120},
        {20, 20000, 80, 80},
    };
    for (const Case& c : cases) {
        PlotState s = makePlotState(ViewKind::Response, Plane::H);
        s.freqMin = c.freqMin;
        s.freqMax = c.freqMax;
        s.ampMin = c.ampMin;
        s.ampMax = c.ampMax;
        const PlotScales sc = computeScales(s, 700, 300, &grid);
        EXPECT_TRUE(std::isfinite(sc.yScale) && std::isfinite(sc.yOffset));
        for (int x : sc.columns)
            EXPECT_GE(x, sc.left);
        if (!sc.freqAxis) {
            EXPECT_EQ(sc.freqFirst, sc.freqLast); // nothing to draw on an unusable axis
        }
    }
    // Values are limited to plus or minus 1e9, which fits an int. Converting a double outside the
    // int range is undefined in C++, and so is converting NaN, which is mapped to 0.
    EXPECT_EQ(pixel(1e300), 1000000000);
    EXPECT_EQ(pixel(-1e300), -1000000000);
    EXPECT_EQ(pixel(std::nan("")), 0);
    EXPECT_EQ(pixel(-0.7), 0); // integer part, not floor
}

TEST(Legend, WrapsWhenTheNextEntryWouldStartRightOfTheLimit)
{
    // Plot from 45 to 645: entries start at 55, advance by width + 12; a row ends once the next
    // start passes 645 - 50 = 595.
    std::vector<LegendSlot> slots = layoutLegend({200, 200, 110, 30}, 14, 45, 645, 10);
    ASSERT_EQ(slots.size(), 4u);
    EXPECT_EQ(slots[0].baseline, QPoint(55, 29));
    // QRect includes both corners: the box is 204 x 14 px, the text width plus 2 px on each side
    // and the full text height.
    EXPECT_EQ(slots[0].box, QRect(QPoint(53, 17), QPoint(256, 30)));
    EXPECT_EQ(slots[1].baseline, QPoint(267, 29));
    EXPECT_EQ(slots[2].baseline, QPoint(479, 29));
    // The new row lies 17 px lower, the text height of 14 plus 3.
    EXPECT_EQ(slots[3].baseline, QPoint(55, 46)); // 479 + 122 = 601 > 595

    slots = layoutLegend({200, 200, 104, 30}, 14, 45, 645, 10);
    // 479 + 104 + 12 = 595. Only the start of an entry is compared with the limit, so its own
    // width doesn't make it wrap.
    EXPECT_EQ(slots[3].baseline, QPoint(595, 29)); // exactly on the limit: same row
}

TEST(Legend, TextColourThreshold)
{
    QColor fill;
    // With saturation 0 the colour is a grey of exactly this lightness, so 120 and 119 sit on
    // either side of the curve threshold. The threshold itself still counts as light.
    fill.setHsl(0, 0, 120);
    EXPECT_EQ(legendTextColour(fill, CurveLegendThreshold), QColor(Qt::black));
    fill.setHsl(0, 0, 119);
    EXPECT_EQ(legendTextColour(fill, CurveLegendThreshold), QColor(Qt::white));
    // A palette colour of lightness 130 is dark for the polar legend only.
    fill.setHsl(0, 0, 130);
    EXPECT_EQ(legendTextColour(fill, PolarLegendThreshold), QColor(Qt::white));
    EXPECT_EQ(legendTextColour(fill, CurveLegendThreshold), QColor(Qt::black));
}

TEST(CurveSelection, FrequencyResponseRules)
{
    ResponseCurve c;
    // One curve at angle 2 serves all rows. A selection of 0 means all angles, 2 matches and 3
    // doesn't. Its plane is never set: for these kinds the kind itself decides which plane it
    // belongs to.
    c.angleIndex = 2;
    struct Case {
        Plane plane;
        CurveKind kind;
        bool drivers, total;
        int selected;
        bool polarFilter, accepted;
    } cases[] = {
        {Plane::H, CurveKind::MeasH, true, true, 0, true, true},
        {Plane::V, CurveKind::MeasH, true, true, 0, true, false},
        {Plane::V, CurveKind::MeasV, true, true, 0, true, true},
        {Plane::H, CurveKind::NetH, true, true, 0, true, true},
        {Plane::H, CurveKind::NetH, false, true, 0, true, false},
        {Plane::H, CurveKind::TotalH, true, false, 0, true, false},
        {Plane::V, CurveKind::TotalV, true, true, 0, true, true},
        {Plane::H, CurveKind::NetGain, true, true, 0, true, false},
        {Plane::H, CurveKind::TotalH, true, true, 2, true, true},
        {Plane::H, CurveKind::TotalH, true, true, 3, true, false},
        {Plane::H, CurveKind::TotalH, true, true, 3, false, true}, // dialogs show every angle
    };
    for (const Case& k : cases) {
        PlotState s = makePlotState(ViewKind::Response, k.plane);
        s.showDrivers = k.drivers;
        s.showTotal = k.total;
        s.selectedPolar = k.selected;
        s.options.polarFilter = k.polarFilter;
        c.kind = k.kind;
        EXPECT_EQ(acceptFrCurve(s, c), k.accepted)
            << planeLetter(k.plane) << " kind " << static_cast<unsigned>(k.kind) << " sel " << k.selected;
    }
}

TEST(CurveSelection, OtherViews)
{
    PlotState imp = makePlotState(ViewKind::Impedance);
    ResponseCurve c;
    c.kind = CurveKind::MeasImpedance;
    EXPECT_TRUE(acceptCurveOfKind(imp, c));
    // The drivers switch hides the measured impedance but leaves the total, which is why the same
    // state is used again below.
    imp.showDrivers = false;
    EXPECT_FALSE(acceptCurveOfKind(imp, c));
    c.kind = CurveKind::TotalImpedance;
    EXPECT_TRUE(acceptCurveOfKind(imp, c));

    c.kind = CurveKind::NetGain;
    EXPECT_TRUE(acceptCurveOfKind(makePlotState(ViewKind::Gain), c));
    c.kind = CurveKind::NetH;
    EXPECT_FALSE(acceptCurveOfKind(makePlotState(ViewKind::Gain), c));

    c.kind = CurveKind::TimeSeries;
    // A time series has one kind for both planes, so here the curve's plane must match that of the
    // view.
    c.plane = Plane::V;
    EXPECT_TRUE(acceptCurveOfKind(makePlotState(ViewKind::Time, Plane::V), c));
    EXPECT_FALSE(acceptCurveOfKind(makePlotState(ViewKind::Time, Plane::H), c));
}

TEST(CurveSelection, ValidCurvesInKeyOrder)
{
    ResponseStore store;
    // W goes in before T, so the expected order T, W can only come from the keys. X fits the
    // filter but is dropped as not valid.
    for (const char* key : {"W@NetGain", "T@NetGain", "X@NetGain"}) {
        ResponseCurve& c = store.curve(key);
        c.kind = CurveKind::NetGain;
        c.valid = std::string(key) != "X@NetGain";
    }
    const std::vector<const DisplayBlock*> list =
        collectCurves(store, [](const ResponseCurve& c) { return c.kind == CurveKind::NetGain; });
    ASSERT_EQ(list.size(), 2u);
    // The list holds addresses of the display blocks inside the store, not copies, so the store
    // must outlive it.
    EXPECT_EQ(list[0], &store.find("T@NetGain")->display);
    EXPECT_EQ(list[1], &store.find("W@NetGain")->display);
}

TEST(ViewSettings, RangesAndPlacementRoundTrip)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("views.ini");
    {
        // The inner scope ends the life of this QSettings, whose destructor writes pending changes
        // to the file. Nothing is stored yet, so the first reads return the defaults.
        QSettings ini(path, QSettings::IniFormat);
        PlotState s = makePlotState(ViewKind::Response, Plane::H);
        settings::readRanges(ini, hfrWindowTitle(), s);
        EXPECT_EQ(s.ampMin, 60);
        EXPECT_EQ(s.ampMax, 120);
        EXPECT_EQ(s.freqMin, 50);
        EXPECT_EQ(s.freqMax, 20000);
        const WindowPlacement p = settings::readPlacement(ini, hfrWindowTitle());
        EXPECT_EQ(p.size, QSize(600, 250));
        EXPECT_EQ(p.pos, QPoint(20, 20));

        s.ampMin = 40;
        s.ampMax = 100;
        s.freqMin = 100;
        s.freqMax = 10000;
        settings::writeRanges(ini, hfrWindowTitle(), s);
        settings::writePlacement(ini, hfrWindowTitle(), {QSize(640, 300), QPoint(33, 44)});
    }
    QSettings ini(path, QSettings::IniFormat);
    PlotState s = makePlotState(ViewKind::Response, Plane::H);
    settings::readRanges(ini, hfrWindowTitle(), s);
    EXPECT_EQ(s.ampMin, 40);
    EXPECT_EQ(s.ampMax, 100);
    EXPECT_EQ(s.freqMin, 100);
    EXPECT_EQ(s.freqMax, 10000);
    EXPECT_EQ(settings::readPlacement(ini, hfrWindowTitle()).size, QSize(640, 300));
    EXPECT_EQ(ini.value("Horizontal Frequency Response/time_max").toDouble(), 0.0);

    // Defaults by kind; a time view keeps its frequency range.
    struct Case {
        ViewKind kind;
        double ampMin, ampMax;
    } cases[] = {{ViewKind::Impedance, 0, 50}, {ViewKind::Gain, -40, 10}, {ViewKind::Time, -0.1, 0.1}};
    for (const Case& c : cases) {
        PlotState t = makePlotState(c.kind, Plane::H);
        // Taken before the call, because readRanges sets the lower frequency to 50 for the other
        // kinds and must leave it alone for a time view.
        const double freqMin = t.freqMin;
        // Nothing was stored under this title, so the defaults of the kind apply even though the
        // file holds ranges for another window.
        settings::readRanges(ini, "Unused", t);
        EXPECT_EQ(t.ampMin, c.ampMin);
        EXPECT_EQ(t.ampMax, c.ampMax);
        EXPECT_EQ(t.freqMin, c.kind == ViewKind::Time ? freqMin : 50.0);
    }
}

TEST(DialogValues, OptionTextHasTwoSignificantDigits)
{
    EXPECT_EQ(optionText(-33), "-33");
    EXPECT_EQ(optionText(1), "1");
    // The text is lossy: 105 is shown as 1e+02 and reads back as 100. numberOrZero must therefore
    // accept the exponent form.
    EXPECT_EQ(optionText(105), "1e+02");
    EXPECT_EQ(optionText(-30), "-30");
    EXPECT_EQ(optionText(0.5), "0.5");
    EXPECT_EQ(numberOrZero("1e+02"), 100);
    EXPECT_EQ(numberOrZero(" 7.5 "), 7.5);
    // Text that is no number becomes 0. As a frequency limit this is then turned down by
    // axisRangeProblem, but as a level 0 is an ordinary value.
    EXPECT_EQ(numberOrZero("abc"), 0);
    EXPECT_EQ(numberOrZero(""), 0);
}

TEST(DialogValues, AxisRangesThatCannotBeApplied)
{
    // An empty result means the range can be used. Levels only have to differ, while frequencies
    // must be positive, finite and ascending for the logarithmic axis. With levels upside down
    // gridLevels returns no lines.
    struct Case {
        double freqMin, freqMax, ampMin, ampMax;
        bool ok;
    } cases[] = {
        {20, 20000, 60, 120, true},   {20, 20000, 120, 60, true}, // upside down, but drawable
        {0, 20000, 60, 120, false},   {-10, 20000, 60, 120, false}, {1000, 1000, 60, 120, false},
        {2000, 1000, 60, 120, false}, {20, 20000, 80, 80, false},   {20, INFINITY, 60, 120, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(axisRangeProblem(c.freqMin, c.freqMax, c.ampMin, c.ampMax).isEmpty(), c.ok)
            << c.freqMin << " " << c.freqMax << " " << c.ampMin << " " << c.ampMax;
}
