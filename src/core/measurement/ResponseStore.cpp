/*
 * Builds the string keys under which curves are stored, looks curves up, and turns them into what
 * is drawn. mergeOntoGrid fills a curve's values from imported points, convertToDisplay derives
 * the display block from those values, and rebuildAngleSets reads plane and angle back out of the
 * keys. Values and display are tied by changeCount: updateDisplay converts a curve only while its
 * displayedCount differs, so whoever changes values must also change that count.
 */
#include "ResponseStore.h"

#include "DisplayConversion.h"
#include "FrequencyGrid.h"
#include "SplitRange.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace qb {

namespace keys {

// For driver "woofer", plane H and label "30" this gives "woofer@Meas@H30". Plane letter and angle
// must follow the last '@', because rebuildAngleSets parses them from there.
std::string measured(const std::string& driver, Plane plane, const std::string& angleLabel)
{
    return driver + "@Meas@" + planeLetter(plane) + angleLabel;
}

std::string netResponse(const std::string& driver, Plane plane, const std::string& angleLabel)
{
    return driver + "@NetResp@" + planeLetter(plane) + angleLabel;
}

std::string netGain(const std::string& driver) { return driver + "@NetGain"; }

std::string total(Plane plane, const std::string& angleLabel)
{
    // The std::string around "@" is needed: a plain literal plus a char would be pointer
    // arithmetic, not concatenation.
    return std::string("@") + planeLetter(plane) + angleLabel;
}

std::string impedance(const std::string& driver) { return driver + "@Imp"; }

std::string irSeries(const std::string& driver, int columnType) { return driver + "@IR" + std::to_string(columnType); }

std::string angleLabel(double degrees)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", degrees);
    return buf;
}

} // namespace keys

ResponseCurve* ResponseStore::find(const std::string& key)
{
    auto it = m_curves.find(key);
    return it == m_curves.end() ? nullptr : &it->second;
}

const ResponseCurve* ResponseStore::find(const std::string& key) const
{
    auto it = m_curves.find(key);
    return it == m_curves.end() ? nullptr : &it->second;
}

void ResponseStore::clear()
{
    // Pointers handed out by find() dangle from here on.
    m_curves.clear();
    ++m_generation;
    anglesH = AngleSet();
    anglesV = AngleSet();
}

void convertToDisplay(ResponseCurve& c, double splRef)
{
    // Marks the display as current, so updateDisplay skips this curve until changeCount moves
    // again.
    c.displayedCount = c.changeCount;
    DisplayBlock& d = c.display;
    d.curve = &c;
    d.points.resize(c.values.size());
    if (c.kind == CurveKind::TimeSeries) {
        double maximum = -1000000.0;
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            d.points[i].first = c.values[i].imag();
            d.points[i].second = c.values[i].real();
            maximum = std::max(maximum, d.points[i].first);
        }
        d.maximum = maximum;
        return;
    }
    d.maximum = convertPoints(displayConversion(c.kind, splRef), c.values.data(), d.points.data(), c.values.size(),
                              displayLanes());
}

// The stale curves are gathered first so that the work can be split by index; each conversion
// writes only to its own curve. A different splRef alone does not make a curve stale.
void updateDisplay(ResponseStore& store, double splRef, const std::string& prefix, CurveKinds mask, Workers* workers)
{
    std::vector<ResponseCurve*> stale;
    store.forPrefix(prefix, [&](const std::string&, ResponseCurve& c) {
        if (c.valid && mask.contains(c.kind) && c.changeCount != c.displayedCount)
            stale.push_back(&c);
    });
    splitRange(stale.size(), workers, [&stale, splRef](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k)
            convertToDisplay(*stale[k], splRef);
    });
}

namespace {

// Tenths of a degree, rounded down. The small allowance keeps angles such as 2.3, whose
// binary product with 10 falls just below a whole number, on their own tenth.
int angleToTenths(double angle) { return static_cast<int>(std::floor(angle * 10.0 + 1e-9)); }

void fillAngleSet(AngleSet& set, const std::set<int>& tenths)
{
    set.labels.clear();
    if (tenths.empty())
        return;
    double minimum = 360.0;
    double maximum = -360.0;
    for (int t : tenths) {
        const double deg = t / 10.0;
        set.labels.push_back(keys::angleLabel(deg));
        minimum = std::min(minimum, deg);
        maximum = std::max(maximum, deg);
    }
    set.minimum = minimum;
    set.maximum = maximum;
    set.range = maximum - minimum;
}

} // namespace

// Runs in two passes, because an angle's index is its place among all angles of its plane and is
// known only once both sets are complete.
void rebuildAngleSets(ResponseStore& store)
{
    std::set<int> tenthsH;
    std::set<int> tenthsV;
    for (auto& [key, c] : store.curves()) {
        if (!(AngleBearingKinds.contains(c.kind)))
            continue;
        const auto at = key.rfind('@');
        if (at == std::string::npos || at + 1 >= key.size())
            continue;
        const std::optional<Plane> plane = planeFromLetter(key[at + 1]);
        if (!plane)
            continue;
        // In "woofer@Meas@H30" the last '@' is at 11, so parsing starts at 13 and yields 30.
        const double angle = std::strtod(key.c_str() + at + 2, nullptr);
        // The bound keeps the tenths, at most 1e9, within the range of int.
        if (!std::isfinite(angle) || std::fabs(angle) > 1e8)
            continue;
        c.angleTenths = angleToTenths(angle);
        (*plane == Plane::H ? tenthsH : tenthsV).insert(c.angleTenths);
    }
    fillAngleSet(store.anglesH, tenthsH);
    fillAngleSet(store.anglesV, tenthsV);

    for (auto& [key, c] : store.curves()) {
        if (!(AngleBearingKinds.contains(c.kind)) || !c.plane)
            continue;
        const std::set<int>& s = *c.plane == Plane::H ? tenthsH : tenthsV;
        auto it = s.find(c.angleTenths);
        // Indices count from 1 in ascending order: with tenths 0, 150 and 300, the angle 30 gets
        // index 3.
        if (it != s.end())
            c.angleIndex = static_cast<int>(std::distance(s.begin(), it)) + 1;
    }
}

namespace {

// Grid and file frequencies that agree to this relative amount are the same frequency: the
// grid's own arithmetic leaves its last point a hair off the round value a file starts or ends at.
constexpr double SameFrequency = 1e-9;

bool sameFrequency(double a, double b)
{
    return std::fabs(a - b) <= SameFrequency * std::max(std::fabs(a), std::fabs(b));
}

} // namespace

// Points must ascend in frequency. Returns 0 after merging, or -1 when points or grid are empty or
// their spans do not meet; values has the grid's size in either case. Unless outside is Hold, grid
// points beyond the file's span keep their earlier value.
int mergeOntoGrid(const std::vector<ImportPoint>& points, ResponseCurve& curve, const FrequencyGrid& grid,
                  OutsideSpan outside)
{
    const std::size_t n = grid.size();
    curve.values.resize(n);
    if (points.empty() || n == 0)
        return -1;
    const bool below = grid.front() > points.back().freq && !sameFrequency(grid.front(), points.back().freq);
    const bool above = points.front().freq > grid.back() && !sameFrequency(points.front().freq, grid.back());
    if (below || above)
        return -1;

    constexpr double DegToRad = 0.017453292519943295;
    auto pointValue = [](const ImportPoint& p) { return std::polar(p.value, p.phase * DegToRad); };
    const bool hold = outside == OutsideSpan::Hold;
    auto notBelow = [](const ImportPoint& p, double f) { return p.freq < f; };
    auto from = points.begin();
    for (std::size_t i = 0; i < n; ++i) {
        const double g = grid[i];
        // Resuming at the previous hit relies on an ascending grid.
        auto hiIt = std::lower_bound(from, points.end(), g, notBelow);
        if (hiIt != points.end())
            from = hiIt;
        // A grid point on a file point takes that point, also at the ends of the file's span.
        if (hiIt != points.end() && sameFrequency(hiIt->freq, g)) {
            curve.values[i] = pointValue(*hiIt);
            continue;
        }
        // A file point a hair below g is passed over by lower_bound, so the point before the hit
        // is tested too.
        if (hiIt != points.begin() && sameFrequency((hiIt - 1)->freq, g)) {
            curve.values[i] = pointValue(*(hiIt - 1));
            continue;
        }
        if (hiIt == points.end()) {
            if (hold)
                curve.values[i] = pointValue(points.back());
            continue;
        }
        if (hiIt == points.begin()) {
            if (hold)
                curve.values[i] = pointValue(points.front());
            continue;
        }
        const ImportPoint& hi = *hiIt;
        const ImportPoint& lo = *(hiIt - 1);
        const double span = hi.freq - lo.freq;
        // Points out of order would give no bracketing pair; such a grid point keeps its value.
        if (!(span > 0.0) || !(lo.freq < g) || !(hi.freq >= g))
            continue;
        // Linear in frequency: between 100 and 200 Hz, g = 125 gives t = 0.25, so magnitudes 80
        // and 84 yield 81.
        const double t = (g - lo.freq) / span;
        const double mag = lo.value + (hi.value - lo.value) * t;
        // The phase goes the shorter way round the circle between the two points.
        double turn = hi.phase - lo.phase;
        // From 170 to -170 degrees the difference of -340 becomes 20, so halfway lies 180 rather
        // than 0.
        if (!(turn > -180.0 && turn <= 180.0)) {
            turn = std::remainder(turn, 360.0);
            // An exact half turn is ambiguous; choosing +180 makes its direction the same
            // whichever way the difference came out.
            if (turn == -180.0)
                turn = 180.0;
        }
        const double phase = (lo.phase + turn * t) * DegToRad;
        curve.values[i] = Complex(mag * std::cos(phase), mag * std::sin(phase));
    }
    return 0;
}

} // namespace qb
