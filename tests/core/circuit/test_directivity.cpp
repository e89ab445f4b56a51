#include "ProjectFile.h"
#include "Directivity.h"
#include "FrequencyGrid.h"
#include "Simulation.h"
#include "SchematicModel.h"
#include "Recalc.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

using namespace qb;
using C = DirectivityCurve;

namespace {

constexpr double SplRef = 80.0;
constexpr double Pi = 3.14159265358979323846;

// The directions of each curve and their weights, written out as the definitions give them.
struct Direction {
    Plane plane;
    int degrees;
};
using Weighted = std::vector<std::pair<Direction, double>>;

Weighted equal(std::initializer_list<Direction> list)
{
    Weighted w;
    for (const Direction& d : list)
        w.push_back({d, 1.0});
    return w;
}

const Weighted listeningWindow = equal({{Plane::H, 0},
                                        {Plane::H, 10},
                                        {Plane::H, -10},
                                        {Plane::H, 20},
                                        {Plane::H, -20},
                                        {Plane::H, 30},
                                        {Plane::H, -30},
                                        {Plane::V, 10},
                                        {Plane::V, -10}});
const Weighted floorBounce = equal({{Plane::V, -20}, {Plane::V, -30}, {Plane::V, -40}});
const Weighted ceilingBounce = equal({{Plane::V, 40}, {Plane::V, 50}, {Plane::V, 60}});
const Weighted frontWall = equal(
    {{Plane::H, 0}, {Plane::H, 10}, {Plane::H, -10}, {Plane::H, 20}, {Plane::H, -20}, {Plane::H, 30}, {Plane::H, -30}});
const Weighted sideWall = equal({{Plane::H, 40},
                                 {Plane::H, -40},
                                 {Plane::H, 50},
                                 {Plane::H, -50},
                                 {Plane::H, 60},
                                 {Plane::H, -60},
                                 {Plane::H, 70},
                                 {Plane::H, -70},
                                 {Plane::H, 80},
                                 {Plane::H, -80}});
const Weighted rearWall = equal({{Plane::H, 90}, {Plane::H, -90}, {Plane::H, 180}});

Weighted earlyReflections()
{
    Weighted all;
    for (const Weighted* part : {&floorBounce, &ceilingBounce, &frontWall, &sideWall, &rearWall})
        all.insert(all.end(), part->begin(), part->end());
    return all;
}

// Sound-power weight by angle from the axis, 0 ... 90 degrees; 180 - t as t.
const double powerWeights[10] = {0.000604486, 0.004730189, 0.008955027, 0.012387354, 0.014989611,
                                 0.016868154, 0.018165962, 0.019006744, 0.019477787, 0.019629769};
double powerWeight(int degrees)
{
    const int t = std::abs(degrees) <= 90 ? std::abs(degrees) : 180 - std::abs(degrees);
    return powerWeights[t / 10];
}

// The 70 points: horizontal 0, +-10 ... +-170, 180; vertical +-10 ... +-170.
Weighted soundPower()
{
    Weighted all;
    for (int d = -170; d <= 180; d += 10)
        all.push_back({{Plane::H, d}, powerWeight(d)});
    for (int d = -170; d <= 170; d += 10)
        if (d != 0)
            all.push_back({{Plane::V, d}, powerWeight(d)});
    return all;
}

double sumOfPowerWeights()
{
    double sum = 0.0;
    for (const auto& entry : soundPower())
        sum += entry.second;
    return sum;
}

using Pressure2 = std::function<double(Direction)>;
using Has = std::function<bool(Direction)>;

// The weighted mean of |p|^2 over the directions that have data; NaN when none has.
double meanSquare(const Weighted& list, const Pressure2& p2, const Has& has)
{
    double sum = 0.0;
    double weights = 0.0;
    for (const auto& [d, w] : list)
        if (has(d)) {
            sum += w * p2(d);
            weights += w;
        }
    return weights > 0.0 ? sum / weights : NAN;
}

double dB(double meanSquare) { return 10.0 * std::log10(meanSquare) + SplRef; }

// Every curve at one grid point, straight from the definitions.
std::array<double, DirectivityCurveCount> reference(const Pressure2& p2, const Has& has)
{
    std::array<double, DirectivityCurveCount> r{};
    const auto set = [&r](C c, double v) { r[static_cast<int>(c)] = v; };
    const double on = meanSquare(equal({{Plane::H, 0}}), p2, has);
    const double lw = meanSquare(listeningWindow, p2, has);
    const double er = meanSquare(earlyReflections(), p2, has);
    const double sp = meanSquare(soundPower(), p2, has);
    set(C::OnAxis, dB(on));
    set(C::ListeningWindow, dB(lw));
    set(C::EarlyReflections, dB(er));
    set(C::SoundPower, dB(sp));
    set(C::InRoom, dB(0.12 * lw + 0.44 * er + 0.44 * sp));
    set(C::EarlyReflectionsDI, dB(lw) - dB(er));
    set(C::SoundPowerDI, dB(lw) - dB(sp));
    set(C::Floor, dB(meanSquare(floorBounce, p2, has)));
    set(C::Ceiling, dB(meanSquare(ceilingBounce, p2, has)));
    set(C::FrontWall, dB(meanSquare(frontWall, p2, has)));
    set(C::SideWall, dB(meanSquare(sideWall, p2, has)));
    set(C::RearWall, dB(meanSquare(rearWall, p2, has)));
    return r;
}

const Has everywhere = [](Direction) { return true; };

// Measured totals of both planes held in memory: angles and one curve of n values per angle.
struct Measured {
    std::vector<double> h, v;
    std::vector<std::vector<Complex>> hValues, vValues;

    void add(Plane plane, double degrees, std::vector<Complex> values)
    {
        (plane == Plane::H ? h : v).push_back(degrees);
        (plane == Plane::H ? hValues : vValues).push_back(std::move(values));
    }

    DirectivityLevels compute(std::size_t n, DirectivityPlan* planOut = nullptr) const
    {
        DirectivityPlan plan(h, v);
        std::vector<const Complex*> hp, vp;
        for (const auto& c : hValues)
            hp.push_back(c.data());
        for (const auto& c : vValues)
            vp.push_back(c.data());
        DirectivityLevels levels;
        computeDirectivity(plan, hp.data(), vp.data(), n, SplRef, levels);
        if (planOut)
            *planOut = plan;
        return levels;
    }
};

// Angles from `from` to `to` in steps.
std::vector<double> range(double from, double to, double step)
{
    std::vector<double> r;
    for (double a = from; a <= to + 1e-9; a += step)
        r.push_back(a);
    return r;
}

// A set whose |p|^2 at angle a of a plane is p2(plane, a), the same at every grid point.
Measured flatSet(const std::vector<double>& h, const std::vector<double>& v, std::size_t n,
                 const std::function<double(Plane, double)>& p2)
{
    Measured m;
    for (double a : h)
        m.add(Plane::H, a, std::vector<Complex>(n, Complex(std::sqrt(p2(Plane::H, a)), 0.0)));
    for (double a : v)
        m.add(Plane::V, a, std::vector<Complex>(n, Complex(std::sqrt(p2(Plane::V, a)), 0.0)));
    return m;
}

const std::vector<double> fullPlane = range(-170, 180, 10);

void expectLevels(const DirectivityLevels& levels, std::size_t i, const std::array<double, DirectivityCurveCount>& want,
                  double tolerance)
{
    for (C c : allDirectivityCurves()) {
        SCOPED_TRACE(directivityKey(c));
        const std::vector<double>& got = levels[c];
        if (std::isnan(want[static_cast<int>(c)])) {
            EXPECT_TRUE(got.empty());
            continue;
        }
        ASSERT_GT(got.size(), i);
        EXPECT_NEAR(got[i], want[static_cast<int>(c)], tolerance);
    }
}

} // namespace

// Every direction at one level: every curve is that level, both indices 0, however the planes
// were measured (complete, one-sided and mirrored, sparse and interpolated, partial).
TEST(Directivity, OneLevelEverywhereGivesThatLevel)
{
    const struct {
        const char* name;
        std::vector<double> h, v;
    } layouts[] = {
        {"complete", fullPlane, fullPlane},
        {"7.5-degree steps, horizontal one side", range(0, 90, 7.5), range(-45, 45, 7.5)},
        {"sparse", {0, 45, 90, 180, -45, -90}, {-60, 0, 60}},
        {"-180 and 360 spellings, 0 measured twice", {-180, 0, 90, 270}, {0, 360, 20, 340, 60, 300}},
    };
    const std::size_t n = 9;
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.name);
        // Each grid point its own level: 62, 67 ... 102 dB.
        Measured m;
        for (Plane plane : BothPlanes)
            for (double a : plane == Plane::H ? layout.h : layout.v) {
                std::vector<Complex> values(n);
                for (std::size_t i = 0; i < n; ++i)
                    values[i] = std::polar(std::pow(10.0, (62.0 + 5.0 * i - SplRef) / 20.0), 0.1 * a + i);
                m.add(plane, a, values);
            }
        const DirectivityLevels levels = m.compute(n);
        for (C c : allDirectivityCurves()) {
            SCOPED_TRACE(directivityKey(c));
            ASSERT_EQ(levels[c].size(), n);
            for (std::size_t i = 0; i < n; ++i)
                EXPECT_NEAR(levels[c][i], isDirectivityIndex(c) ? 0.0 : 62.0 + 5.0 * i, 1e-9);
        }
    }
    // Silence shows 200 dB below the reference, as the totals do.
    const DirectivityLevels silent = flatSet(fullPlane, fullPlane, 2, [](Plane, double) { return 0.0; }).compute(2);
    for (C c : allDirectivityCurves())
        EXPECT_EQ(silent[c][1], isDirectivityIndex(c) ? 0.0 : SplRef - 200.0) << directivityKey(c);
}

// One direction raised by 6 dB over a complete set of equal levels: each curve rises by
// 10 log10(1 + (g - 1) s), g the raise in |p|^2 and s the direction's share of the curve.
TEST(Directivity, OneDirectionRaisedMovesEachCurveByItsShare)
{
    const double w = sumOfPowerWeights();
    const struct {
        Direction raised;
        double on, lw, er, sp, floor, ceiling, front, side, rear; // shares
    } cases[] = {
        {{Plane::H, 0}, 1, 1.0 / 9, 1.0 / 26, powerWeights[0] / w, 0, 0, 1.0 / 7, 0, 0},
        {{Plane::H, -20}, 0, 1.0 / 9, 1.0 / 26, powerWeights[2] / w, 0, 0, 1.0 / 7, 0, 0},
        {{Plane::V, 10}, 0, 1.0 / 9, 0, powerWeights[1] / w, 0, 0, 0, 0, 0},
        {{Plane::V, -30}, 0, 0, 1.0 / 26, powerWeights[3] / w, 1.0 / 3, 0, 0, 0, 0},
        {{Plane::V, 50}, 0, 0, 1.0 / 26, powerWeights[5] / w, 0, 1.0 / 3, 0, 0, 0},
        {{Plane::H, 60}, 0, 0, 1.0 / 26, powerWeights[6] / w, 0, 0, 0, 1.0 / 10, 0},
        {{Plane::H, -90}, 0, 0, 1.0 / 26, powerWeights[9] / w, 0, 0, 0, 0, 1.0 / 3},
        {{Plane::H, 180}, 0, 0, 1.0 / 26, powerWeights[0] / w, 0, 0, 0, 0, 1.0 / 3},
        {{Plane::H, -110}, 0, 0, 0, powerWeights[7] / w, 0, 0, 0, 0, 0},
        {{Plane::V, -170}, 0, 0, 0, powerWeights[1] / w, 0, 0, 0, 0, 0},
        // Straight ahead and behind count once, in the horizontal plane.
        {{Plane::V, 0}, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {{Plane::V, 180}, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    const double g = std::pow(10.0, 0.6);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, planeLetter(c.raised.plane)) + std::to_string(c.raised.degrees));
        const Measured m = flatSet(fullPlane, fullPlane, 3, [&](Plane plane, double a) {
            return plane == c.raised.plane && a == c.raised.degrees ? g : 1.0;
        });
        const auto rise = [g](double share) { return 10.0 * std::log10(1.0 + (g - 1.0) * share); };
        std::array<double, DirectivityCurveCount> want{};
        const auto set = [&want](C curve, double v) { want[static_cast<int>(curve)] = v; };
        set(C::OnAxis, SplRef + rise(c.on));
        set(C::ListeningWindow, SplRef + rise(c.lw));
        set(C::EarlyReflections, SplRef + rise(c.er));
        set(C::SoundPower, SplRef + rise(c.sp));
        set(C::InRoom,
            SplRef
                + 10.0
                    * std::log10(0.12 * (1 + (g - 1) * c.lw) + 0.44 * (1 + (g - 1) * c.er)
                                 + 0.44 * (1 + (g - 1) * c.sp)));
        set(C::EarlyReflectionsDI, rise(c.lw) - rise(c.er));
        set(C::SoundPowerDI, rise(c.lw) - rise(c.sp));
        set(C::Floor, SplRef + rise(c.floor));
        set(C::Ceiling, SplRef + rise(c.ceiling));
        set(C::FrontWall, SplRef + rise(c.front));
        set(C::SideWall, SplRef + rise(c.side));
        set(C::RearWall, SplRef + rise(c.rear));
        expectLevels(m.compute(3), 2, want, 1e-10);
    }
}

// Directions between measured angles are interpolated linearly in angle on |p|^2, so a |p|^2
// that is linear between the measured angles gives the exact averages; one-sided planes are
// mirrored; directions outside the measured span drop out with their weights.
TEST(Directivity, InterpolatesMirrorsAndRenormalises)
{
    // Linear in angle between 0, 90 and 180: kinks only where angles are measured.
    const auto p2 = [](Plane plane, double a) {
        return (plane == Plane::H ? 1.0 : 2.0) + std::fabs(a) / 100.0
            + (a > 0 && plane == Plane::V ? std::min(a, 180.0 - a) / 400.0 : 0.0);
    };
    const struct {
        const char* name;
        std::vector<double> h, v;
        Has has;
        bool mirroredH, mirroredV;
    } cases[] = {
        {"15-degree steps all round", range(-165, 180, 15), range(-165, 180, 15), everywhere, false, false},
        {"7.5-degree steps, horizontal one side", range(0, 90, 7.5), range(-45, 45, 7.5),
         [](Direction d) { return std::abs(d.degrees) <= (d.plane == Plane::H ? 90 : 45); }, true, false},
        {"both planes one side", range(0, 180, 15), range(-180, 0, 15), everywhere, true, true},
        {"nothing behind", range(-90, 90, 30), range(-60, 60, 20),
         [](Direction d) { return std::abs(d.degrees) <= (d.plane == Plane::H ? 90 : 60); }, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Mirrored planes take |p|^2 at -a from a.
        const auto measured = [&](Plane plane, double a) {
            const bool mirrored = plane == Plane::H ? c.mirroredH : c.mirroredV;
            const bool positiveSide = plane == Plane::H ? c.h.back() > 0 : c.v.back() > 0;
            if (mirrored && (a > 0) != positiveSide && a != 0 && std::fabs(a) != 180)
                a = -a;
            return p2(plane, a);
        };
        DirectivityPlan plan;
        const DirectivityLevels levels = flatSet(c.h, c.v, 2, measured).compute(2, &plan);
        EXPECT_EQ(plan.report().mirroredH, c.mirroredH);
        EXPECT_EQ(plan.report().mirroredV, c.mirroredV);
        expectLevels(levels, 1, reference([&](Direction d) { return measured(d.plane, d.degrees); }, c.has), 1e-10);
    }
}

// The rear direction: 180 and -180 are one direction, which bounds the interpolation on both
// sides of its plane; measured twice it counts half each; a plane without it takes the other
// plane's; there is no interpolation across it from +-170.
TEST(Directivity, StraightBehind)
{
    const double r = 4.0; // |p|^2 behind; 1 everywhere else
    const double w = sumOfPowerWeights();
    std::vector<double> withoutRear = range(-170, 170, 10);
    const auto without = [](std::vector<double> list, double a) {
        list.erase(std::find(list.begin(), list.end(), a));
        return list;
    };
    const auto with = [](std::vector<double> list, double a) {
        list.push_back(a);
        return list;
    };
    const struct {
        const char* name;
        std::vector<double> h, v;
        double hMinus180, hPlus180; // |p|^2 of the horizontal measurements at -180 and 180
        double rear; // |p|^2 the rear direction takes, NaN when it has none
        double spShare; // share of the sound power that moves from 1 to `rear`
    } cases[] = {
        {"H180", with(withoutRear, 180), fullPlane, r, r, r, powerWeights[0] / w},
        {"H-180", with(withoutRear, -180), fullPlane, r, r, r, powerWeights[0] / w},
        {"both, at different levels", with(with(withoutRear, -180), 180), fullPlane, 2.0, 6.0, 4.0,
         powerWeights[0] / w},
        {"H-180 bounds H170", without(with(withoutRear, -180), 170), fullPlane, r, r, r,
         (powerWeights[0] + powerWeights[1] / 2) / w},
        {"H180 bounds H-170", without(with(withoutRear, 180), -170), fullPlane, r, r, r,
         (powerWeights[0] + powerWeights[1] / 2) / w},
        {"taken from V180", withoutRear, fullPlane, r, r, r, powerWeights[0] / w},
        {"none", withoutRear, withoutRear, r, r, NAN, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Measured m = flatSet(c.h, c.v, 1, [&](Plane plane, double a) {
            if (plane == Plane::H && a == -180)
                return c.hMinus180;
            return std::fabs(a) == 180 ? c.hPlus180 : 1.0;
        });
        DirectivityPlan plan;
        const DirectivityLevels levels = m.compute(1, &plan);
        if (std::isnan(c.rear)) {
            // Rear wall from H+-90 alone; sound power without H180.
            EXPECT_NEAR(levels[C::RearWall][0], SplRef, 1e-12);
            EXPECT_NEAR(levels[C::SoundPower][0], SplRef, 1e-12);
            EXPECT_TRUE(plan.report().coverage(C::RearWall).partial);
            continue;
        }
        EXPECT_NEAR(levels[C::RearWall][0], dB((2.0 + c.rear) / 3.0), 1e-12);
        EXPECT_NEAR(levels[C::SoundPower][0], dB(1.0 + (c.rear - 1.0) * c.spShare), 1e-12);
        EXPECT_TRUE(plan.report().notes.empty()) << plan.report().notes.front().toStdString();
    }
}

// What the report says for partial data, word for word, and which curves are left out.
TEST(Directivity, ReportNamesMirroredPlanesAndMissingDirections)
{
    const QString sp = QStringLiteral("H-170 to H-100, H100 to H180, V-170 to V-70, V70 to V170");
    const struct {
        const char* name;
        std::vector<double> h, v;
        std::vector<QString> notes;
        std::vector<C> unavailable;
    } cases[] = {
        {"complete", fullPlane, fullPlane, {}, {}},
        {"horizontal one side to 90, vertical to +-60",
         range(0, 90, 10),
         range(-60, 60, 10),
         {QStringLiteral("Horizontal plane measured on one side only: mirrored"),
          QStringLiteral("Early reflections is partial: no data at H180"),
          QStringLiteral("Sound power is partial: no data at ") + sp,
          QStringLiteral("Estimated in-room response is partial: no data at ") + sp,
          QStringLiteral("Early reflections DI is partial: no data at H180"),
          QStringLiteral("Sound power DI is partial: no data at ") + sp,
          QStringLiteral("Rear wall bounce is partial: no data at H180")},
         {}},
        {"vertical plane below the axis only, to -50",
         fullPlane,
         range(-50, 0, 10),
         {QStringLiteral("Vertical plane measured on one side only: mirrored"),
          QStringLiteral("Early reflections is partial: no data at V60"),
          QStringLiteral("Sound power is partial: no data at V-170 to V-60, V60 to V170"),
          QStringLiteral("Estimated in-room response is partial: no data at V-170 to V-60, V60 to V170"),
          QStringLiteral("Early reflections DI is partial: no data at V60"),
          QStringLiteral("Sound power DI is partial: no data at V-170 to V-60, V60 to V170"),
          QStringLiteral("Ceiling bounce is partial: no data at V60")},
         {}},
        {"horizontal plane only",
         fullPlane,
         {},
         {QStringLiteral("Listening window is partial: no data at V-10, V10"),
          QStringLiteral("Early reflections is partial: no data at V-40 to V-20, V40 to V60"),
          QStringLiteral("Sound power is partial: no data at V-170 to V-10, V10 to V170"),
          QStringLiteral("Estimated in-room response is partial: no data at V-170 to V-10, V10 to V170"),
          QStringLiteral("Early reflections DI is partial: no data at V-40 to V-10, V10, V40 to V60"),
          QStringLiteral("Sound power DI is partial: no data at V-170 to V-10, V10 to V170"),
          QStringLiteral("Floor bounce is not available: no data at V-40 to V-20"),
          QStringLiteral("Ceiling bounce is not available: no data at V40 to V60")},
         {C::Floor, C::Ceiling}},
        {"the vertical plane at +-10 only",
         {},
         {-10, 10},
         {QStringLiteral("On axis is not available: no data at H0"),
          QStringLiteral("Listening window is partial: no data at H-30 to H30"),
          QStringLiteral("Early reflections is not available: no data at H-90 to H90, H180, V-40 to V-20, V40 to V60"),
          QStringLiteral("Sound power is partial: no data at H-170 to H180, V-170 to V-20, V20 to V170"),
          QStringLiteral("Estimated in-room response is not available: no data at H-170 to H180, V-170 to V-20, "
                         "V20 to V170"),
          QStringLiteral(
              "Early reflections DI is not available: no data at H-90 to H90, H180, V-40 to V-20, V40 to V60"),
          QStringLiteral("Sound power DI is partial: no data at H-170 to H180, V-170 to V-20, V20 to V170"),
          QStringLiteral("Floor bounce is not available: no data at V-40 to V-20"),
          QStringLiteral("Ceiling bounce is not available: no data at V40 to V60"),
          QStringLiteral("Front wall bounce is not available: no data at H-30 to H30"),
          QStringLiteral("Side wall bounce is not available: no data at H-80 to H-40, H40 to H80"),
          QStringLiteral("Rear wall bounce is not available: no data at H-90, H90, H180")},
         {C::OnAxis, C::EarlyReflections, C::InRoom, C::EarlyReflectionsDI, C::Floor, C::Ceiling, C::FrontWall,
          C::SideWall, C::RearWall}},
        // Every average would be the on-axis response under another name, each index 0 dB.
        {"on axis only",
         {0},
         {},
         {QStringLiteral("Only the on-axis response is measured: the averages and the directivity indices need "
                         "responses at other angles")},
         {C::ListeningWindow, C::EarlyReflections, C::SoundPower, C::InRoom, C::EarlyReflectionsDI, C::SoundPowerDI,
          C::Floor, C::Ceiling, C::FrontWall, C::SideWall, C::RearWall}},
        {"on axis in both planes",
         {0},
         {0},
         {QStringLiteral("Only the on-axis response is measured: the averages and the directivity indices need "
                         "responses at other angles")},
         {C::ListeningWindow, C::EarlyReflections, C::SoundPower, C::InRoom, C::EarlyReflectionsDI, C::SoundPowerDI,
          C::Floor, C::Ceiling, C::FrontWall, C::SideWall, C::RearWall}},
        {"nothing",
         {},
         {},
         {QStringLiteral("There are no total responses to compute the directivity from")},
         {C::OnAxis, C::ListeningWindow, C::EarlyReflections, C::SoundPower, C::InRoom, C::EarlyReflectionsDI,
          C::SoundPowerDI, C::Floor, C::Ceiling, C::FrontWall, C::SideWall, C::RearWall}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DirectivityPlan plan;
        const DirectivityLevels levels = flatSet(c.h, c.v, 4, [](Plane, double) { return 1.0; }).compute(4, &plan);
        EXPECT_EQ(plan.report().notes, c.notes);
        for (C curve : allDirectivityCurves()) {
            SCOPED_TRACE(directivityKey(curve));
            const bool unavailable =
                std::find(c.unavailable.begin(), c.unavailable.end(), curve) != c.unavailable.end();
            const DirectivityCoverage& coverage = plan.report().coverage(curve);
            EXPECT_EQ(coverage.available, !unavailable);
            EXPECT_EQ(levels[curve].size(), unavailable ? 0u : 4u);
            EXPECT_EQ(coverage.partial, coverage.available && !coverage.missing.empty());
        }
    }
    // The missing directions as data, for the legend.
    const DirectivityPlan plan(range(0, 90, 10), range(-60, 60, 10));
    ASSERT_EQ(plan.report().coverage(C::RearWall).missing.size(), 1u);
    EXPECT_EQ(plan.report().coverage(C::RearWall).missing[0], (PlaneAngle{Plane::H, 180.0}));
    EXPECT_EQ(plan.report().coverage(C::SoundPower).missing.size(), 17u + 22u);
}

namespace {

// Far field of two pistons at positions s (metres; x right, y up, z forward) facing forward:
// a woofer of radius 8 cm below with a low-pass, a tweeter of 1.3 cm above, off to the side and
// forward with a high-pass. Each radiates as a piston, 2 J1(x) / x with x = k r sin(t), t off its
// axis, weakened towards the back (0.55 + 0.45 cos t). Both planes run through the front:
// horizontal a points to (sin a, 0, cos a), vertical a to (0, sin a, cos a), positive up.
Complex twoPistons(double hz, Plane plane, double degrees)
{
    const double a = degrees * Pi / 180.0;
    const double u[3] = {plane == Plane::H ? std::sin(a) : 0.0, plane == Plane::V ? std::sin(a) : 0.0, std::cos(a)};
    const double sinOffAxis = std::sqrt(u[0] * u[0] + u[1] * u[1]);
    const double k = 2.0 * Pi * hz / 343.0;
    const Complex s = Complex(0.0, hz / 2500.0);
    const struct {
        Complex amplitude;
        double radius;
        double at[3];
    } pistons[] = {{1.0 / (1.0 + s), 0.08, {0.0, -0.09, 0.0}}, {0.8 * s / (1.0 + s), 0.013, {0.025, 0.08, 0.012}}};
    Complex p;
    for (const auto& piston : pistons) {
        const double x = k * piston.radius * sinOffAxis;
        const double beam = x < 1e-9 ? 1.0 : 2.0 * std::cyl_bessel_j(1.0, x) / x;
        const double path = piston.at[0] * u[0] + piston.at[1] * u[1] + piston.at[2] * u[2];
        p += piston.amplitude * beam * (0.55 + 0.45 * u[2]) * std::polar(1.0, k * path);
    }
    return p;
}

} // namespace

// A full set of 72 responses (both planes, 10-degree steps) from the model, against the
// definitions evaluated on the model itself.
TEST(Directivity, TwoPistonModelMatchesTheDefinitions)
{
    const FrequencyGrid grid(20.0, 20000.0, 300);
    Measured m;
    for (Plane plane : BothPlanes)
        for (double a : fullPlane) {
            std::vector<Complex> values(grid.size());
            for (std::size_t i = 0; i < grid.size(); ++i)
                values[i] = twoPistons(grid[i], plane, a);
            m.add(plane, a, values);
        }
    DirectivityPlan plan;
    const DirectivityLevels levels = m.compute(grid.size(), &plan);
    EXPECT_TRUE(plan.report().notes.empty());
    double largestDi = 0.0;
    for (std::size_t i = 0; i < grid.size(); ++i) {
        SCOPED_TRACE(i);
        expectLevels(
            levels, i,
            reference([&](Direction d) { return std::norm(twoPistons(grid[i], d.plane, d.degrees)); }, everywhere),
            1e-9);
        largestDi = std::max(largestDi, levels[C::SoundPowerDI][i]);
    }
    // The model beams at high frequencies: the set is no trivial one.
    EXPECT_GT(largestDi, 3.0);
}

// The same set written as ordinary response files of one driver wired straight to the source,
// loaded as a project and recalculated: the curves from the totals match the definitions.
TEST(Directivity, TwoPistonModelThroughFilesAndRecalculation)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SimSettings settings;
    settings.freqPoints = 120;
    Simulation sim(settings);
    const FrequencyGrid& grid = sim.grid();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("data")));
    const auto write = [&dir](const QString& name, const QByteArray& text) {
        QFile f(dir.filePath(QStringLiteral("data/") + name));
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    };

    SchematicModel schematic;
    auto source = std::make_unique<PartItem>(ItemKind::Source);
    source->row = 4;
    source->col = 2;
    schematic.addPart(std::move(source));
    auto driver = std::make_unique<DriverItem>(&schematic.driverRegistry);
    driver->row = 4;
    driver->col = 6;
    driver->setLabel(QStringLiteral("D"));
    for (Plane plane : BothPlanes)
        for (double a : fullPlane) {
            const QString name = QStringLiteral("d_%1%2.frd").arg(QChar::fromLatin1(planeFileLetter(plane))).arg(a);
            QByteArray text = "* two pistons\n";
            for (std::size_t i = 0; i < grid.size(); ++i) {
                const Complex p = twoPistons(grid[i], plane, a);
                char line[96];
                std::snprintf(line, sizeof line, "%.17g %.17g %.17g\n", grid[i],
                              20.0 * std::log10(std::abs(p)) + sim.SPLref(), std::arg(p) * 180.0 / Pi);
                text += line;
            }
            ASSERT_TRUE(write(name, text));
            (plane == Plane::H ? driver->hFiles : driver->vFiles) << dir.filePath(QStringLiteral("data/") + name);
        }
    ASSERT_TRUE(write(QStringLiteral("d.zma"), "10 8 0\n30000 8 0\n"));
    driver->impFile = dir.filePath(QStringLiteral("data/d.zma"));
    schematic.addPart(std::move(driver));
    schematic.addWire(std::make_unique<WireItem>(3, 2, 3, 6));
    schematic.addWire(std::make_unique<WireItem>(5, 2, 5, 6));
    const QString project = dir.filePath(QStringLiteral("p.xvr"));
    ASSERT_TRUE(saveProject(schematic, project).ok());

    SchematicModel loaded;
    sim.ensureTotals();
    const Result<LoadReport> read = loadProject(loaded, sim, project);
    ASSERT_TRUE(read.problems.empty()) << read.problems.front().text().toStdString();
    // The directivity alone asks for both planes and the curves.
    RecalcRequest asked;
    asked.directivity = true;
    ASSERT_TRUE(recalculate(loaded, sim, true, asked).ok());
    ASSERT_TRUE(sim.solver.networkActive);
    ASSERT_EQ(sim.totalAnglesH.labels.size(), 36u);
    ASSERT_EQ(sim.totalAnglesV.labels.size(), 36u);

    Directivity directivity;
    directivity.update(sim.resultStore, sim.totalAnglesH, sim.totalAnglesV, sim.gridSize(), sim.SPLref());
    EXPECT_TRUE(directivity.report().notes.empty());
    EXPECT_TRUE(sim.directivity.report().notes.empty());
    for (std::size_t i = 0; i < grid.size(); ++i) {
        SCOPED_TRACE(i);
        const auto want =
            reference([&](Direction d) { return std::norm(twoPistons(grid[i], d.plane, d.degrees)); }, everywhere);
        expectLevels(directivity.levels(), i, want, 1e-9);
        // The recalculation put the same curves among the results, in display form.
        for (C c : allDirectivityCurves()) {
            SCOPED_TRACE(directivityKey(c));
            const ResponseCurve* curve = sim.resultStore.find(directivityKey(c));
            ASSERT_TRUE(curve && curve->valid);
            ASSERT_EQ(curve->display.points.size(), grid.size());
            EXPECT_NEAR(curve->display.points[i].first, want[static_cast<int>(c)], 1e-9);
        }
    }

    // Solved again without a rebuild (as after a slider step): the curves are written again.
    const ResponseCurve& sp = *sim.resultStore.find("@SP");
    const int before = sp.changeCount;
    const double level = sp.display.points[10].first;
    ASSERT_TRUE(recalculate(loaded, sim, false, asked).ok());
    EXPECT_GT(sp.changeCount, before);
    EXPECT_NEAR(sp.display.points[10].first, level, 1e-12);

    // Without the directivity neither the curves nor the second plane are computed.
    RecalcRequest horizontal;
    horizontal.sumH = true;
    const int vertical = sim.resultStore.find("@V10")->changeCount;
    ASSERT_TRUE(recalculate(loaded, sim, false, horizontal).ok());
    EXPECT_EQ(sp.changeCount, before + 1);
    EXPECT_FALSE(sp.valid) << "not computed: withdrawn rather than left behind the network";
    EXPECT_EQ(sim.resultStore.find("@V10")->changeCount, vertical);
}

// The curves in the result store: keys, kinds, display form and values that agree, partial
// curves named so in their legend text, unavailable ones kept but not valid, and a curve that
// loses its data on a later update turned invalid.
TEST(Directivity, StoredCurves)
{
    const std::size_t n = 5;
    ResponseStore results;
    const auto setTotals = [&](const std::vector<double>& h, const std::vector<double>& v) {
        AngleSet sets[2];
        for (int k = 0; k < 2; ++k) {
            const Plane plane = k == 0 ? Plane::H : Plane::V;
            for (double a : k == 0 ? h : v) {
                const std::string label = keys::angleLabel(a);
                sets[k].labels.push_back(label);
                ResponseCurve& c = results.curve(keys::total(plane, label));
                c.kind = k == 0 ? CurveKind::TotalH : CurveKind::TotalV;
                c.values.resize(n);
                // Level falling off the axis; per grid point a different slope.
                for (std::size_t i = 0; i < n; ++i)
                    c.values[i] = std::polar(std::pow(10.0, -std::fabs(a) * (1.0 + double(i)) / 400.0), 0.3 * a);
                c.touch();
            }
        }
        return std::make_pair(sets[0], sets[1]);
    };
    Directivity directivity;
    auto [h, v] = setTotals(range(0, 90, 10), range(-60, 60, 10));
    directivity.update(results, h, v, n, SplRef);
    directivity.store(results, SplRef);

    const struct {
        C curve;
        const char* key;
        CurveKind kind;
        const char* name;
    } expected[] = {
        {C::OnAxis, "@ON", CurveKind::Directivity, "On axis"},
        {C::ListeningWindow, "@LW", CurveKind::Directivity, "Listening window"},
        {C::EarlyReflections, "@ER", CurveKind::Directivity, "Early reflections (partial)"},
        {C::SoundPower, "@SP", CurveKind::Directivity, "Sound power (partial)"},
        {C::InRoom, "@PIR", CurveKind::Directivity, "In-room estimate (partial)"},
        {C::EarlyReflectionsDI, "@ERDI", CurveKind::DirectivityIndex, "ER DI (partial)"},
        {C::SoundPowerDI, "@SPDI", CurveKind::DirectivityIndex, "SP DI (partial)"},
        {C::Floor, "@Floor", CurveKind::Directivity, "Floor"},
        {C::Ceiling, "@Ceiling", CurveKind::Directivity, "Ceiling"},
        {C::FrontWall, "@FrontWall", CurveKind::Directivity, "Front wall"},
        {C::SideWall, "@SideWall", CurveKind::Directivity, "Side wall"},
        {C::RearWall, "@RearWall", CurveKind::Directivity, "Rear wall (partial)"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.key);
        const ResponseCurve* c = results.find(e.key);
        ASSERT_TRUE(c && c->valid);
        EXPECT_EQ(c->kind, e.kind);
        EXPECT_EQ(c->name.toStdString(), e.name);
        ASSERT_EQ(c->values.size(), n);
        ASSERT_EQ(c->display.points.size(), n);
        EXPECT_EQ(c->display.curve, c);
        EXPECT_EQ(c->displayedCount, c->changeCount);
        // The values convert to the levels written: the display form needs no conversion.
        ResponseCurve converted = *c;
        convertToDisplay(converted, SplRef);
        for (std::size_t i = 0; i < n; ++i) {
            EXPECT_EQ(c->display.points[i].first, directivity.levels()[e.curve][i]);
            EXPECT_EQ(c->display.points[i].second, 0.0);
            EXPECT_EQ(c->values[i].imag(), 0.0);
            EXPECT_NEAR(converted.display.points[i].first, c->display.points[i].first, 1e-9);
        }
    }
    // The indices are differences of the stored levels.
    for (std::size_t i = 0; i < n; ++i) {
        const double lw = results.find("@LW")->display.points[i].first;
        EXPECT_NEAR(results.find("@SPDI")->display.points[i].first, lw - results.find("@SP")->display.points[i].first,
                    1e-12);
        EXPECT_NEAR(results.find("@ERDI")->display.points[i].first, lw - results.find("@ER")->display.points[i].first,
                    1e-12);
    }

    // The vertical plane gone: the floor and ceiling stay in the store, not valid; the
    // listening window becomes partial.
    const ResponseCurve* floor = results.find("@Floor");
    for (const std::string& label : v.labels)
        results.curve(keys::total(Plane::V, label)).valid = false;
    directivity.update(results, h, v, n, SplRef);
    directivity.store(results, SplRef);
    EXPECT_EQ(results.find("@Floor"), floor);
    EXPECT_FALSE(floor->valid);
    EXPECT_FALSE(results.find("@Ceiling")->valid);
    EXPECT_EQ(results.find("@LW")->name.toStdString(), "Listening window (partial)");
}
