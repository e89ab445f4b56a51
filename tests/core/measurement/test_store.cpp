/*
 * Checks the data side of the simulation: settings and their limits, the frequency grid, curves
 * and their display form, the stores with their angle sets, merging imported points, and the total
 * curves. Curves are made by hand or by mergeOntoGrid, and touch() marks them as changed, which is
 * what updateDisplay goes by. rebuildAngleSets derives labels and indices from the curves in a
 * store, and Simulation creates its totals from such angle sets. Several tests keep references to
 * stored curves while the store is worked on, so they rely on those addresses staying the same.
 */
#include "FrequencyGrid.h"
#include "ResponseStore.h"
#include "Settings.h"
#include "Simulation.h"
#include "Element.h"

#include <QSettings>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>

using namespace qb;

namespace {

// Reads settings from a file that holds just the given values. The callers use one folder for many
// reads, so clear() is needed to drop the keys of the read before. A null note means that the
// caller does not want the message.
SimSettings readFrom(const QTemporaryDir& dir, const QVariantMap& values, QString* note = nullptr)
{
    QSettings s(dir.filePath("settings.ini"), QSettings::IniFormat);
    s.clear();
    for (auto it = values.begin(); it != values.end(); ++it)
        s.setValue(it.key(), it.value());
    return settings::readSimSettings(s, note);
}

} // namespace

// Values outside the limits are moved to the nearest limit, so 50 points become 100 and a start of
// 1 Hz becomes 5. Text that is no number differs by key: for FreqPoints it gives the minimum of
// 100, for Freq1 the default of 20000. Ends in the wrong order, 500 and 100, bring back both
// defaults.
TEST(Settings, DefaultsAndClamps)
{
    QTemporaryDir dir;
    struct Case {
        QVariantMap values;
        double f0, f1;
        int n;
    } cases[] = {
        {{}, 20.0, 20000.0, 400},
        {{{"FreqPoints", 50}}, 20.0, 20000.0, 100},
        {{{"FreqPoints", 5000}}, 20.0, 20000.0, 2000},
        {{{"Freq0", 1}}, 5.0, 20000.0, 400},
        {{{"Freq1", 40000}}, 20.0, 30000.0, 400},
        {{{"FreqPoints", "lots"}}, 20.0, 20000.0, 100},
        {{{"Freq0", 500}, {"Freq1", 100}}, 20.0, 20000.0, 400},
        {{{"Freq1", "x"}}, 20.0, 20000.0, 400},
    };
    for (const auto& c : cases) {
        const SimSettings s = readFrom(dir, c.values);
        EXPECT_DOUBLE_EQ(s.freq0, c.f0);
        EXPECT_DOUBLE_EQ(s.freq1, c.f1);
        EXPECT_EQ(s.freqPoints, c.n);
    }
    // With an empty file the remaining settings take their defaults too.
    const SimSettings d = readFrom(dir, {});
    EXPECT_DOUBLE_EQ(d.splRef, 80.0);
    EXPECT_TRUE(d.optimizeCircuit);
    EXPECT_EQ(d.polarMapAnglePoints, 120);

    QString note;
    // Replacing reversed ends must be reported to the user.
    readFrom(dir, {{"Freq0", 500}, {"Freq1", 100}}, &note);
    EXPECT_FALSE(note.isEmpty());
    // A point count beyond the limits is said, not cut in silence.
    readFrom(dir, {{"FreqPoints", 32000}}, &note);
    EXPECT_EQ(note, QStringLiteral("32000 frequency points are beyond 100 to 2000: using 2000."));
    // 2000 is the limit itself and therefore allowed. The variable still holds the message of the
    // read before, so this also shows that a read without remarks clears it.
    readFrom(dir, {{"FreqPoints", 2000}}, &note);
    EXPECT_TRUE(note.isEmpty());
}

// The grid must rise strictly from point to point. The last frequency is compared with a tolerance
// because it comes out of floating-point arithmetic.
TEST(FrequencyGrid, DefaultEnds)
{
    Simulation sim;
    ASSERT_EQ(sim.gridSize(), 400u);
    EXPECT_DOUBLE_EQ(sim.grid()[0], 20.0);
    EXPECT_NEAR(sim.grid()[399], 20000.0, 1e-9);
    for (std::size_t i = 1; i < sim.gridSize(); ++i)
        EXPECT_GT(sim.grid()[i], sim.grid()[i - 1]);
}

namespace {

constexpr double SplRef = 80.0;
constexpr double FloorDb = SplRef - 200.0;

// Builds a curve that counts as changed. Without touch() updateDisplay would not notice the
// values, since it compares counters and not the contents.
ResponseCurve curveOf(CurveKind kind, std::vector<Complex> values)
{
    ResponseCurve c;
    c.kind = kind;
    c.values = std::move(values);
    c.touch();
    return c;
}

} // namespace

// Each row converts a single value. In the dB kinds 0.1 gives 80 - 20 = 60 dB, and 1e-11 would be
// 220 dB down but stops at 200, which is -120 dB. Negligible values get phase 0 instead of the 45
// degrees their parts would give. A time series keeps the time in the real part and the sample in
// the imaginary part, and the display form swaps them.
TEST(DisplayConversion, ValuesByKind)
{
    const double tiny = 1e-16; // negligible: both parts within 1e-15
    struct Case {
        const char* what;
        CurveKind kind;
        Complex value;
        double first;
        double second;
    } cases[] = {
        {"measured response at SPLref", CurveKind::MeasH, {1.0, 0.0}, SplRef, 0.0},
        {"net response, 90 degrees", CurveKind::NetV, {0.0, 0.1}, SplRef - 20.0, 90.0},
        {"total, phase 180 not -180", CurveKind::TotalH, {-1.0, 0.0}, SplRef, 180.0},
        {"exact zero in a dB kind", CurveKind::MeasV, {0.0, 0.0}, FloorDb, 0.0},
        {"negligible in a dB kind", CurveKind::TotalV, {tiny, -tiny}, FloorDb, 0.0},
        {"below 1e-10 but not negligible", CurveKind::NetH, {1e-11, 0.0}, FloorDb, 0.0},
        {"gain has no SPLref", CurveKind::NetGain, {0.5, 0.0}, 20.0 * std::log10(0.5), 0.0},
        {"zero gain floor includes SPLref", CurveKind::NetGain, {0.0, 0.0}, FloorDb, 0.0},
        {"impedance in ohm", CurveKind::MeasImpedance, {3.0, 4.0}, 5.0, 53.13010235415598},
        {"zero impedance", CurveKind::TotalImpedance, {0.0, 0.0}, 0.0, 0.0},
        {"negligible impedance", CurveKind::MeasImpedance, {tiny, tiny}, 0.0, 0.0},
        {"time series: sample, time", CurveKind::TimeSeries, {2.5, -0.25}, -0.25, 2.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResponseCurve curve = curveOf(c.kind, {c.value});
        convertToDisplay(curve, SplRef);
        ASSERT_EQ(curve.display.points.size(), 1u);
        EXPECT_NEAR(curve.display.points[0].first, c.first, 1e-9);
        EXPECT_NEAR(curve.display.points[0].second, c.second, 1e-9);
        // With one point the maximum is that point, even when it is -120, so the search must not
        // start from zero.
        EXPECT_DOUBLE_EQ(curve.display.maximum, curve.display.points[0].first);
        // The display block points back at its own curve.
        EXPECT_EQ(curve.display.curve, &curve);
    }
}

// With no points the maximum stays at its starting value, far below any real level, so callers
// must not take it for a measured one.
TEST(DisplayConversion, EmptyCurveKeepsFloorMaximum)
{
    ResponseCurve c = curveOf(CurveKind::MeasH, {});
    convertToDisplay(c, SplRef);
    EXPECT_TRUE(c.display.points.empty());
    EXPECT_DOUBLE_EQ(c.display.maximum, -1000000.0);
}

// A curve is converted only if it is valid, its counter has moved since the last conversion, and
// both the key prefix and the kind let it through.
TEST(DisplayConversion, UpdateOnlyValidChangedAndMasked)
{
    ResponseStore store;
    store.curve("A@NetGain") = curveOf(CurveKind::NetGain, {{1.0, 0.0}});
    store.curve("A@Meas@H0") = curveOf(CurveKind::MeasH, {{1.0, 0.0}});
    ResponseCurve& invalid = store.curve("B@Meas@H0");
    invalid = curveOf(CurveKind::MeasH, {{1.0, 0.0}});
    // Has to come after curveOf, whose touch() leaves the curve valid.
    invalid.valid = false;

    // The empty prefix matches every key, so only the kind narrows the choice here.
    updateDisplay(store, SplRef, std::string(), CurveKind::NetGain);
    EXPECT_EQ(store.find("A@NetGain")->display.points.size(), 1u);
    EXPECT_TRUE(store.find("A@Meas@H0")->display.points.empty());

    updateDisplay(store, SplRef);
    EXPECT_EQ(store.find("A@Meas@H0")->display.points.size(), 1u);
    EXPECT_TRUE(invalid.display.points.empty());

    // Unchanged counter: the values may differ, the display form stays.
    ResponseCurve& gain = *store.find("A@NetGain");
    // Written without touch(): the display must go on showing 0 dB for the old magnitude of 1.
    // After touch() below, the magnitude of 10 appears as 20 dB.
    gain.values[0] = Complex(10.0, 0.0);
    updateDisplay(store, SplRef);
    EXPECT_NEAR(gain.display.points[0].first, 0.0, 1e-12);
    gain.touch();
    updateDisplay(store, SplRef, "A");
    EXPECT_NEAR(gain.display.points[0].first, 20.0, 1e-12);
    EXPECT_EQ(gain.displayedCount, gain.changeCount);
}

// Curves are copied between stores that are freed at other times: a copy must show its own
// values, never the display block's former owner, and must not keep links into the source's
// surroundings.
TEST(ResponseCurve, ACopyOrAMovedCurveOwnsItsDisplayAndCarriesNoLinks)
{
    // Lives outside the cases so that gainLink has a valid target for the whole test.
    ResponseCurve gain = curveOf(CurveKind::NetGain, {{1.0, 0.0}});
    convertToDisplay(gain, SplRef);
    Element element;
    // Gives a curve everything a copy has to treat with care: a display form with two points, a
    // link to another curve's display and a link to an element.
    const auto prepare = [&](ResponseCurve& c) {
        c.kind = CurveKind::MeasH;
        c.values = {{1.0, 0.0}, {0.5, 0.0}};
        c.touch();
        convertToDisplay(c, SplRef);
        c.gainLink = &gain.display;
        c.element = &element;
    };
    using Make = std::function<void(ResponseCurve & source, std::optional<ResponseCurve> & made)>;
    // Each way of making a curve builds it inside the caller's optional, so the address checked
    // later is the one it was made at, with no further copy in between.
    const struct Case {
        const char* what;
        Make make;
    } cases[] = {
        {"copy construction", [](ResponseCurve& s, std::optional<ResponseCurve>& m) { m.emplace(s); }},
        {"move construction", [](ResponseCurve& s, std::optional<ResponseCurve>& m) { m.emplace(std::move(s)); }},
        {"copy assignment over a displayed curve",
         [](ResponseCurve& s, std::optional<ResponseCurve>& m) {
             // The target already has a display form with one point from other values; the
             // assignment must replace it and still leave the back pointer on the target.
             m.emplace(curveOf(CurveKind::MeasV, {{2.0, 0.0}}));
             convertToDisplay(*m, SplRef);
             *m = s;
         }},
        {"move assignment", [](ResponseCurve& s, std::optional<ResponseCurve>& m) { m.emplace() = std::move(s); }},
        {"store copied whole",
         [](ResponseCurve& s, std::optional<ResponseCurve>& m) {
             // Both stores are destroyed when the lambda returns, so a display block that still
             // pointed into them would dangle by the time of the checks.
             ResponseStore from;
             from.curve("W@Meas@H0") = s;
             const ResponseStore copy = from;
             m.emplace(*copy.find("W@Meas@H0"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new source for every case, because the move cases leave the old one in an unspecified
        // state.
        ResponseCurve source;
        prepare(source);
        std::optional<ResponseCurve> made;
        c.make(source, made);
        EXPECT_EQ(made->display.curve, &*made);
        ASSERT_EQ(made->display.points.size(), 2u);
        // The second value is 0.5, so 80 - 6.02 = about 73.98 dB.
        EXPECT_NEAR(made->display.points[1].first, SplRef - 20.0 * std::log10(2.0), 1e-9);
        EXPECT_EQ(made->displayedCount, made->changeCount) << "the display form is current";
        EXPECT_EQ(made->kind, CurveKind::MeasH);
        EXPECT_EQ(made->gainLink, nullptr);
        EXPECT_EQ(made->element, nullptr);
    }

    // A curve never displayed stays so; a curve assigned to itself keeps everything.
    const ResponseCurve fresh = curveOf(CurveKind::MeasH, {{1.0, 0.0}});
    // The back pointer is null until the first conversion, and copying must not set it.
    EXPECT_EQ(ResponseCurve(fresh).display.curve, nullptr);
    ResponseCurve self;
    prepare(self);
    ResponseCurve& alias = self;
    self = alias;
    EXPECT_EQ(self.display.curve, &self);
    // Self-assignment must be noticed: the links are dropped when copying into another curve but
    // must survive here.
    EXPECT_EQ(self.gainLink, &gain.display);
}

// The prefix is matched as plain text, so W also takes in W2, while T is left out. The keys come
// in byte order: the digit 2 sorts before @, which puts W2 ahead of W, and Imp comes before Meas.
TEST(ResponseStore, PrefixOfOneDriverAlsoSelectsLongerNames)
{
    ResponseStore store;
    for (const char* driver : {"W", "W2", "T"}) {
        store.curve(keys::measured(driver, Plane::H, "0"));
        store.curve(keys::impedance(driver));
    }
    std::vector<std::string> seen;
    store.forPrefix("W", [&](const std::string& key, ResponseCurve&) { seen.push_back(key); });
    const std::vector<std::string> expected = {"W2@Imp", "W2@Meas@H0", "W@Imp", "W@Meas@H0"};
    EXPECT_EQ(seen, expected);
}

TEST(AngleSets, LabelsIndicesAndLimits)
{
    ResponseStore store;
    // Returns a reference to the stored curve. The test holds on to some of these while more keys
    // are added.
    auto add = [&](const char* driver, Plane plane, double angle) -> ResponseCurve& {
        ResponseCurve& c = store.curve(keys::measured(driver, plane, keys::angleLabel(angle)));
        c.kind = plane == Plane::H ? CurveKind::MeasH : CurveKind::MeasV;
        c.plane = plane;
        return c;
    };
    add("W", Plane::H, -30.0);
    add("W", Plane::H, 0.0);
    add("T", Plane::H, 0.0);
    ResponseCurve& odd = add("W", Plane::H, 7.55);
    add("W", Plane::H, 30.0);
    ResponseCurve& vertical = add("W", Plane::V, 15.0);
    ResponseCurve& impedance = store.curve(keys::impedance("W"));
    impedance.kind = CurveKind::MeasImpedance;

    rebuildAngleSets(store);

    // The key keeps both decimals of 7.55; only the angle set works in tenths of a degree.
    EXPECT_TRUE(store.contains("W@Meas@H7.55"));
    // Sorted by value, since as text 30 would come before 7.5. The label of 7.55 is built from its
    // 75 tenths, cut and not rounded up to 76.
    EXPECT_EQ(store.anglesH.labels, (std::vector<std::string>{"-30", "0", "7.5", "30"}));
    EXPECT_DOUBLE_EQ(store.anglesH.minimum, -30.0);
    EXPECT_DOUBLE_EQ(store.anglesH.maximum, 30.0);
    EXPECT_DOUBLE_EQ(store.anglesH.range, 60.0);
    EXPECT_EQ(odd.angleTenths, 75);
    // Indices start at 1 along the sorted labels: -30 is 1, 0 is 2, 7.5 is 3 and 30 is 4. Both
    // drivers have a curve at 0 degrees, but they share one label and so the index 2.
    EXPECT_EQ(odd.angleIndex, 3);
    EXPECT_EQ(store.find("T@Meas@H0")->angleIndex, 2);
    EXPECT_EQ(store.find("W@Meas@H-30")->angleTenths, -300);

    EXPECT_EQ(store.anglesV.labels, std::vector<std::string>{"15"});
    // A single angle has a range of zero, so whoever divides by the range must handle that case.
    EXPECT_DOUBLE_EQ(store.anglesV.range, 0.0);
    EXPECT_EQ(vertical.angleIndex, 1);
    // Curves without an angle, such as an impedance, are marked with -1.
    EXPECT_EQ(impedance.angleIndex, -1);

    // A plane that loses all its curves keeps its previous limits.
    store.erase(keys::measured("W", Plane::V, "15"));
    // The sets are not updated by erase() itself; they change at the next rebuild.
    rebuildAngleSets(store);
    EXPECT_TRUE(store.anglesV.labels.empty());
    EXPECT_DOUBLE_EQ(store.anglesV.minimum, 15.0);
}

namespace {

// Two points of equal value and phase, so interpolation gives the same value all over the span.
std::vector<ImportPoint> flatPoints(double f0, double f1, double value, double phase = 0.0)
{
    return {{f0, value, phase}, {f1, value, phase}};
}

} // namespace

// Merging writes only the grid points inside the file's span. On a fresh curve the others are
// zero; on one already filled with 5 they keep it, which lets a second file refine part of a
// curve. A return value of 0 means success.
TEST(MergeOntoGrid, SpanLeavesOutsideValues)
{
    const FrequencyGrid grid(20.0, 20000.0, 400);
    ResponseCurve fresh;
    ASSERT_EQ(mergeOntoGrid(flatPoints(100.0, 10000.0, 2.0), fresh, grid), 0);
    ResponseCurve full;
    ASSERT_EQ(mergeOntoGrid(flatPoints(10.0, 30000.0, 5.0), full, grid), 0);
    ASSERT_EQ(mergeOntoGrid(flatPoints(100.0, 10000.0, 2.0), full, grid), 0);

    ASSERT_EQ(fresh.values.size(), grid.size());
    for (std::size_t i = 0; i < grid.size(); ++i) {
        const bool inside = grid[i] >= 100.0 && grid[i] <= 10000.0;
        EXPECT_NEAR(std::abs(fresh.values[i]), inside ? 2.0 : 0.0, 1e-12) << grid[i];
        EXPECT_NEAR(std::abs(full.values[i]), inside ? 2.0 : 5.0, 1e-12) << grid[i];
    }
}

// A file that starts or ends on a grid frequency gives that grid point its value: at 20 Hz and
// 20 kHz the default grid's arithmetic leaves the ends within a hair of the round values.
TEST(MergeOntoGrid, GridPointsOnTheFilesEndsTakeTheirValues)
{
    // In the second row the grid ends inside the file, so its last point is interpolated: 2 + 900
    // / 1900 = about 2.474. In the fourth row the file starts and stops short of the grid's ends
    // by 1e-8 of the frequency, which is already too far, and both ends stay zero.
    const struct {
        double f0, f1;
        int n;
        double first, last; // the file's first and last frequency
        double atFirst, atLast; // magnitude expected at grid[0] and grid[n - 1]
    } cases[] = {
        {20.0, 20000.0, 400, 20.0, 20000.0, 2.0, 3.0},
        {100.0, 1000.0, 10, 100.0, 2000.0, 2.0, 2.0 + (1000.0 - 100.0) / 1900.0},
        {20.0, 20000.0, 400, 20.0 * (1.0 - 5e-10), 20000.0 * (1.0 + 5e-10), 2.0, 3.0},
        {20.0, 20000.0, 400, 20.0 * (1.0 + 1e-8), 20000.0 * (1.0 - 1e-8), 0.0, 0.0}, // beyond the tolerance
        {100.0, 1000.0, 10, 10.0, 100.0, 3.0, 0.0}, // the file ends on the grid's first point
        {100.0, 1000.0, 10, 1000.0, 5000.0, 0.0, 2.0}, // the file starts on the grid's last point
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << " ... " << c.last << " on " << c.f0 << " ... " << c.f1);
        const FrequencyGrid grid(c.f0, c.f1, c.n);
        ResponseCurve curve;
        const std::vector<ImportPoint> points = {{c.first, 2.0, 30.0}, {c.last, 3.0, 30.0}};
        ASSERT_EQ(mergeOntoGrid(points, curve, grid), 0);
        EXPECT_NEAR(std::abs(curve.values.front()), c.atFirst, 1e-12);
        EXPECT_NEAR(std::abs(curve.values.back()), c.atLast, 1e-12);
        // A value of zero has no meaningful phase, so the angle is checked only where data was
        // merged.
        if (c.atFirst > 0.0) {
            EXPECT_NEAR(std::arg(curve.values.front()) * 57.29577951308232, 30.0, 1e-9);
        }
    }
}

// Magnitude and phase are interpolated separately, by the share of the distance in Hz. Between 60
// and 150 Hz the point at 100 Hz lies 40 / 90 of the way, so the magnitude is 1 + 2 * 0.444 =
// about 1.889 and the phase 10 + 30 * 0.444 = about 23.3 degrees. From -100 to 350 degrees the
// step of 450 counts as 90, and half of it leads to -55.
TEST(MergeOntoGrid, MagnitudeAndPhaseLinearInFrequency)
{
    const FrequencyGrid grid(100.0, 1000.0, 10); // grid[0] is exactly 100 Hz
    struct Case {
        double loFreq, hiFreq;
        double loPhase, hiPhase; // degrees
        double magnitude; // expected at 100 Hz
        double phase; // degrees, expected at 100 Hz
    } cases[] = {
        {50.0, 150.0, 10.0, 40.0, 2.0, 25.0},
        {60.0, 150.0, 10.0, 40.0, 1.0 + 2.0 * 40.0 / 90.0, 10.0 + 30.0 * 40.0 / 90.0},
        {40.0, 150.0, 10.0, 40.0, 1.0 + 2.0 * 60.0 / 110.0, 10.0 + 30.0 * 60.0 / 110.0},
        // Across the +-180 degree wrap the shorter way: 170 to -170 passes 180, not 0.
        {50.0, 150.0, 170.0, -170.0, 2.0, 180.0},
        {60.0, 150.0, -170.0, 170.0, 1.0 + 2.0 * 40.0 / 90.0, -170.0 - 20.0 * 40.0 / 90.0},
        {50.0, 150.0, -100.0, 350.0, 2.0, -55.0}, // unwrapped phases: 90 degrees apart, not 450
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.loFreq << " Hz " << c.loPhase << " deg");
        const std::vector<ImportPoint> points = {
            {c.loFreq, 1.0, c.loPhase}, {c.hiFreq, 3.0, c.hiPhase}, {2000.0, 3.0, c.hiPhase}};
        ResponseCurve curve;
        ASSERT_EQ(mergeOntoGrid(points, curve, grid), 0);
        EXPECT_NEAR(std::abs(curve.values[0]), c.magnitude, 1e-12);
        // Compares modulo 360, because std::arg may give 180 or -180 for the same direction; the
        // remainder of such a difference is 0.
        EXPECT_NEAR(std::remainder(std::arg(curve.values[0]) * 57.29577951308232 - c.phase, 360.0), 0.0, 1e-9);
    }
}

// No points at all, a file wholly above the grid and one wholly below it are refused alike with
// -1.
TEST(MergeOntoGrid, NoOverlapFailsAndKeepsValues)
{
    const FrequencyGrid grid(20.0, 20000.0, 400);
    const std::vector<ImportPoint> cases[] = {
        {},
        flatPoints(25000.0, 40000.0, 1.0),
        flatPoints(1.0, 10.0, 1.0),
    };
    for (const auto& points : cases) {
        ResponseCurve fresh;
        EXPECT_EQ(mergeOntoGrid(points, fresh, grid), -1);
        // Even a refused merge sizes a new curve to the grid and fills it with zeros.
        EXPECT_EQ(fresh.values, std::vector<Complex>(grid.size()));

        ResponseCurve held;
        // Values from an earlier merge must come through a refused one unchanged.
        held.values.assign(grid.size(), Complex(7.0, 0.0));
        EXPECT_EQ(mergeOntoGrid(points, held, grid), -1);
        EXPECT_EQ(held.values, std::vector<Complex>(grid.size(), Complex(7.0, 0.0)));
    }
}

namespace {

// Builds by hand what rebuildAngleSets would derive; range has to agree with the two limits
// because the polar rows depend on it.
AngleSet angleSet(std::vector<std::string> labels, double minimum, double maximum)
{
    AngleSet s;
    s.labels = std::move(labels);
    s.minimum = minimum;
    s.maximum = maximum;
    s.range = maximum - minimum;
    return s;
}

} // namespace

// The angles are spread over rows 0 to 119 and cut to whole numbers. With -30 to 30 degrees, 0
// gives 30 / 60 * 119 = 59.5, so row 59, and 7.5 gives 37.5 / 60 * 119 = 74.4, so row 74.
TEST(Totals, PolarRowsAndIndices)
{
    Simulation sim; // 120 polar-map rows
    sim.setTotalAngles(angleSet({"-30", "0", "7.5", "30"}, -30.0, 30.0), angleSet({"15"}, 15.0, 15.0));
    struct Case {
        const char* key;
        CurveKind kind;
        int row;
        int index;
    } cases[] = {
        {"@H-30", CurveKind::TotalH, 0, 1},  {"@H0", CurveKind::TotalH, 59, 2}, {"@H7.5", CurveKind::TotalH, 74, 3},
        {"@H30", CurveKind::TotalH, 119, 4}, {"@V15", CurveKind::TotalV, 0, 1}, // a single angle has no range: row 0
    };
    // One total per label and nothing else in the result store.
    EXPECT_EQ(sim.resultStore.size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const ResponseCurve* t = sim.resultStore.find(c.key);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->kind, c.kind);
        EXPECT_EQ(t->polarRow, c.row);
        EXPECT_EQ(t->angleIndex, c.index);
        // The character after the @ in a total's key is the plane letter.
        EXPECT_EQ(t->plane, planeFromLetter(c.key[1]));
        EXPECT_EQ(t->lineWidth, 2);
        EXPECT_EQ(t->name, QStringLiteral("Total"));
        // A new total is already sized to the grid but stays invalid until results are put in.
        EXPECT_FALSE(t->valid);
        EXPECT_EQ(t->values.size(), sim.gridSize());
    }
}

// Calling ensureTotals again must not lose computed totals, while the input impedance goes back to
// zeros and invalid. Both curves are filled first so that the difference can be seen.
TEST(Totals, EnsureTwiceKeepsTotalsButResetsInputImpedance)
{
    Simulation sim;
    sim.setTotalAngles(angleSet({"0"}, 0.0, 0.0), AngleSet());
    ResponseCurve& total = *sim.resultStore.find("@H0");
    total.values.assign(sim.gridSize(), Complex(1.0, 0.0));
    total.touch();
    ResponseCurve& imp = *sim.impedanceStore.find("@imp");
    imp.values.assign(sim.gridSize(), Complex(8.0, 0.0));
    imp.touch();

    sim.ensureTotals();

    EXPECT_TRUE(total.valid);
    EXPECT_EQ(total.values[0], Complex(1.0, 0.0));
    // The reset happens in place: the curve keeps its address, so pointers to it stay usable.
    EXPECT_EQ(&imp, sim.impedanceStore.find("@imp"));
    EXPECT_FALSE(imp.valid);
    EXPECT_EQ(imp.values, std::vector<Complex>(sim.gridSize()));
    EXPECT_EQ(imp.kind, CurveKind::TotalImpedance);
    EXPECT_EQ(imp.lineWidth, 2);
}

TEST(Totals, ClearAllStores)
{
    Simulation sim;
    sim.setTotalAngles(angleSet({"0", "30"}, 0.0, 30.0), AngleSet());
    sim.measurementStore.curve("W@Meas@H0").kind = CurveKind::MeasH;
    sim.measurementStore.anglesH = angleSet({"0"}, 0.0, 0.0);
    // Both flags are set to the opposite of what clearing should leave, so the checks below cannot
    // pass by their starting values.
    sim.solver.networkActive = true;
    sim.solver.netlistChanged = false;

    // With false nothing is created again, so even the input impedance curve is gone afterwards.
    sim.clearAllStores(false);
    EXPECT_TRUE(sim.measurementStore.empty());
    EXPECT_TRUE(sim.measurementStore.anglesH.labels.empty());
    EXPECT_TRUE(sim.resultStore.empty());
    EXPECT_TRUE(sim.impedanceStore.empty());
    EXPECT_FALSE(sim.impedanceStore.contains("@imp"));
    EXPECT_FALSE(sim.solver.networkActive);
    EXPECT_TRUE(sim.solver.netlistChanged);
    // The angle sets of the totals outlive the clearing. The call with true depends on them to
    // create @H0 and @H30 again.
    EXPECT_EQ(sim.totalAnglesH.labels.size(), 2u);

    sim.clearAllStores(true);
    EXPECT_TRUE(sim.impedanceStore.contains("@imp"));
    EXPECT_TRUE(sim.resultStore.contains("@H0"));
    EXPECT_TRUE(sim.resultStore.contains("@H30"));
}
