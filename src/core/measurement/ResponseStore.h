#pragma once

#include "Plane.h"

#include <QColor>
#include <QString>
#include <complex>
#include <map>
#include <string>
#include <utility>
#include <cstdint>
#include <vector>

namespace qb {

class FrequencyGrid;
class Workers;
struct Element;
struct ResponseCurve;

using Complex = std::complex<double>;

// A value too small to show or to have a phase: both parts within [-NegligiblePart, NegligiblePart].
constexpr double NegligiblePart = 1e-15;
inline bool negligible(const Complex& z)
{
    return z.real() >= -NegligiblePart && z.real() <= NegligiblePart && z.imag() >= -NegligiblePart
        && z.imag() <= NegligiblePart;
}

// Curve kinds: bit values, so that a set of kinds (CurveKinds) can select several.
enum class CurveKind : unsigned {
    None = 0, // not set yet
    MeasImpedance = 1,
    MeasH = 2,
    MeasV = 4,
    NetH = 8,
    NetV = 16,
    NetGain = 32,
    TotalH = 64,
    TotalV = 128,
    TotalImpedance = 256,
    TimeSeries = 512,
    Directivity = 1024, // a directivity average or the in-room estimate: dB like the totals
    DirectivityIndex = 2048, // a difference of two directivity averages: dB without reference
};

// A set of curve kinds.
class CurveKinds {
public:
    constexpr CurveKinds() = default;
    constexpr CurveKinds(CurveKind kind)
        : m_bits(static_cast<unsigned>(kind))
    { }
    static constexpr CurveKinds fromBits(unsigned bits)
    {
        CurveKinds k;
        k.m_bits = bits;
        return k;
    }
    constexpr unsigned bits() const { return m_bits; }
    constexpr bool contains(CurveKind kind) const { return (m_bits & static_cast<unsigned>(kind)) != 0; }
    constexpr CurveKinds operator|(CurveKinds o) const { return fromBits(m_bits | o.m_bits); }
    CurveKinds& operator|=(CurveKinds o)
    {
        m_bits |= o.m_bits;
        return *this;
    }
    constexpr bool operator==(CurveKinds o) const { return m_bits == o.m_bits; }
    constexpr bool operator!=(CurveKinds o) const { return m_bits != o.m_bits; }

private:
    unsigned m_bits = 0;
};
constexpr CurveKinds operator|(CurveKind a, CurveKind b) { return CurveKinds(a) | CurveKinds(b); }

constexpr CurveKinds AngleBearingKinds = CurveKind::MeasH | CurveKind::MeasV | CurveKind::NetH | CurveKind::NetV
    | CurveKind::TotalH | CurveKind::TotalV; // 0xDE
constexpr CurveKinds AllKinds = CurveKinds::fromBits(0xFFFF);

// Keys are byte strings; a key stays within 63 characters because names hold at most 31.
constexpr int MaxKeyLength = 63;
constexpr int MaxNameLength = 31;

namespace keys {
// %c is the plane's letter (planeLetter).
std::string measured(const std::string& driver, Plane plane, const std::string& angleLabel); // "%s@Meas@%c%s"
std::string netResponse(const std::string& driver, Plane plane, const std::string& angleLabel); // "%s@NetResp@%c%s"
std::string netGain(const std::string& driver); // "%s@NetGain"
std::string total(Plane plane, const std::string& angleLabel); // "@%c%s"
std::string impedance(const std::string& driver); // "%s@Imp"
inline std::string inputImpedance() { return "@imp"; }
std::string irSeries(const std::string& driver, int columnType); // "%s@IR%d"
// An angle in degrees as a label: "%g".
std::string angleLabel(double degrees);
} // namespace keys

struct DisplayPoint {
    double first = 0.0; // level (dB or ohm) or, for time series, the sample value
    double second = 0.0; // phase in degrees or, for time series, the time in ms
};

// A curve in display form. Views keep pointers to display blocks and reach the curve
// through `curve`: null until the first conversion, then the curve that holds the block.
struct DisplayBlock {
    std::vector<DisplayPoint> points;
    const ResponseCurve* curve = nullptr;
    double maximum = -1000000.0;
};

// What a curve holds; ResponseCurve adds what copying it means.
struct CurveFields {
    std::vector<Complex> values;
    int changeCount = 0;
    bool valid = false;
    DisplayBlock display;
    CurveKind kind = CurveKind::None;
    Element* element = nullptr;
    int angleIndex = -1; // 1-based position in its plane's angle list
    int polarRow = -1; // polar-map row a total feeds
    int angleTenths = -1; // floor(angle * 10)
    int lineWidth = 1;
    std::optional<Plane> plane; // the plane of a measured, net, total or impulse response
    int impedanceChannel = 0; // 1 ... 4: the impedance channel an imported time series holds
    const DisplayBlock* gainLink = nullptr;
    // What the values were last computed from, as their writer keys it (with the change count
    // the writer left), so that it can tell when computing them again would give the same;
    // empty when unknown.
    std::vector<std::uint64_t> madeFrom;
    std::string sourcePath;
    QColor colour;
    QString name = QStringLiteral("--");
    int displayedCount = 0;
};

// Curves are copied between stores whose lifetimes differ (a dialog's working copies, the
// simulation's stores), so a copy (or a moved curve) owns its display block: the block points at
// the copy. The links to another curve and to the netlist belong to the store the source lives
// in and are not carried over; the next netlist check sets them again.
struct ResponseCurve : CurveFields {
    ResponseCurve() = default;
    ResponseCurve(const ResponseCurve& other)
        : CurveFields(other)
    {
        adopt();
    }
    ResponseCurve(ResponseCurve&& other) noexcept
        : CurveFields(std::move(other))
    {
        adopt();
    }
    ResponseCurve& operator=(const ResponseCurve& other)
    {
        if (this != &other) {
            CurveFields::operator=(other);
            adopt();
        }
        return *this;
    }
    ResponseCurve& operator=(ResponseCurve&& other) noexcept
    {
        if (this != &other) {
            CurveFields::operator=(std::move(other));
            adopt();
        }
        return *this;
    }
    ~ResponseCurve() = default;

    // Writer protocol: after changing values, bump the counter and mark valid.
    void touch()
    {
        ++changeCount;
        valid = true;
    }

private:
    void adopt()
    {
        if (display.curve)
            display.curve = this;
        gainLink = nullptr;
        element = nullptr;
    }
};

// The angles present in one plane.
struct AngleSet {
    std::vector<std::string> labels; // "%g" texts, ascending
    double minimum = 0.0;
    double maximum = 0.0;
    double range = 0.0;
};

// Named curves ordered by plain byte comparison of their keys.
class ResponseStore {
public:
    using Map = std::map<std::string, ResponseCurve>;

    // The curve under key, created with default fields when absent.
    ResponseCurve& curve(const std::string& key) { return m_curves[key]; }
    ResponseCurve* find(const std::string& key);
    const ResponseCurve* find(const std::string& key) const;
    bool contains(const std::string& key) const { return m_curves.count(key) != 0; }
    void erase(const std::string& key)
    {
        m_curves.erase(key);
        ++m_generation;
    }
    void clear();
    // Moves whenever curves are removed (erase, clear): references to curves taken before
    // are then stale. Adding curves keeps existing references valid and does not move it.
    unsigned generation() const { return m_generation; }
    std::size_t size() const { return m_curves.size(); }
    bool empty() const { return m_curves.empty(); }

    Map& curves() { return m_curves; }
    const Map& curves() const { return m_curves; }

    // Iteration over the keys that begin with prefix (all keys for an empty prefix).
    template <typename F>
    void forPrefix(const std::string& prefix, F&& f)
    {
        for (auto it = m_curves.lower_bound(prefix); it != m_curves.end(); ++it) {
            if (it->first.compare(0, prefix.size(), prefix) != 0)
                break;
            f(it->first, it->second);
        }
    }
    template <typename F>
    void forPrefix(const std::string& prefix, F&& f) const
    {
        for (auto it = m_curves.lower_bound(prefix); it != m_curves.end(); ++it) {
            if (it->first.compare(0, prefix.size(), prefix) != 0)
                break;
            f(it->first, it->second);
        }
    }

    AngleSet anglesH;
    AngleSet anglesV;

private:
    Map m_curves;
    unsigned m_generation = 0;
};

// Recomputes the display block of every valid curve whose key begins with prefix and whose
// kind is in mask; curves whose changeCount has not moved are skipped. On several threads each
// converts a share of the curves.
void updateDisplay(ResponseStore& store, double splRef, const std::string& prefix = std::string(),
                   CurveKinds mask = AllKinds, Workers* workers = nullptr);
// Display conversion of one curve (unconditional).
void convertToDisplay(ResponseCurve& c, double splRef);

// Recomputes both angle sets of a store and the angle fields of its angle-bearing curves.
void rebuildAngleSets(ResponseStore& store);

// One imported point: frequency in Hz, linear value, phase in degrees.
struct ImportPoint {
    double freq = 0.0;
    double value = 0.0;
    double phase = 0.0;
};

// What grid points outside the points' frequency span get.
enum class OutsideSpan {
    Keep, // their previous values (zero for a new curve): responses, where that means silence
    Hold, // the first point's value below the span, the last point's above it: impedances,
    // where zero would be a dead short
};

// Resamples points (ascending frequency) onto the grid into curve.values (resized to N,
// existing values kept): magnitude and phase linear in frequency, the phase the shorter way
// round the circle; a grid point within a relative 1e-9 of a point takes that point's value.
// Returns -1 when the points are empty or miss the grid entirely (the curve then keeps its values).
int mergeOntoGrid(const std::vector<ImportPoint>& points, ResponseCurve& curve, const FrequencyGrid& grid,
                  OutsideSpan outside = OutsideSpan::Keep);

} // namespace qb
