#include "Placement.h"
#include "Recalc.h"
#include "ResponseSum.h"
#include "SchematicModel.h"
#include "Simulation.h"
#include "WireCleanup.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <gtest/gtest.h>

using namespace qb;

namespace {

constexpr double Pi = 3.14159265358979323846;

// Drivers straight across the source, each with an 8 ohm impedance: every gain is 1, so a net
// response is the measured response times the driver's placement factor.
struct Placed {
    SchematicModel model;
    Simulation sim;

    Placed()
    {
        sim.ensureTotals();
        auto src = std::make_unique<PartItem>(ItemKind::Source);
        src->row = 4;
        src->col = 2;
        model.addPart(std::move(src));
    }

    // Driver k at (4, 6 + 3k), '+' pin on the top rail.
    DriverItem& addDriver(const QString& name)
    {
        const int k = static_cast<int>(model.parts.size()) - 1;
        auto d = std::make_unique<DriverItem>(&model.driverRegistry);
        d->row = 4;
        d->col = 6 + 3 * k;
        d->setLabel(name);
        const int from = k == 0 ? 2 : 6 + 3 * (k - 1);
        model.addWire(std::make_unique<WireItem>(3, from, 3, d->col));
        model.addWire(std::make_unique<WireItem>(5, from, 5, d->col));
        ResponseCurve& imp = sim.impedanceStore.curve(keys::impedance(name.toStdString()));
        imp.kind = CurveKind::MeasImpedance;
        imp.values.assign(sim.gridSize(), Complex(8.0, 0.0));
        imp.touch();
        return static_cast<DriverItem&>(*model.addPart(std::move(d)));
    }

    // A response of driver at angle whose value at grid point i is value(f_i).
    void addResponse(const std::string& driver, Plane plane, double angle, const std::function<Complex(double)>& value)
    {
        ResponseCurve& c = sim.measurementStore.curve(keys::measured(driver, plane, keys::angleLabel(angle)));
        c.kind = plane == Plane::H ? CurveKind::MeasH : CurveKind::MeasV;
        c.plane = plane;
        c.values.resize(sim.gridSize());
        for (std::size_t i = 0; i < c.values.size(); ++i)
            c.values[i] = value(sim.grid()[i]);
        c.touch();
    }
    void addFlat(const std::string& driver, Plane plane, std::initializer_list<double> angles)
    {
        for (double a : angles)
            addResponse(driver, plane, a, [](double) { return Complex(1.0, 0.0); });
    }

    void recalc(bool rebuild = false)
    {
        if (rebuild)
            cleanUpWires(model);
        ASSERT_TRUE(recalculate(model, sim, rebuild, RecalcRequest::allCurves()).ok());
        ASSERT_TRUE(sim.solver.networkActive);
    }

    const std::vector<Complex>& values(const std::string& key)
    {
        const ResponseCurve* c = sim.resultStore.find(key);
        EXPECT_TRUE(c && c->valid) << key;
        static const std::vector<Complex> none;
        return c ? c->values : none;
    }

    // The grid frequency below `below` Hz at which |curve| is smallest.
    double deepestBelow(const std::string& key, double below)
    {
        const std::vector<Complex>& v = values(key);
        std::size_t best = 0;
        for (std::size_t i = 0; i < v.size() && sim.grid()[i] < below; ++i)
            if (std::abs(v[i]) < std::abs(v[best]))
                best = i;
        return sim.grid()[best];
    }
    // The grid spacing around f, as a ratio.
    double gridStep() const { return sim.grid()[1] / sim.grid()[0]; }
};

double dB(Complex v) { return 20.0 * std::log10(std::abs(v)); }

// "@H30", "@V-10": the total at one angle (not a directivity curve such as "@ON").
bool isAngleTotal(const std::string& key)
{
    return key.size() > 2 && key[0] == '@' && planeFromLetter(key[1])
        && (std::isdigit(static_cast<unsigned char>(key[2])) || key[2] == '-');
}

} // namespace

// Two identical drivers, one 171.5 mm ahead: on axis their sum has its first null where the
// path difference is half a wavelength, c / (2 * 0.1715 m) = 1000 Hz. A delay of 500 us on the
// other driver adds to the lead: 1 ms in all, first null at 500 Hz.
TEST(Placement, FarFieldNullsFollowOffsetAndDelay)
{
    Placed p;
    DriverItem& a = p.addDriver(QStringLiteral("A"));
    DriverItem& b = p.addDriver(QStringLiteral("B"));
    p.addFlat("A", Plane::H, {0.0});
    p.addFlat("B", Plane::H, {0.0});
    b.placement.z = 171.5;
    p.recalc(true);

    const std::vector<Complex>& total = p.values("@H0");
    for (std::size_t i = 0; i < total.size(); ++i) {
        const double f = p.sim.grid()[i];
        // B leads by z / c: its factor is exp(+j 2 pi f z / c).
        const Complex expected = 1.0 + std::polar(1.0, 2.0 * Pi * f * 0.1715 / SpeedOfSound);
        ASSERT_NEAR(std::abs(total[i] - expected), 0.0, 1e-9) << f;
    }
    EXPECT_NEAR(p.deepestBelow("@H0", 1500.0), 1000.0, 1000.0 * (p.gridStep() - 1.0));

    a.placement.delay = 500.0;
    p.recalc(); // no rebuild: a placement is a value change
    EXPECT_NEAR(p.deepestBelow("@H0", 800.0), 500.0, 500.0 * (p.gridStep() - 1.0));
    const double f = p.sim.grid()[100];
    EXPECT_NEAR(
        std::abs(p.values("@H0")[100]
                 - (std::polar(1.0, -2.0 * Pi * f * 500e-6) + std::polar(1.0, 2.0 * Pi * f * 0.1715 / SpeedOfSound))),
        0.0, 1e-9);
}

// A listener who moves towards a driver's side hears it earlier: +x for a horizontal angle, +y
// for a vertical one, and a driver ahead of the reference plane (z > 0) always leads.
TEST(Placement, SignConventions)
{
    struct Case {
        Plane plane;
        DriverPlacement at;
        double angle;
        double delay; // seconds, far field
    };
    const double s30 = 0.1 * std::sin(30.0 * Pi / 180.0) / SpeedOfSound;
    const Case cases[] = {
        {Plane::H, {100.0, 0.0, 0.0, 0.0}, 30.0, -s30},
        {Plane::H, {100.0, 0.0, 0.0, 0.0}, -30.0, s30},
        {Plane::H, {0.0, 100.0, 0.0, 0.0}, 30.0, 0.0}, // y is across the horizontal plane
        {Plane::V, {0.0, 100.0, 0.0, 0.0}, 30.0, -s30},
        {Plane::V, {0.0, 100.0, 0.0, 0.0}, -30.0, s30},
        {Plane::H, {0.0, 0.0, 100.0, 0.0}, 0.0, -0.1 / SpeedOfSound},
        {Plane::V, {0.0, 0.0, 0.0, 250.0}, 45.0, 250e-6},
    };
    for (const Case& c : cases) {
        const PlacementFactor f = placementFactor(c.at, c.plane, c.angle, 0.0);
        EXPECT_NEAR(f.delay, c.delay, 1e-15) << planeLetter(c.plane) << ' ' << c.angle;
        EXPECT_EQ(f.gain, 1.0);
        EXPECT_EQ(f.angle, c.angle);
    }

    // Through the sums: the net response of a flat driver at x = +100 mm leads in phase at +30
    // degrees and lags at -30 degrees.
    Placed p;
    p.addDriver(QStringLiteral("T")).placement.x = 100.0;
    p.addFlat("T", Plane::H, {-30.0, 0.0, 30.0});
    p.recalc(true);
    const std::size_t i = 200;
    const double f = p.sim.grid()[i];
    EXPECT_NEAR(std::abs(p.values("T@NetResp@H30")[i] - std::polar(1.0, 2.0 * Pi * f * s30)), 0.0, 1e-12);
    EXPECT_NEAR(std::abs(p.values("T@NetResp@H-30")[i] - std::polar(1.0, -2.0 * Pi * f * s30)), 0.0, 1e-12);
    EXPECT_NEAR(std::abs(p.values("@H0")[i] - Complex(1.0, 0.0)), 0.0, 1e-12);
}

// At 1 m a driver at x = 100 mm, z = 50 mm is 0.908789 m from a listener at +30 degrees, and
// sees the listener at 26.1132 degrees: between its responses at 15 (0 dB, 170 degrees) and 30
// degrees (-6.02 dB, -170 degrees), 0.74088 of the way, the phase going through 180 degrees.
TEST(Placement, FiniteDistanceGeometryAndInterpolatedAngle)
{
    Placed p;
    DriverItem& d = p.addDriver(QStringLiteral("T"));
    d.placement.x = 100.0;
    d.placement.z = 50.0;
    p.model.listeningDistance = 1.0;
    p.addResponse("T", Plane::H, 0.0, [](double) { return Complex(1.0, 0.0); });
    p.addResponse("T", Plane::H, 15.0, [](double) { return std::polar(1.0, 170.0 * Pi / 180.0); });
    p.addResponse("T", Plane::H, 30.0, [](double) { return std::polar(0.5, -170.0 * Pi / 180.0); });
    p.recalc(true);

    const double r = 0.9087890072076995;
    const double w = (26.113207668119014 - 15.0) / 15.0;
    const double level = w * 20.0 * std::log10(0.5);
    const double phase = (170.0 + w * 20.0) * Pi / 180.0;
    const std::vector<Complex>& net = p.values("T@NetResp@H30");
    for (std::size_t i : {0, 150, 399}) {
        const double f = p.sim.grid()[i];
        const Complex expected =
            std::polar(std::pow(10.0, level / 20.0) / r, phase - 2.0 * Pi * f * (r - 1.0) / SpeedOfSound);
        EXPECT_NEAR(std::abs(net[i] - expected), 0.0, 1e-9) << f;
        EXPECT_NEAR(std::abs(p.values("@H30")[i] - expected), 0.0, 1e-9);
    }

    // On axis the driver sees the listener at -6.0 degrees, outside its measured angles: its
    // 0 degree response holds, 1 / 0.955249 as loud from 0.955249 m.
    EXPECT_NEAR(std::abs(p.values("T@NetResp@H0")[0]), 1.0 / std::sqrt(0.9125), 1e-12);
}

TEST(Placement, InterpolationBetweenMeasuredAngles)
{
    const double deg = Pi / 180.0;
    const std::vector<Complex> c0{std::polar(1.0, 0.0)};
    const std::vector<Complex> c90{std::polar(0.1, 90.0 * deg)};
    const std::vector<Complex> c180{std::polar(0.01, -170.0 * deg)};
    const std::vector<Complex> c270{std::polar(0.1, 0.0)};
    AngleCurves half{{0.0, 90.0, 180.0}, {c0.data(), c90.data(), c180.data()}};
    AngleCurves round{{0.0, 90.0, 180.0, 270.0}, {c0.data(), c90.data(), c180.data(), c270.data()}};
    struct Case {
        const AngleCurves* curves;
        double angle;
        double level;
        double phase; // degrees
    };
    const Case cases[] = {
        {&half, 0.0, 0.0, 0.0},         {&half, 90.0, -20.0, 90.0},
        {&half, 45.0, -10.0, 45.0},     {&half, 135.0, -30.0, 140.0}, // 90 to -170 the short way: through 180
        {&half, -10.0, 0.0, 0.0}, // below the measured angles: the lowest
        {&half, 200.0, -40.0, -170.0}, // above: the highest
        {&round, -45.0, 0.0, 0.0}, // 315 is outside too: the nearest end, 0
        {&round, -135.0, -30.0, -85.0}, // a turn away it is 225, halfway from 180 to 270
    };
    for (const Case& c : cases) {
        Complex out;
        interpolateResponse(*c.curves, c.angle, &out, 1);
        EXPECT_NEAR(dB(out), c.level, 1e-9) << c.angle;
        EXPECT_NEAR(std::remainder(std::arg(out) / deg - c.phase, 360.0), 0.0, 1e-9) << c.angle;
    }
}

// With offsets of a few centimetres, a listener 100 m away hears each driver as the far field
// gives it to within 0.01 dB in level, at every angle and frequency, and so the totals, while 1 m away the difference is plain.
TEST(Placement, FiniteDistanceConvergesToFarField)
{
    Placed p;
    p.addDriver(QStringLiteral("W")).placement = {0.0, -50.0, 0.0, 0.0};
    p.addDriver(QStringLiteral("T")).placement = {20.0, 30.0, 15.0, 30.0};
    for (const char* name : {"W", "T"}) {
        for (Plane plane : BothPlanes) {
            for (double a : {-30.0, 0.0, 15.0, 30.0, 60.0}) {
                // Level and phase change with angle and frequency.
                p.addResponse(name, plane, a, [a](double f) {
                    return std::polar(1.0 / (1.0 + std::abs(a) * f / 1e6), -f * (1.0 + a / 90.0) / 3000.0);
                });
            }
        }
    }
    p.recalc(true);
    std::map<std::string, std::vector<Complex>> far;
    for (const auto& [key, c] : p.sim.resultStore.curves())
        if (key.find("@NetResp@") != std::string::npos || isAngleTotal(key))
            far[key] = c.values;

    auto largest = [&p, &far](bool totalsOnly) {
        double worst = 0.0;
        for (const auto& [key, v] : far) {
            const bool total = key[0] == '@';
            if (key == "@imp" || total != totalsOnly)
                continue;
            const std::vector<Complex>& now = p.values(key);
            for (std::size_t i = 0; i < v.size(); ++i) {
                // A total is compared where its drivers add up: where they partly cancel, the
                // slightest change of phase is a large change in dB.
                if (total
                    && std::abs(v[i])
                        < 0.9 * (std::abs(p.values("W@NetResp" + key)[i]) + std::abs(p.values("T@NetResp" + key)[i])))
                    continue;
                worst = std::max(worst, std::abs(dB(now[i]) - dB(v[i])));
            }
        }
        return worst;
    };

    p.model.listeningDistance = placement::MaxDistanceM;
    p.recalc();
    EXPECT_LT(largest(false), 0.01);
    EXPECT_LT(largest(true), 0.01);
    p.model.listeningDistance = 1.0;
    p.recalc();
    EXPECT_GT(largest(false), 0.1);
}

// Without placement and listening distance the sums keep their arithmetic to the bit, also after
// a placement was set and taken back.
namespace {

// Woofer W and tweeter T measured at 0 and 15 degrees in the horizontal plane; W returned.
DriverItem& twoDrivers(Placed& p)
{
    DriverItem& w = p.addDriver(QStringLiteral("W"));
    p.addDriver(QStringLiteral("T"));
    for (const char* name : {"W", "T"})
        for (double a : {0.0, 15.0})
            p.addResponse(name, Plane::H, a, [a, name](double f) {
                return Complex(std::sqrt(f) / 77.0 + a, name[0] == 'W' ? 1.0 / f : -0.3);
            });
    return w;
}

} // namespace

TEST(Placement, UnplacedSumsStayBitIdentical)
{
    Placed p;
    DriverItem& w = twoDrivers(p);
    p.recalc(true);
    const std::size_t n = p.sim.gridSize();
    std::vector<Complex> expected(n), net(n);
    const std::vector<Complex> gain(n, Complex(1.0, 0.0));
    for (const char* name : {"W", "T"})
        addDriverResponse(p.sim.resultStore.find(std::string(name) + "@NetGain")->values.data(),
                          p.sim.measurementStore.find(std::string(name) + "@Meas@H15")->values.data(), 1.0, net.data(),
                          expected.data(), n);
    const std::vector<Complex> before = p.values("@H15");
    ASSERT_EQ(std::memcmp(before.data(), expected.data(), n * sizeof(Complex)), 0);

    w.placement.z = 12.5;
    p.model.listeningDistance = 2.0;
    p.recalc();
    EXPECT_NE(std::memcmp(p.values("@H15").data(), before.data(), n * sizeof(Complex)), 0);
    w.placement = DriverPlacement();
    p.model.listeningDistance = 0.0;
    p.recalc();
    EXPECT_EQ(std::memcmp(p.values("@H15").data(), before.data(), n * sizeof(Complex)), 0);
}

// The placement factors kept between recalculations follow every move of a driver and of the
// listener: each sum is bit for bit what a simulation computing them afresh gives.
TEST(Placement, KeptFactorsFollowEveryMove)
{
    Placed kept;
    DriverItem& w = twoDrivers(kept);
    kept.recalc(true);
    const std::size_t n = kept.sim.gridSize();
    const auto same = [n](const std::vector<Complex>& a, const std::vector<Complex>& b) {
        return a.size() == n && b.size() == n && std::memcmp(a.data(), b.data(), n * sizeof(Complex)) == 0;
    };
    struct Move {
        double z, delay, distance;
    } const moves[] = {{12.5, 0.0, 0.0},  {12.5, 0.0, 0.0},  {30.0, 0.0, 0.0},
                       {30.0, 40.0, 0.0}, {30.0, 40.0, 2.0}, {12.5, 0.0, 0.0}};
    for (const Move& m : moves) {
        SCOPED_TRACE(m.z + m.delay + m.distance);
        w.placement.z = m.z;
        w.placement.delay = m.delay;
        kept.model.listeningDistance = m.distance;
        kept.recalc(); // as a placement edit or a slider step: no rebuild
        Placed fresh;
        DriverItem& fw = twoDrivers(fresh);
        fw.placement.z = m.z;
        fw.placement.delay = m.delay;
        fresh.model.listeningDistance = m.distance;
        fresh.recalc(true);
        EXPECT_TRUE(same(kept.values("@H15"), fresh.values("@H15")));
        EXPECT_TRUE(same(kept.values("@H0"), fresh.values("@H0")));
    }
}
