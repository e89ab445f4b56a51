/*
 * Checks that recalculating a schematic gives the expected driver responses, totals, gains and
 * input impedance, and that failures are reported with a reason. A test builds a small circuit in
 * a Bench, puts synthetic measurements into its stores, asks for curves through the request and
 * calls recalc. The first call rebuilds the network from the drawing; later calls without rebuild
 * solve the existing one again, so tweaks and newly opened views can be tested. Results are then
 * read from the simulation's stores by string key. One test feeds the summing routine directly
 * with overflowing and infinite numbers.
 */
#include "MeasurementFiles.h"
#include "Recalc.h"
#include "ResponseSum.h"
#include "Simulation.h"
#include "SchematicModel.h"
#include "WireCleanup.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <gtest/gtest.h>

using namespace qb;

namespace {

// A schematic with the source at (4,2) and drivers across it in a row: driver k at (4, 6 + 3k)
// with its '+' pin on the top rail (row 3) and the other on the bottom rail (row 5).
struct Bench {
    SchematicModel model;
    Simulation sim;
    int refreshes = 0;
    bool lastActive = false;
    RecalcHooks hooks;
    RecalcRequest request; // nothing but the gains and the input impedance unless a test asks

    // The source is the first part in every bench, and addDriver counts on that when it works out
    // a driver's position.
    Bench()
    {
        // The hook captures this, so a Bench has to stay where it was built: in a copied or moved
        // one the counter and flag would still be written to the old object. The tests therefore
        // pass it by reference.
        hooks.refreshViews = [this](bool active, bool) {
            ++refreshes;
            lastActive = active;
        };
        sim.ensureTotals();
        auto src = std::make_unique<PartItem>(ItemKind::Source);
        src->row = 4;
        src->col = 2;
        model.addPart(std::move(src));
    }

    // The name has to match the string given to addResponse and addImpedance, because those file
    // the curves under it. The returned pointer does not own the driver; the model does.
    DriverItem* addDriver(const QString& name, char polarity)
    {
        // Counts the parts already there, less the source: the first driver gets k = 0 and column
        // 6, the second k = 1 and column 9. Other parts, such as resistors, have to be added after
        // the drivers or they shift the columns.
        const int k = static_cast<int>(model.parts.size()) - 1;
        auto d = std::make_unique<DriverItem>(&model.driverRegistry);
        d->row = 4;
        d->col = 6 + 3 * k;
        d->polarity = polarity;
        d->setLabel(name);
        // The rails grow piece by piece: the first driver's wires start at the source's column 2,
        // the next ones at the previous driver's column. Each driver adds its top wire before its
        // bottom one, and two tests find a wire by that order.
        const int from = k == 0 ? 2 : 6 + 3 * (k - 1);
        model.addWire(std::make_unique<WireItem>(3, from, 3, d->col));
        model.addWire(std::make_unique<WireItem>(5, from, 5, d->col));
        // This comes last because d is empty after the move, while the wires above still read its
        // column.
        return static_cast<DriverItem*>(model.addPart(std::move(d)));
    }

    // A measured response whose value at point i is (1 + i/N, angle/100): different per angle.
    void addResponse(const std::string& driver, Plane plane, double angle)
    {
        const std::string label = keys::angleLabel(angle);
        ResponseCurve& c = sim.measurementStore.curve(keys::measured(driver, plane, label));
        c.kind = plane == Plane::H ? CurveKind::MeasH : CurveKind::MeasV;
        c.plane = plane;
        c.values.resize(sim.gridSize());
        // The real part rises with the point and the imaginary part follows the angle, so a mix-up
        // of points or angles shows in the result. For -15 degrees, point 0 is (1, -0.15).
        for (std::size_t i = 0; i < c.values.size(); ++i)
            c.values[i] = Complex(1.0 + double(i) / c.values.size(), angle / 100.0);
        c.touch();
    }

    void addImpedance(const std::string& driver, double ohm)
    {
        ResponseCurve& c = sim.impedanceStore.curve(keys::impedance(driver));
        c.kind = CurveKind::MeasImpedance;
        // A flat, purely resistive load lets expected gains be worked out by hand as a voltage
        // divider.
        c.values.assign(sim.gridSize(), Complex(ohm, 0.0));
        c.touch();
    }

    // As the editor does: a rebuild cleans the wires up first.
    Result<> recalc(bool rebuild)
    {
        if (rebuild)
            cleanUpWires(model);
        // The request is read afresh at each call, so a test can change it between two calls.
        // Without a rebuild, a new resistor value has to be put into the netlist with
        // updateElementValues first.
        return recalculate(model, sim, rebuild, request, hooks);
    }
};

} // namespace

// With nothing between source and driver the gain is 1, so the net response must equal the
// measured one, the total of a single driver must equal its net response, and the input impedance
// must be the driver's own 8 ohms.
TEST(Recalc, DriverAcrossTheSourceGivesItsMeasuredResponse)
{
    Bench b;
    b.addDriver(QStringLiteral("W"), '+');
    for (double a : {0.0, 15.0})
        b.addResponse("W", Plane::H, a);
    b.addImpedance("W", 8.0);
    b.request.sumH = true;
    b.request.impedance = true;
    ASSERT_TRUE(b.recalc(true).ok());
    EXPECT_TRUE(b.sim.solver.networkActive);
    EXPECT_EQ(b.refreshes, 1);
    EXPECT_TRUE(b.lastActive);
    for (const char* label : {"0", "15"}) {
        // Keys are the driver's name, the kind of curve, the plane and the angle, as in
        // W@Meas@H15. A total belongs to no driver, so its key starts at the @.
        const ResponseCurve* meas = b.sim.measurementStore.find(std::string("W@Meas@H") + label);
        const ResponseCurve* net = b.sim.resultStore.find(std::string("W@NetResp@H") + label);
        const ResponseCurve* total = b.sim.resultStore.find(std::string("@H") + label);
        ASSERT_TRUE(meas && net && total);
        EXPECT_TRUE(net->valid && total->valid);
        for (std::size_t i = 0; i < b.sim.gridSize(); i += 37) {
            EXPECT_NEAR(std::abs(net->values[i] - meas->values[i]), 0.0, 1e-12);
            EXPECT_NEAR(std::abs(total->values[i] - net->values[i]), 0.0, 1e-12);
        }
        EXPECT_EQ(net->display.points.size(), b.sim.gridSize());
    }
    const ResponseCurve* gain = b.sim.resultStore.find("W@NetGain");
    ASSERT_TRUE(gain && gain->valid);
    EXPECT_NEAR(std::abs(gain->values[10] - Complex(1.0, 0.0)), 0.0, 1e-12);
    const ResponseCurve* imp = b.sim.impedanceStore.find("@imp");
    ASSERT_TRUE(imp && imp->valid);
    EXPECT_NEAR(imp->values[5].real(), 8.0, 1e-9);
    EXPECT_EQ(imp->display.points.size(), b.sim.gridSize());
}

// Both drivers hang straight across the source, and addResponse gives equal values for equal
// angles, so the sum is v - v. That is exactly zero, which is why the comparison has no tolerance.
TEST(Recalc, OppositePolaritiesCancel)
{
    Bench b;
    b.addDriver(QStringLiteral("A"), '+');
    b.addDriver(QStringLiteral("B"), '-');
    for (const char* d : {"A", "B"}) {
        b.addResponse(d, Plane::H, 0.0);
        b.addImpedance(d, 8.0);
    }
    b.request.sumH = true;
    ASSERT_TRUE(b.recalc(true).ok());
    const ResponseCurve* total = b.sim.resultStore.find("@H0");
    ASSERT_TRUE(total && total->valid);
    for (const Complex& v : total->values)
        EXPECT_EQ(std::abs(v), 0.0);
    // Zero has no finite logarithm, so the display form is expected to stop at a floor 200 below
    // the reference level.
    EXPECT_DOUBLE_EQ(total->display.points[0].first, b.sim.SPLref() - 200.0);
}

TEST(Recalc, TotalsOnlyWhereEveryDriverWasMeasured)
{
    Bench b;
    b.addDriver(QStringLiteral("Woofer"), '+');
    b.addDriver(QStringLiteral("Tweeter"), '+');
    for (double a : {0.0, 15.0, 30.0})
        b.addResponse("Woofer", Plane::H, a);
    for (double a : {0.0, 15.0})
        b.addResponse("Tweeter", Plane::H, a);
    b.addImpedance("Woofer", 8.0);
    b.addImpedance("Tweeter", 6.0);
    b.request.sumH = true;
    ASSERT_TRUE(b.recalc(true).ok());
    EXPECT_TRUE(b.sim.resultStore.find("@H0")->valid);
    EXPECT_TRUE(b.sim.resultStore.find("@H15")->valid);
    const ResponseCurve* h30 = b.sim.resultStore.find("@H30");
    // An angle that one driver lacks leaves a total that exists but is not valid. Code that reads
    // totals has to test valid as well as the pointer.
    ASSERT_NE(h30, nullptr);
    EXPECT_FALSE(h30->valid);
    EXPECT_EQ(h30->angleIndex, 3);
}

TEST(Recalc, DriverWithoutImpedanceLeavesTheNetworkInactive)
{
    Bench b;
    b.addDriver(QStringLiteral("W"), '+');
    b.addResponse("W", Plane::H, 0.0);
    b.request.sumH = true;
    // The check passes, the solve fails: the reason comes back and stays with the network.
    EXPECT_EQ(b.recalc(true).errorReason(), QStringLiteral("Driver W has no impedance data!"));
    EXPECT_FALSE(b.sim.solver.networkActive);
    EXPECT_EQ(b.sim.solver.inactiveReason, QStringLiteral("Driver W has no impedance data!"));
    // After a failed solve the gain curve can still be found, but it reads zero instead of a
    // usable gain.
    const ResponseCurve* gain = b.sim.resultStore.find("W@NetGain");
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(std::abs(gain->values[3]), 0.0);
}

// Nothing to solve is an inactive network too, and it says why.
TEST(Recalc, OnlyASourceSaysThereIsNothingToSolve)
{
    Bench b;
    EXPECT_TRUE(b.recalc(true).problems.empty());
    // The views are refreshed once even when there is nothing to solve, with active false. An
    // empty problem list alone therefore does not mean that the network is active.
    EXPECT_EQ(b.refreshes, 1);
    EXPECT_FALSE(b.lastActive);
    EXPECT_EQ(b.sim.solver.inactiveReason,
              QStringLiteral("the schematic has no resistor, capacitor, inductor or driver"));
}

TEST(Recalc, FailedCheckReportsInactive)
{
    Bench b;
    DriverItem* d = b.addDriver(QStringLiteral("W"), '+');
    // The impedance is supplied so that the loose pins are what fails here, not missing impedance
    // data.
    b.addImpedance("W", 8.0);
    // The pins lie one row above and below the part, so they move to rows 19 and 21 while the
    // rails stay on rows 3 and 5.
    d->row = 20; // off the rails: its pins touch nothing
    const Result<> failed = b.recalc(true);
    ASSERT_EQ(failed.problems.size(), 1u);
    EXPECT_EQ(failed.problems[0].text(),
              QStringLiteral("Don't have source nodes! (W: an end is connected to nothing)"));
    EXPECT_EQ(b.refreshes, 1);
    EXPECT_FALSE(b.lastActive);
    EXPECT_FALSE(b.sim.solver.networkActive);
    EXPECT_EQ(b.sim.solver.inactiveReason,
              QStringLiteral("Don't have source nodes! (W: an end is connected to nothing)"));
    // Solving again without rebuild must not touch the records the rebuild deleted.
    EXPECT_TRUE(b.recalc(false).problems.empty());
    // The second call reports no problems of its own, yet the network stays inactive and keeps the
    // reason from the failed rebuild.
    EXPECT_FALSE(b.sim.solver.networkActive);
    EXPECT_EQ(b.sim.solver.inactiveReason,
              QStringLiteral("Don't have source nodes! (W: an end is connected to nothing)"));
}

TEST(Recalc, OpeningTheVerticalWindowFillsItsTotals)
{
    Bench b;
    b.addDriver(QStringLiteral("W"), '+');
    b.addResponse("W", Plane::V, -15.0);
    b.addResponse("W", Plane::V, 0.0);
    b.addImpedance("W", 8.0);
    ASSERT_TRUE(b.recalc(true).ok());
    // The vertical plane was not asked for, so its total is not valid yet although the driver has
    // a measurement at that angle.
    EXPECT_FALSE(b.sim.resultStore.find("@V-15")->valid);
    b.request.sumV = true;
    ASSERT_TRUE(b.recalc(false).ok());
    const ResponseCurve* total = b.sim.resultStore.find("@V-15");
    ASSERT_TRUE(total && total->valid);
    EXPECT_EQ(total->display.points.size(), b.sim.gridSize());
    // The gain is 1, so the total is the measured value itself: 1 + 0/N for the real part and
    // -15/100 for the imaginary part.
    EXPECT_NEAR(std::abs(total->values[0] - Complex(1.0, -0.15)), 0.0, 1e-12);
}

// Asking for more computes more, never other values: gains and input impedance are the same
// whatever is asked, and a plane's sums the same with or without the other plane's.
TEST(Recalc, ResultsDoNotDependOnWhatElseIsAsked)
{
    struct Results {
        std::vector<Complex> gain, imp, h0, v0;
    };
    // Builds a fresh bench per request, so no run can profit from curves an earlier one computed.
    // The checks inside are EXPECT because ASSERT returns without a value, which a lambda
    // returning Results cannot do.
    const auto run = [](const RecalcRequest& request) {
        Bench b;
        b.addDriver(QStringLiteral("W"), '+');
        b.addDriver(QStringLiteral("T"), '-');
        for (const char* d : {"W", "T"}) {
            b.addResponse(d, Plane::H, 0.0);
            b.addResponse(d, Plane::V, 0.0);
        }
        b.addImpedance("W", 8.0);
        b.addImpedance("T", 6.0);
        b.request = request;
        EXPECT_TRUE(b.recalc(true).ok());
        // The second solve, without a rebuild, makes the comparison cover results that have been
        // through both paths.
        EXPECT_TRUE(b.recalc(false).ok());
        // The vectors are copied out because the bench and its stores are gone when the lambda
        // returns.
        Results r{b.sim.resultStore.find("T@NetGain")->values, b.sim.impedanceStore.find("@imp")->values, {}, {}};
        if (request.sumH)
            r.h0 = b.sim.resultStore.find("@H0")->values;
        if (request.sumV)
            r.v0 = b.sim.resultStore.find("@V0")->values;
        EXPECT_EQ(b.sim.resultStore.find("@H0")->valid, request.sumH);
        // The input impedance is computed in any case; the request decides whether it is also
        // converted for display. Equal counts mean that the display form belongs to the current
        // values.
        EXPECT_EQ(b.sim.impedanceStore.find("@imp")->displayedCount == b.sim.impedanceStore.find("@imp")->changeCount,
                  request.impedance);
        return r;
    };
    const Results all = run(RecalcRequest::allCurves());
    // Guards the reference: if its sums were empty, the comparisons below could pass without
    // comparing any values.
    ASSERT_FALSE(all.h0.empty() || all.v0.empty());
    RecalcRequest onlyH;
    onlyH.sumH = true;
    RecalcRequest onlyV;
    onlyV.sumV = true;
    for (const RecalcRequest& request : {RecalcRequest(), onlyH, onlyV}) {
        const Results r = run(request);
        EXPECT_EQ(r.gain, all.gain);
        EXPECT_EQ(r.imp, all.imp);
        // A plane that was not asked for is left empty by run, so it is compared with an empty
        // vector.
        EXPECT_EQ(r.h0, request.sumH ? all.h0 : std::vector<Complex>());
        EXPECT_EQ(r.v0, request.sumV ? all.v0 : std::vector<Complex>());
    }
}

// A polar map draws the totals only: its plane's driver curves keep their values but wait for
// a chart to ask for their display forms.
TEST(Recalc, AMapLeavesItsPlanesDriverCurvesUnconverted)
{
    Bench b;
    b.addDriver(QStringLiteral("W"), '+');
    b.addResponse("W", Plane::V, 0.0);
    b.addImpedance("W", 8.0);
    b.request.sumV = true;
    b.request.netsV = false;
    ASSERT_TRUE(b.recalc(true).ok());
    // The counts tell whether the display form is up to date; the size check also rejects a curve
    // that has no points even though its counts agree.
    const auto converted = [](const ResponseCurve& c) {
        return c.displayedCount == c.changeCount && c.display.points.size() == c.values.size();
    };
    const auto netsConverted = [&] {
        int nets = 0, shown = 0;
        b.sim.resultStore.forPrefix(std::string(), [&](const std::string&, ResponseCurve& c) {
            if (c.kind == CurveKind::NetV) {
                ++nets;
                shown += converted(c);
            }
        });
        // One driver with one vertical angle gives one net curve. Without this check, finding none
        // would compare 0 with 0 and look converted.
        EXPECT_EQ(nets, 1);
        return shown == nets;
    };
    EXPECT_TRUE(converted(*b.sim.resultStore.find("@V0")));
    EXPECT_FALSE(netsConverted());
    b.request.netsV = true; // the window shows its chart again
    ASSERT_TRUE(b.recalc(false).ok());
    EXPECT_TRUE(netsConverted());
}

TEST(Recalc, ValueTweakWithoutRebuildChangesTheGain)
{
    Bench b;
    // A series resistor between the source's top rail and the driver.
    DriverItem* d = b.addDriver(QStringLiteral("W"), '+');
    b.addResponse("W", Plane::H, 0.0);
    b.addImpedance("W", 8.0);
    auto r = std::make_unique<PartItem>(ItemKind::Resistor);
    // The resistor lies along the top rail with its pins at columns 3 and 5, which is why the rail
    // is cut between them.
    r->row = 3;
    r->col = 4;
    // Cut the top rail into (3,2)-(3,3) and (3,5)-(3,6) around the resistor.
    b.model.wires.front() = std::make_unique<WireItem>(3, 2, 3, 3);
    b.model.addWire(std::make_unique<WireItem>(3, 5, 3, d->col));
    PartItem* res = b.model.addPart(std::move(r));
    res->setResistance(QStringLiteral("8"));
    ASSERT_TRUE(b.recalc(true).ok());
    // This pointer is used again after the second recalculation, so the test also relies on the
    // store updating the curve in place when there is no rebuild.
    const ResponseCurve* gain = b.sim.resultStore.find("W@NetGain");
    // Voltage divider of 8 ohms in series with the 8 ohm driver: 8 / (8 + 8) = 0.5. With 24 ohms
    // below it becomes 8 / (24 + 8) = 0.25.
    EXPECT_NEAR(std::abs(gain->values[0]), 0.5, 1e-12);
    res->setPrimaryValue(QStringLiteral("24"));
    // Carries the new value from the drawing into the netlist, since the next call does not
    // rebuild it.
    ASSERT_TRUE(updateElementValues(b.sim.netlist, *res));
    ASSERT_TRUE(b.recalc(false).ok());
    EXPECT_NEAR(std::abs(gain->values[0]), 0.25, 1e-12);
}

// A drag's step adds a net response whose gain, measured curve, polarity and placement are
// as when it was computed into its total as it is; any change computes it again. Either way
// the sums are those of a bench that computes everything afresh. B hangs straight across the
// source (its gain is exactly 1 whatever the resistor in front of A is).
TEST(Recalc, NetResponsesAreComputedAgainOnlyWhenTheirSourcesChange)
{
    // One case: make is applied alike to the kept and the fresh bench, and computed lists the keys
    // of B that must be computed again in the kept one.
    struct Change {
        const char* what;
        std::function<void(Bench&, DriverItem&)> make;
        std::vector<std::string> computed; // B's nets computed again
    };
    // A measured curve concerns its own angle, so just H10 is expected; polarity and placement
    // affect both angles. Polarity is set on the netlist element because no rebuild follows to
    // carry it over from the drawing.
    const std::vector<Change> changes = {
        {"nothing", [](Bench&, DriverItem&) {}, {}},
        {"a measured curve",
         [](Bench& b, DriverItem&) {
             ResponseCurve& m = *b.sim.measurementStore.find(keys::measured("B", Plane::H, "10"));
             m.values[5] *= 2.0;
             // The value was written directly into the curve, so touch has to follow for the edit
             // to be noticed.
             m.touch();
         },
         {"B@NetResp@H10"}},
        {"a polarity",
         [](Bench& b, DriverItem& d) { b.sim.netlist.elementOf(d)->polarity = '-'; },
         {"B@NetResp@H0", "B@NetResp@H10"}},
        {"a placement", [](Bench&, DriverItem& d) { d.placement.delay = 30.0; }, {"B@NetResp@H0", "B@NetResp@H10"}},
    };
    struct Parts {
        DriverItem* b = nullptr;
        PartItem* r = nullptr;
    };
    // B is added first and sits at column 6, A at column 9. The resistor between them changes A's
    // gain but not B's, so B's net responses are the ones that may be reused.
    const auto bench = [](Bench& b) {
        Parts parts;
        parts.b = b.addDriver(QStringLiteral("B"), '+');
        b.addDriver(QStringLiteral("A"), '+');
        for (const char* d : {"A", "B"}) {
            for (double angle : {0.0, 10.0})
                b.addResponse(d, Plane::H, angle);
            b.addImpedance(d, 8.0);
        }
        // A resistor from B's top pin to A's: the rail between them cut at (3,6)-(3,8).
        b.model.wires[2] = std::make_unique<WireItem>(3, 8, 3, 9);
        // Its pins are at columns 6 and 8: one on B's top pin, the other on the shortened wire to
        // A. The index 2 used above is A's top wire, and holds only before the rebuild cleans up
        // the wires.
        auto r = std::make_unique<PartItem>(ItemKind::Resistor);
        r->row = 3;
        r->col = 7;
        parts.r = b.model.addPart(std::move(r));
        parts.r->setResistance(QStringLiteral("8"));
        b.request.sumH = true;
        EXPECT_TRUE(b.recalc(true).ok());
        return parts;
    };
    const auto setResistance = [](Bench& b, PartItem& r, const char* ohm) {
        r.setPrimaryValue(QString::fromLatin1(ohm));
        // ASSERT leaves just this lambda, not the test that called it.
        ASSERT_TRUE(updateElementValues(b.sim.netlist, r));
    };
    const std::vector<std::string> nets = {"B@NetResp@H0", "B@NetResp@H10"};
    for (const Change& c : changes) {
        Bench kept, fresh;
        const Parts k = bench(kept), f = bench(fresh);
        // Only the kept bench recalculates as a drag does; the fresh one takes the ordinary path
        // and serves as the reference.
        kept.request.live = true;
        for (const char* ohm : {"10", "12"}) { // the drag's first step, then one that follows it
            setResistance(kept, *k.r, ohm);
            ASSERT_TRUE(kept.recalc(false).ok());
        }
        std::map<std::string, int> counts;
        // The counts are taken after the two warm-up steps, so any difference later comes from the
        // one step under test.
        for (const std::string& key : nets) {
            ASSERT_NE(kept.sim.resultStore.find(key), nullptr) << key;
            counts[key] = kept.sim.resultStore.find(key)->changeCount;
        }
        // The change and the next resistor step go into the same recalculation, as an edit
        // arriving in the middle of a drag would.
        c.make(kept, *k.b);
        setResistance(kept, *k.r, "14");
        ASSERT_TRUE(kept.recalc(false).ok());
        for (const std::string& key : nets) {
            // A reused net response keeps its change count; a moved count means the curve was
            // computed again.
            const bool again = kept.sim.resultStore.find(key)->changeCount != counts[key];
            EXPECT_EQ(again, std::count(c.computed.begin(), c.computed.end(), key) == 1) << c.what << ": " << key;
        }
        c.make(fresh, *f.b);
        setResistance(fresh, *f.r, "14");
        ASSERT_TRUE(fresh.recalc(false).ok());
        for (const std::string& key : nets)
            EXPECT_EQ(kept.sim.resultStore.find(key)->values, fresh.sim.resultStore.find(key)->values)
                << c.what << ": " << key;
        for (const char* key : {"@H0", "@H10"}) {
            const std::vector<Complex>& a = kept.sim.resultStore.find(key)->values;
            const std::vector<Complex>& b = fresh.sim.resultStore.find(key)->values;
            ASSERT_EQ(a.size(), b.size());
            // The net responses above must match exactly, but the totals are allowed rounding
            // differences. The small absolute term keeps the bound usable where the sum is close
            // to zero.
            for (std::size_t i = 0; i < a.size(); ++i)
                ASSERT_LE(std::abs(a[i] - b[i]), 1e-12 * std::abs(b[i]) + 1e-15) << c.what << ": " << key << " " << i;
        }
    }
}

// The driver is alone across the source, so the input impedance shows directly what the driver was
// given at grid points the file does not cover.
TEST(Recalc, InputImpedanceStaysFiniteForFilesThatStopShort)
{
    // Impedance files ending at 19.9 kHz or starting at 302 Hz on the 20 Hz to 20 kHz grid.
    for (const char* file : {"ends_19k9.zma", "starts_302.zma"}) {
        SCOPED_TRACE(file);
        Bench b;
        b.addDriver(QStringLiteral("W"), '+');
        b.addResponse("W", Plane::H, 0.0);
        const ReadTarget target{b.sim.impedanceStore, b.sim.grid(), b.sim.SPLref()};
        ASSERT_NE(
            readImpedanceFile("W@Imp", QStringLiteral(QB_TEST_DATA "/readers/") + QLatin1String(file), target).value,
            nullptr);
        ASSERT_TRUE(b.recalc(true).ok());
        // Values left behind by an unsolved network could be finite too, so the network has to be
        // active for the checks below to mean anything.
        ASSERT_TRUE(b.sim.solver.networkActive);
        const ResponseCurve* imp = b.sim.impedanceStore.find("@imp");
        ASSERT_NE(imp, nullptr);
        for (const Complex& z : imp->values) {
            ASSERT_TRUE(std::isfinite(z.real()) && std::isfinite(z.imag()));
            // Being finite is not enough: a value near zero or a huge one would also be wrong for
            // a driver, so the magnitude has to stay between 1 and 100 ohms.
            EXPECT_GT(std::abs(z), 1.0);
            EXPECT_LT(std::abs(z), 100.0);
        }
    }
}

namespace {

// Bit for bit, NaN matching NaN.
void expectSameProduct(double got, double want)
{
    // NaN compares unequal even to itself, so EXPECT_EQ would fail where both sides are NaN.
    if (std::isnan(want))
        EXPECT_TRUE(std::isnan(got));
    else
        EXPECT_EQ(got, want);
}

} // namespace

// The products are those of std::complex at every lane position and in the remainder,
// infinities included, and the total accumulates across drivers.
TEST(ResponseSum, ProductsAsTheLibraryMakesThem)
{
    const double inf = INFINITY;
    // Paired by index with the measured values below. Point 1 is (inf, inf) times (1, 0), where
    // the plain formula gives inf - inf * 0 = NaN. Point 2 overflows: its imaginary part is -inf +
    // inf, which is NaN.
    const std::vector<Complex> gain = {{0.5, -0.25},  {inf, inf}, {1e300, 1e300}, {0.0, 0.0}, {-2.0, 3.0},
                                       {1.0, 1e-300}, {inf, 0.0}, {3.0, -1.0},    {0.1, 0.2}};
    const std::vector<Complex> measured = {{2.0, 1.0},  {1.0, 0.0}, {1e10, -1e10}, {5.0, 5.0}, {0.5, 0.5},
                                           {-1.0, 2.0}, {0.0, 1.0}, {1.0, 1.0},    {-0.3, 0.7}};
    const std::size_t n = gain.size(); // not a multiple of the lanes: a remainder too
    for (double sign : {1.0, -1.0}) {
        // The totals start at (1, -1) instead of zero, so a routine that overwrites them instead
        // of adding is caught.
        std::vector<Complex> net(n), total(n, Complex(1.0, -1.0));
        addDriverResponse(gain.data(), measured.data(), sign, net.data(), total.data(), n);
        // The second call stands for a second driver: net is overwritten and holds one product,
        // while total has gained two.
        addDriverResponse(gain.data(), measured.data(), sign, net.data(), total.data(), n);
        for (std::size_t i = 0; i < n; ++i) {
            SCOPED_TRACE(testing::Message() << "point " << i << ", sign " << sign);
            // The sign is applied to the measured value before the product, and the sum below adds
            // in the same order as the two calls, because the comparison allows no rounding
            // difference.
            const Complex want = gain[i] * (sign * measured[i]);
            expectSameProduct(net[i].real(), want.real());
            expectSameProduct(net[i].imag(), want.imag());
            const Complex sum = Complex(1.0, -1.0) + want + want;
            expectSameProduct(total[i].real(), sum.real());
            expectSameProduct(total[i].imag(), sum.imag());
        }
    }
    // A null gain stands for a driver that contributes nothing: net must be cleared, hence the 7s
    // as leftovers, and the total must stay as it was.
    std::vector<Complex> net(n, Complex(7.0, 7.0)), total(n, Complex(1.0, 2.0));
    addDriverResponse(nullptr, measured.data(), 1.0, net.data(), total.data(), n);
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_EQ(net[i], Complex());
        EXPECT_EQ(total[i], Complex(1.0, 2.0));
    }
}

// A driver's net response goes through the network at every angle it has, also where another
// driver has none: there no total is summed, and the result says so.
TEST(Recalc, NetsAtAnglesAnotherDriverLacksGoThroughTheNetwork)
{
    std::vector<Complex> nets[2];
    // The first pass leaves T without the 30 degree curve, the second gives it one. W is the same
    // in both.
    for (int shared = 0; shared < 2; ++shared) {
        SCOPED_TRACE(shared);
        Bench b;
        DriverItem* w = b.addDriver(QStringLiteral("W"), '+');
        b.addDriver(QStringLiteral("T"), '+');
        w->placement = DriverPlacement{100.0, 0.0, 0.0, 0.0}; // heard earlier at +30 degrees
        for (double a : {0.0, 30.0})
            b.addResponse("W", Plane::H, a);
        b.addResponse("T", Plane::H, 0.0);
        if (shared)
            b.addResponse("T", Plane::H, 30.0);
        b.addImpedance("W", 8.0);
        b.addImpedance("T", 8.0);
        b.request.sumH = true;
        const Result<> r = b.recalc(true);
        // A note does not count as a failure: the result is ok in the first pass too, although its
        // problems contain one.
        ASSERT_TRUE(r.ok());
        const ResponseCurve* net = b.sim.resultStore.find("W@NetResp@H30");
        const ResponseCurve* meas = b.sim.measurementStore.find("W@Meas@H30");
        ASSERT_TRUE(net && meas && net->valid);
        nets[shared] = net->values;
        // The gain is 1 for a driver straight across the source, so the difference from the
        // measurement has to come from the placement.
        EXPECT_GT(std::abs(net->values[100] - meas->values[100]), 1e-3) << "not the raw measurement";
        const ResponseCurve* total = b.sim.resultStore.find("@H30");
        // In the first pass the total may be absent or present but not valid; both count as no
        // total.
        EXPECT_EQ(total && total->valid, shared == 1);
        const bool noted = std::any_of(r.problems.begin(), r.problems.end(), [](const Problem& p) {
            return p.severity == Problem::Severity::Note && p.reason.startsWith(QStringLiteral("no total at H30 (T)"));
        });
        EXPECT_EQ(noted, shared == 0);
    }
    // Compared exactly: whether T was measured at 30 degrees must not change W's net response
    // there.
    EXPECT_EQ(nets[0], nets[1]);
}
