#include "Directivity.h"

#include "FastMath.h"
#include "ResponseStore.h"
#include "SplitRange.h"

#include <QStringList>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace qb {

using namespace simd;

namespace {

using C = DirectivityCurve;

int index(DirectivityCurve c) { return static_cast<int>(c); }

// Two angles this close are one direction; a wanted direction this close to a measured one is it.
constexpr double MatchDegrees = 0.05;
// Measured angles this close are the same angle measured twice.
constexpr double SameDegrees = 1e-9;

// Sound-power weight of a direction t degrees off the axis, for t = 0, 10 ... 90; 180 - t weighs
// as t. Each is the share of the sphere's surface its measurement point stands for.
constexpr double PowerWeights[10] = {0.000604486, 0.004730189, 0.008955027, 0.012387354, 0.014989611,
                                     0.016868154, 0.018165962, 0.019006744, 0.019477787, 0.019629769};

double powerWeight(int degrees)
{
    int t = std::abs(degrees);
    if (t > 90)
        t = 180 - t;
    return PowerWeights[t / 10];
}

struct Wanted {
    Plane plane;
    int degrees;
    double weight;
};

void addBoth(std::vector<Wanted>& list, Plane plane, std::initializer_list<int> degrees)
{
    for (int d : degrees) {
        list.push_back({plane, d, 1.0});
        list.push_back({plane, -d, 1.0});
    }
}

// The directions an average is made of, with their weights (normalised later).
std::vector<Wanted> wantedDirections(DirectivityCurve c)
{
    std::vector<Wanted> list;
    switch (c) {
    case C::OnAxis: list.push_back({Plane::H, 0, 1.0}); break;
    case C::ListeningWindow:
        list.push_back({Plane::H, 0, 1.0});
        addBoth(list, Plane::H, {10, 20, 30});
        addBoth(list, Plane::V, {10});
        break;
    case C::Floor:
        for (int d : {-20, -30, -40})
            list.push_back({Plane::V, d, 1.0});
        break;
    case C::Ceiling:
        for (int d : {40, 50, 60})
            list.push_back({Plane::V, d, 1.0});
        break;
    case C::FrontWall:
        list.push_back({Plane::H, 0, 1.0});
        addBoth(list, Plane::H, {10, 20, 30});
        break;
    case C::SideWall: addBoth(list, Plane::H, {40, 50, 60, 70, 80}); break;
    case C::RearWall:
        addBoth(list, Plane::H, {90});
        list.push_back({Plane::H, 180, 1.0});
        break;
    case C::EarlyReflections:
        // One average of all 26 directions, not an average of the five bounces.
        for (C part : {C::Floor, C::Ceiling, C::FrontWall, C::SideWall, C::RearWall}) {
            const std::vector<Wanted> more = wantedDirections(part);
            list.insert(list.end(), more.begin(), more.end());
        }
        break;
    case C::SoundPower:
        // 0 and 180 are counted once, in the horizontal plane.
        for (int d = -170; d <= 180; d += 10)
            list.push_back({Plane::H, d, powerWeight(d)});
        for (int d = -170; d <= 170; d += 10)
            if (d != 0)
                list.push_back({Plane::V, d, powerWeight(d)});
        break;
    default: break;
    }
    return list;
}

// The averages, made from measured responses; InRoom and the indices are made from them.
constexpr C Averages[] = {C::OnAxis,  C::ListeningWindow, C::EarlyReflections, C::SoundPower, C::Floor,
                          C::Ceiling, C::FrontWall,       C::SideWall,         C::RearWall};
constexpr C Levels[] = {C::OnAxis, C::ListeningWindow, C::EarlyReflections, C::SoundPower, C::InRoom,
                        C::Floor,  C::Ceiling,         C::FrontWall,        C::SideWall,   C::RearWall};

// An angle on the circle, in (-180, 180].
double wrapDegrees(double a)
{
    a = std::fmod(a, 360.0);
    if (a > 180.0)
        a -= 360.0;
    else if (a <= -180.0)
        a += 360.0;
    return a;
}

bool isAxis(double a) { return std::fabs(a) <= MatchDegrees; }
bool isRear(double a) { return std::fabs(a) >= 180.0 - MatchDegrees; }

// A direction as a mix of inputs: (input, share of its |z|^2).
using Mix = std::vector<std::pair<int, double>>;

// The measured directions of one plane, laid out on the angle axis from -180 to 180.
struct PlaneLayout {
    std::vector<double> angles; // of each measured direction, wrapped
    std::vector<Mix> mixes; // of each measured direction
    struct Placed {
        double position;
        int direction;
    };
    std::vector<Placed> placed; // sorted by position once complete
    // The span of the plane's own measurements, mirrored ones included: no interpolation
    // beyond it, not even towards a direction taken from the other plane.
    double low = HUGE_VAL;
    double high = -HUGE_VAL;
    bool mirrored = false;

    void place(double position, int direction) { placed.push_back({position, direction}); }

    // A direction at angle a, at its own place and, straight behind, at the other end too.
    void placeOnCircle(double a, int direction)
    {
        place(a, direction);
        if (a >= 180.0 - MatchDegrees)
            place(a - 360.0, direction);
        else if (a <= -180.0 + MatchDegrees)
            place(a + 360.0, direction);
    }

    // The measured direction nearest to straight ahead (axis) or behind; -1 when none.
    int find(bool axis) const
    {
        int best = -1;
        double bestDistance = MatchDegrees;
        for (std::size_t k = 0; k < angles.size(); ++k) {
            const double distance = axis ? std::fabs(angles[k]) : 180.0 - std::fabs(angles[k]);
            if (distance <= bestDistance) {
                best = static_cast<int>(k);
                bestDistance = distance;
            }
        }
        return best;
    }

    // The mix that gives direction t (degrees, -180 ... 180); false when it cannot be had.
    bool resolve(double t, Mix& mix) const
    {
        mix.clear();
        const auto above =
            std::lower_bound(placed.begin(), placed.end(), t, [](const Placed& p, double v) { return p.position < v; });
        const Placed* lower = above != placed.begin() ? &*(above - 1) : nullptr;
        const Placed* upper = above != placed.end() ? &*above : nullptr;
        // The nearest within the tolerance is the direction itself.
        const Placed* nearest = lower;
        if (upper && (!lower || upper->position - t < t - lower->position))
            nearest = upper;
        if (nearest && std::fabs(nearest->position - t) <= MatchDegrees) {
            mix = mixes[nearest->direction];
            return true;
        }
        if (!lower || !upper || t < low || t > high)
            return false;
        const double span = upper->position - lower->position;
        for (const auto& [input, share] : mixes[lower->direction])
            mix.push_back({input, share * (upper->position - t) / span});
        for (const auto& [input, share] : mixes[upper->direction])
            mix.push_back({input, share * (t - lower->position) / span});
        return true;
    }
};

// The measured directions of one plane from its angles (inputs firstInput, firstInput + 1 ...).
PlaneLayout layOut(const std::vector<double>& angles, int firstInput)
{
    PlaneLayout plane;
    std::vector<std::pair<double, int>> sorted;
    for (std::size_t k = 0; k < angles.size(); ++k)
        if (std::isfinite(angles[k]))
            sorted.push_back({wrapDegrees(angles[k]), firstInput + static_cast<int>(k)});
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t k = 0; k < sorted.size(); ++k) {
        if (k == 0 || sorted[k].first - plane.angles.back() > SameDegrees) {
            plane.angles.push_back(sorted[k].first);
            plane.mixes.emplace_back();
        }
        plane.mixes.back().push_back({sorted[k].second, 1.0});
    }
    // A direction measured more than once: each measurement counts equally.
    for (Mix& mix : plane.mixes)
        for (auto& entry : mix)
            entry.second = 1.0 / static_cast<double>(mix.size());

    bool positive = false;
    bool negative = false;
    for (std::size_t k = 0; k < plane.angles.size(); ++k) {
        const double a = plane.angles[k];
        plane.placeOnCircle(a, static_cast<int>(k));
        if (!isAxis(a) && !isRear(a))
            (a > 0.0 ? positive : negative) = true;
    }
    plane.mirrored = positive != negative;
    if (plane.mirrored)
        for (std::size_t k = 0; k < plane.angles.size(); ++k)
            if (!isAxis(plane.angles[k]) && !isRear(plane.angles[k]))
                plane.place(-plane.angles[k], static_cast<int>(k));
    for (const PlaneLayout::Placed& p : plane.placed) {
        plane.low = std::min(plane.low, p.position);
        plane.high = std::max(plane.high, p.position);
    }
    return plane;
}

// Straight ahead and straight behind are one direction in both planes: a plane that lacks one
// takes the other plane's measurement (within its own span also as an end for interpolation).
void borrow(PlaneLayout& plane, const PlaneLayout& other)
{
    for (bool axis : {true, false}) {
        if (plane.find(axis) >= 0)
            continue;
        const int k = other.find(axis);
        if (k < 0)
            continue;
        plane.angles.push_back(axis ? 0.0 : 180.0);
        plane.mixes.push_back(other.mixes[k]);
        plane.placeOnCircle(plane.angles.back(), static_cast<int>(plane.angles.size()) - 1);
    }
}

bool before(const PlaneAngle& a, const PlaneAngle& b)
{
    return a.plane != b.plane ? a.plane == Plane::H : a.degrees < b.degrees;
}

// "H-170, H-160" or, for three or more at 10-degree steps, "H-170 to H-150".
QString listDirections(const std::vector<PlaneAngle>& list)
{
    QStringList parts;
    std::size_t k = 0;
    while (k < list.size()) {
        std::size_t end = k + 1;
        while (end < list.size() && list[end].plane == list[k].plane
               && list[end].degrees - list[end - 1].degrees == 10.0)
            ++end;
        if (end - k >= 3) {
            parts << list[k].text() + QStringLiteral(" to ") + list[end - 1].text();
        } else {
            for (std::size_t j = k; j < end; ++j)
                parts << list[j].text();
        }
        k = end;
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace

std::array<DirectivityCurve, DirectivityCurveCount> allDirectivityCurves()
{
    return {C::OnAxis,       C::ListeningWindow, C::EarlyReflections, C::SoundPower, C::InRoom,   C::EarlyReflectionsDI,
            C::SoundPowerDI, C::Floor,           C::Ceiling,          C::FrontWall,  C::SideWall, C::RearWall};
}

const char* directivityKey(DirectivityCurve c)
{
    static const char* const keys[DirectivityCurveCount] = {"@ON",      "@LW",        "@ER",       "@SP",
                                                            "@PIR",     "@ERDI",      "@SPDI",     "@Floor",
                                                            "@Ceiling", "@FrontWall", "@SideWall", "@RearWall"};
    return keys[index(c)];
}

QString directivityName(DirectivityCurve c)
{
    static const char* const names[DirectivityCurveCount] = {"On axis",
                                                             "Listening window",
                                                             "Early reflections",
                                                             "Sound power",
                                                             "Estimated in-room response",
                                                             "Early reflections DI",
                                                             "Sound power DI",
                                                             "Floor bounce",
                                                             "Ceiling bounce",
                                                             "Front wall bounce",
                                                             "Side wall bounce",
                                                             "Rear wall bounce"};
    return QString::fromLatin1(names[index(c)]);
}

bool isDirectivityIndex(DirectivityCurve c) { return c == C::EarlyReflectionsDI || c == C::SoundPowerDI; }

QString PlaneAngle::text() const { return QChar::fromLatin1(planeLetter(plane)) + QString::number(degrees, 'g', 10); }

namespace {

// Whether input s (horizontal inputs first) measures straight ahead.
bool onAxis(const std::vector<double>& horizontal, const std::vector<double>& vertical, std::size_t s)
{
    const bool h = s < horizontal.size();
    return std::fabs(wrapDegrees(h ? horizontal[s] : vertical[s - horizontal.size()])) < MatchDegrees;
}

} // namespace

DirectivityPlan::DirectivityPlan(std::vector<double> horizontal, std::vector<double> vertical)
    : m_horizontal(std::move(horizontal))
    , m_vertical(std::move(vertical))
{
    PlaneLayout h = layOut(m_horizontal, 0);
    PlaneLayout v = layOut(m_vertical, static_cast<int>(m_horizontal.size()));
    m_report.mirroredH = h.mirrored;
    m_report.mirroredV = v.mirrored;
    const PlaneLayout hOwn = h;
    borrow(h, v);
    borrow(v, hOwn);
    for (PlaneLayout* p : {&h, &v})
        std::sort(p->placed.begin(), p->placed.end(),
                  [](const PlaneLayout::Placed& a, const PlaneLayout::Placed& b) { return a.position < b.position; });

    const std::size_t inputs = m_horizontal.size() + m_vertical.size();
    bool onAxisOnly = inputs > 0;
    for (std::size_t s = 0; s < inputs; ++s)
        onAxisOnly = onAxisOnly && onAxis(m_horizontal, m_vertical, s);
    std::vector<double> weights(inputs);
    Mix mix;
    for (C c : Averages) {
        DirectivityCoverage& coverage = m_report.curves[index(c)];
        std::fill(weights.begin(), weights.end(), 0.0);
        double total = 0.0;
        for (const Wanted& w : wantedDirections(c)) {
            if (!(w.plane == Plane::H ? h : v).resolve(w.degrees, mix)) {
                coverage.missing.push_back({w.plane, static_cast<double>(w.degrees)});
                continue;
            }
            total += w.weight;
            for (const auto& [input, share] : mix)
                weights[input] += w.weight * share;
        }
        std::sort(coverage.missing.begin(), coverage.missing.end(), before);
        // With the on-axis response alone every average would be that response under another
        // name.
        coverage.available = total > 0.0 && (c == C::OnAxis || !onAxisOnly);
        coverage.partial = coverage.available && !coverage.missing.empty();
        if (!coverage.available)
            continue;
        for (std::size_t s = 0; s < inputs; ++s)
            if (weights[s] != 0.0)
                m_feeds.push_back({static_cast<int>(s), index(c), weights[s] / total, false});
    }
    // Curves made of others: available when they all are, missing what any of them misses.
    const struct {
        C curve;
        std::vector<C> parts;
    } derived[] = {{C::InRoom, {C::ListeningWindow, C::EarlyReflections, C::SoundPower}},
                   {C::EarlyReflectionsDI, {C::ListeningWindow, C::EarlyReflections}},
                   {C::SoundPowerDI, {C::ListeningWindow, C::SoundPower}}};
    for (const auto& d : derived) {
        DirectivityCoverage& coverage = m_report.curves[index(d.curve)];
        coverage.available = true;
        for (C part : d.parts) {
            const DirectivityCoverage& p = m_report.coverage(part);
            coverage.available = coverage.available && p.available;
            coverage.missing.insert(coverage.missing.end(), p.missing.begin(), p.missing.end());
        }
        std::sort(coverage.missing.begin(), coverage.missing.end(), before);
        coverage.missing.erase(std::unique(coverage.missing.begin(), coverage.missing.end()), coverage.missing.end());
        coverage.partial = coverage.available && !coverage.missing.empty();
    }

    // The inputs are read in order, each once per block of grid points.
    std::stable_sort(m_feeds.begin(), m_feeds.end(), [](const Feed& a, const Feed& b) { return a.source < b.source; });
    bool seen[DirectivityCurveCount] = {};
    for (Feed& f : m_feeds) {
        f.first = !seen[f.curve];
        seen[f.curve] = true;
    }

    if (h.angles.empty() && v.angles.empty()) {
        m_report.notes.push_back(QStringLiteral("There are no total responses to compute the directivity from"));
        return;
    }
    if (m_report.mirroredH)
        m_report.notes.push_back(QStringLiteral("Horizontal plane measured on one side only: mirrored"));
    if (m_report.mirroredV)
        m_report.notes.push_back(QStringLiteral("Vertical plane measured on one side only: mirrored"));
    if (onAxisOnly) {
        m_report.notes.push_back(QStringLiteral("Only the on-axis response is measured: the averages and the "
                                                "directivity indices need responses at other angles"));
        return;
    }
    for (C c : allDirectivityCurves()) {
        const DirectivityCoverage& coverage = m_report.coverage(c);
        if (coverage.missing.empty())
            continue;
        m_report.notes.push_back(directivityName(c)
                                 + (coverage.available ? QStringLiteral(" is partial: no data at ")
                                                       : QStringLiteral(" is not available: no data at "))
                                 + listDirections(coverage.missing));
    }
}

namespace {

// The computation, per block of grid points so that the block's sums stay in the first-level
// cache: every input's |z|^2 once, added with its weights to the curves it feeds; then the
// in-room sum, the levels and the indices. Each step is written for a vector of T's lanes and
// runs with T = double for the rest of a block.

struct Job {
    const DirectivityPlan::Feed* feeds;
    std::size_t feedCount;
    const Complex* const* horizontal;
    const Complex* const* vertical;
    int horizontalCount;
    std::size_t begin, n; // the grid points [begin, n)
    double splRef;
    double* out[DirectivityCurveCount]; // null for curves that are not available
};

constexpr std::size_t Block = 256;

// One step of the computation at grid offset j, over the lanes of T.
template <typename T>
struct Squared {
    static QB_SIMD_INLINE void at(std::size_t j, const double* z, double* p2)
    {
        T a, b, re, im;
        load(a, z + 2 * j);
        load(b, z + 2 * j + lanes<T>());
        deinterleave(re, im, a, b);
        store(p2 + j, re * re + im * im);
    }
};

template <typename T>
struct SetWeighted {
    static QB_SIMD_INLINE void at(std::size_t j, const double* p2, double weight, double* sum)
    {
        T p;
        load(p, p2 + j);
        store(sum + j, weight * p);
    }
};

template <typename T>
struct AddWeighted {
    static QB_SIMD_INLINE void at(std::size_t j, const double* p2, double weight, double* sum)
    {
        T p, s;
        load(p, p2 + j);
        load(s, sum + j);
        store(sum + j, s + weight * p);
    }
};

template <typename T>
struct InRoom {
    static QB_SIMD_INLINE void at(std::size_t j, const double* lw, const double* er, const double* sp, double* out)
    {
        T a, b, c;
        load(a, lw + j);
        load(b, er + j);
        load(c, sp + j);
        store(out + j, 0.12 * a + 0.44 * b + 0.44 * c);
    }
};

template <typename T>
struct Level {
    static QB_SIMD_INLINE void at(std::size_t j, double* x, double offset, double floorDb)
    {
        T p;
        load(p, x + j);
        T level = select(p < 1e-20, splat<T>(floorDb), 10.0 * fastmath::log10(p) + offset);
        level = select(p <= DBL_MAX, level, p); // an infinite sum stays infinite, NaN stays NaN
        store(x + j, level);
    }
};

template <typename T>
struct Difference {
    static QB_SIMD_INLINE void at(std::size_t j, const double* a, const double* b, double* out)
    {
        T x, y;
        load(x, a + j);
        load(y, b + j);
        store(out + j, x - y);
    }
};

// A step over m grid points: vectors of T, then single values.
template <typename T, template <typename> class Step, typename... Args>
QB_SIMD_INLINE void overBlock(std::size_t m, Args... args)
{
    constexpr std::size_t step = static_cast<std::size_t>(lanes<T>());
    std::size_t j = 0;
    for (; j + step <= m; j += step)
        Step<T>::at(j, args...);
    for (; j < m; ++j)
        Step<double>::at(j, args...);
}

template <typename T>
QB_SIMD_INLINE void runJob(const Job& job)
{
    alignas(64) double p2[Block];
    double* const* out = job.out;
    const double floorDb = job.splRef - 200.0;
    for (std::size_t i0 = job.begin; i0 < job.n; i0 += Block) {
        const std::size_t m = std::min(Block, job.n - i0);
        int current = -1;
        for (std::size_t k = 0; k < job.feedCount; ++k) {
            const DirectivityPlan::Feed& f = job.feeds[k];
            if (f.source != current) {
                current = f.source;
                const Complex* z = current < job.horizontalCount ? job.horizontal[current]
                                                                 : job.vertical[current - job.horizontalCount];
                overBlock<T, Squared>(m, reinterpret_cast<const double*>(z + i0), &p2[0]);
            }
            if (f.first)
                overBlock<T, SetWeighted>(m, static_cast<const double*>(p2), f.weight, out[f.curve] + i0);
            else
                overBlock<T, AddWeighted>(m, static_cast<const double*>(p2), f.weight, out[f.curve] + i0);
        }
        if (out[index(C::InRoom)])
            overBlock<T, InRoom>(m, static_cast<const double*>(out[index(C::ListeningWindow)] + i0),
                                 static_cast<const double*>(out[index(C::EarlyReflections)] + i0),
                                 static_cast<const double*>(out[index(C::SoundPower)] + i0),
                                 out[index(C::InRoom)] + i0);
        for (C c : Levels)
            if (out[index(c)])
                overBlock<T, Level>(m, out[index(c)] + i0, job.splRef, floorDb);
        for (const auto& [di, average] : {std::make_pair(C::EarlyReflectionsDI, C::EarlyReflections),
                                          std::make_pair(C::SoundPowerDI, C::SoundPower)})
            if (out[index(di)])
                overBlock<T, Difference>(m, static_cast<const double*>(out[index(C::ListeningWindow)] + i0),
                                         static_cast<const double*>(out[index(average)] + i0), out[index(di)] + i0);
    }
}

void run2(const Job& job) { runJob<V2>(job); }

#ifdef QB_SIMD_X86
__attribute__((target("avx2,fma"))) void run4(const Job& job) { runJob<V4>(job); }
#endif

} // namespace

void computeDirectivity(const DirectivityPlan& plan, const std::complex<double>* const* horizontal,
                        const std::complex<double>* const* vertical, std::size_t n, double splRef,
                        DirectivityLevels& out, Workers* workers)
{
    static_assert(sizeof(Complex) == 2 * sizeof(double), "complex values are read as pairs of doubles");
    Job job{plan.feeds().data(),
            plan.feeds().size(),
            horizontal,
            vertical,
            static_cast<int>(plan.horizontal().size()),
            0,
            n,
            splRef,
            {}};
    for (C c : allDirectivityCurves()) {
        std::vector<double>& v = out.dB[index(c)];
        if (plan.available(c)) {
            v.resize(n);
            job.out[index(c)] = v.data();
        } else {
            v.clear();
        }
    }
    // Four lanes where the processor has them; eight gain nothing on sums this short.
    static const int lanes = simdLanes(4);
    // Whole blocks to each run: a point's values depend on that point alone.
    const std::size_t blocks = (n + Block - 1) / Block;
    splitRange(blocks, workers, [&job, n](std::size_t first, std::size_t last) {
        Job part = job;
        part.begin = first * Block;
        part.n = std::min(n, last * Block);
#ifdef QB_SIMD_X86
        if (lanes == 4) {
            run4(part);
            return;
        }
#endif
        run2(part);
    });
}

void Directivity::update(const ResponseStore& results, const AngleSet& h, const AngleSet& v, std::size_t n,
                         double splRef, Workers* workers)
{
    const struct {
        Plane plane;
        const AngleSet& set;
        std::vector<double>& angles;
        std::vector<const Complex*>& values;
    } planes[] = {{Plane::H, h, m_anglesH, m_valuesH}, {Plane::V, v, m_anglesV, m_valuesV}};
    for (const auto& p : planes) {
        p.angles.clear();
        p.values.clear();
        for (const std::string& label : p.set.labels) {
            const ResponseCurve* total = results.find(keys::total(p.plane, label));
            if (!total || !total->valid || total->values.size() < n)
                continue; // not summed: a driver lacks this angle
            p.angles.push_back(std::strtod(label.c_str(), nullptr));
            p.values.push_back(total->values.data());
        }
    }
    if (m_anglesH != m_plan.horizontal() || m_anglesV != m_plan.vertical())
        m_plan = DirectivityPlan(m_anglesH, m_anglesV);
    computeDirectivity(m_plan, m_valuesH.data(), m_valuesV.data(), n, splRef, m_levels, workers);
}

namespace {

// Colour and line width of each curve: the averages heavy, the bounces light, the indices in
// the colours of their averages.
struct Look {
    QColor colour;
    int width;
};

// The name in a legend: short, so that a row of a plot's width holds the main curves.
QString legendName(DirectivityCurve c)
{
    static const char* const names[DirectivityCurveCount] = {
        "On axis", "Listening window", "Early reflections", "Sound power", "In-room estimate", "ER DI", "SP DI",
        "Floor",   "Ceiling",          "Front wall",        "Side wall",   "Rear wall"};
    return QString::fromLatin1(names[index(c)]);
}

Look lookOf(DirectivityCurve c)
{
    switch (c) {
    case C::OnAxis: return {QColor(0, 0, 0), 2};
    case C::ListeningWindow: return {QColor(0, 90, 220), 2};
    case C::EarlyReflections: return {QColor(230, 120, 0), 2};
    case C::SoundPower: return {QColor(200, 0, 0), 2};
    case C::InRoom: return {QColor(0, 150, 60), 2};
    case C::EarlyReflectionsDI: return {QColor(240, 170, 60), 2};
    case C::SoundPowerDI: return {QColor(230, 90, 90), 2};
    case C::Floor: return {QColor(130, 80, 30), 1};
    case C::Ceiling: return {QColor(0, 160, 170), 1};
    case C::FrontWall: return {QColor(170, 0, 170), 1};
    case C::SideWall: return {QColor(110, 110, 110), 1};
    case C::RearWall: return {QColor(190, 160, 0), 1};
    }
    return {QColor(0, 0, 0), 1};
}

// 10^(x / 20) for |x| below a few thousand: 2^n e^r with n the integer nearest to
// y = x log2(10) / 20 and r = (y - n) ln 2, |r| <= 0.35, e^r by its series to r^13 (error below
// 1e-17). Within a few units in the last place of the standard function.
template <typename T>
QB_SIMD_INLINE T fromDb(T x)
{
    using I = typename LaneBits<T>::type;
    constexpr double Log2Of10Over20 = 0.16609640474436811; // log2(10) / 20
    constexpr double Ln2 = 0.69314718055994531;
    constexpr double Shifter = 0x1.8p52; // adding it rounds to an integer held in the low bits
    const T y = x * Log2Of10Over20;
    const T t = y + Shifter;
    const T n = t - Shifter;
    const I whole = bitCast<I>(t) - bitCast<I>(splat<T>(Shifter));
    const T r = (y - n) * Ln2;
    T p = splat<T>(1.0 / 6227020800.0);
    for (double c : {1.0 / 479001600.0, 1.0 / 39916800.0, 1.0 / 3628800.0, 1.0 / 362880.0, 1.0 / 40320.0, 1.0 / 5040.0,
                     1.0 / 720.0, 1.0 / 120.0, 1.0 / 24.0, 1.0 / 6.0, 0.5, 1.0, 1.0})
        p = p * r + c;
    return p * bitCast<T>((whole + 1023) << 52);
}

// values[i] = 10^((dB[i] - offset) / 20) + 0i.
template <typename T>
QB_SIMD_INLINE void toValues(const double* dB, double offset, Complex* values, std::size_t n)
{
    constexpr std::size_t step = static_cast<std::size_t>(lanes<T>());
    std::size_t i = 0;
    for (; i + step <= n; i += step) {
        T x;
        load(x, dB + i);
        double out[step];
        store(out, fromDb<T>(x - offset));
        for (std::size_t k = 0; k < step; ++k)
            values[i + k] = Complex(out[k], 0.0);
    }
    for (; i < n; ++i)
        values[i] = Complex(fromDb<double>(dB[i] - offset), 0.0);
}

void toValues2(const double* dB, double offset, Complex* values, std::size_t n) { toValues<V2>(dB, offset, values, n); }

#ifdef QB_SIMD_X86
__attribute__((target("avx2,fma"))) void toValues4(const double* dB, double offset, Complex* values, std::size_t n)
{
    toValues<V4>(dB, offset, values, n);
}
#endif

void levelsToValues(const double* dB, double offset, Complex* values, std::size_t n)
{
    static const int lanes = simdLanes(4);
#ifdef QB_SIMD_X86
    if (lanes == 4) {
        toValues4(dB, offset, values, n);
        return;
    }
#endif
    toValues2(dB, offset, values, n);
}

} // namespace

void Directivity::withdraw(ResponseStore& results)
{
    for (C c : allDirectivityCurves())
        if (ResponseCurve* r = results.find(directivityKey(c)))
            r->valid = false;
}

void Directivity::store(ResponseStore& results, double splRef, Workers* workers) const
{
    // The curves found or made first; then each is filled on its own.
    std::vector<ResponseCurve*> curves;
    for (C c : allDirectivityCurves())
        curves.push_back(&results.curve(directivityKey(c)));
    runParts(workers, curves.size(), [&](std::size_t k) {
        const C c = allDirectivityCurves()[k];
        ResponseCurve& r = *curves[k];
        const DirectivityCoverage& coverage = report().coverage(c);
        const std::vector<double>& dB = m_levels[c];
        if (!coverage.available || dB.empty()) {
            r.valid = false;
            return;
        }
        const bool di = isDirectivityIndex(c);
        const double offset = di ? 0.0 : splRef;
        const Look look = lookOf(c);
        r.kind = di ? CurveKind::DirectivityIndex : CurveKind::Directivity;
        r.name = coverage.partial ? legendName(c) + QStringLiteral(" (partial)") : legendName(c);
        r.colour = look.colour;
        r.lineWidth = look.width;
        const std::size_t n = dB.size();
        r.values.resize(n);
        r.display.points.resize(n);
        double maximum = -1000000.0;
        levelsToValues(dB.data(), offset, r.values.data(), n);
        for (std::size_t i = 0; i < n; ++i) {
            r.display.points[i] = DisplayPoint{dB[i], 0.0};
            maximum = std::max(maximum, dB[i]);
        }
        r.touch();
        // The levels are at hand: the display form needs no conversion back from |p|.
        r.display.curve = &r;
        r.display.maximum = maximum;
        r.displayedCount = r.changeCount;
    });
}

} // namespace qb
