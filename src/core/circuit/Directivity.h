#pragma once

// How the whole speaker radiates, summed up from the total responses of both planes: the on-axis
// response, the listening window, the early reflections (and their five bounces), the sound
// power, the directivity indices and the estimated in-room response. Every average is an energy
// average: the weighted mean of the squared pressure |p|^2, then 10 log10; never of dB or of
// complex values.
//
// The work is split in two. A DirectivityPlan is made once per set of measured angles: it finds
// which measured responses (and with which weights, interpolation included) feed each curve, and
// what is missing. computeDirectivity then runs on every recalculation: per grid point a few
// weighted sums of |z|^2 and one log10 per curve.

#include "Plane.h"

#include <QString>

#include <array>
#include <complex>
#include <cstddef>
#include <vector>

namespace qb {

class Workers;

class ResponseStore;
struct AngleSet;

enum class DirectivityCurve : int {
    OnAxis, // the total at horizontal 0
    ListeningWindow, // H0, H+-10, H+-20, H+-30, V+-10
    EarlyReflections, // the 26 directions of the five bounces, one energy average
    SoundPower, // the 70 directions of both planes at 10-degree steps, weighted by solid angle
    InRoom, // 0.12 LW + 0.44 ER + 0.44 SP in squared pressure
    EarlyReflectionsDI, // LW - ER, dB
    SoundPowerDI, // LW - SP, dB
    Floor, // V-20, V-30, V-40
    Ceiling, // V40, V50, V60
    FrontWall, // H0, H+-10, H+-20, H+-30
    SideWall, // H+-40 ... H+-80
    RearWall, // H+-90, H180
};
constexpr int DirectivityCurveCount = 12;

// Every curve in the order above.
std::array<DirectivityCurve, DirectivityCurveCount> allDirectivityCurves();
// The key of a curve among the results ("@ON", "@LW", "@ER", "@SP", "@PIR", "@ERDI", "@SPDI",
// "@Floor", "@Ceiling", "@FrontWall", "@SideWall", "@RearWall").
const char* directivityKey(DirectivityCurve c);
// Its name in legends and reports ("Sound power").
QString directivityName(DirectivityCurve c);
// The two indices are differences of levels (dB, no reference); the others are levels.
bool isDirectivityIndex(DirectivityCurve c);

// A direction: a plane and the angle in degrees.
struct PlaneAngle {
    Plane plane = Plane::H;
    double degrees = 0.0;

    QString text() const; // "H-170"
    bool operator==(const PlaneAngle& o) const { return plane == o.plane && degrees == o.degrees; }
};

// What data a curve could be computed from.
struct DirectivityCoverage {
    bool available = false; // computed at all: some of its directions have data
    bool partial = false; // available, but some directions have no data
    std::vector<PlaneAngle> missing; // the directions without data: H before V, ascending
};

struct DirectivityReport {
    bool mirroredH = false; // the plane was measured on one side only and is used mirrored
    bool mirroredV = false;
    std::array<DirectivityCoverage, DirectivityCurveCount> curves;
    // Short sentences for the user, in this order: mirrored planes, then every curve that is
    // partial or not available ("Sound power is partial: no data at H170, H180, V-170").
    std::vector<QString> notes;

    const DirectivityCoverage& coverage(DirectivityCurve c) const { return curves[static_cast<int>(c)]; }
};

// Which measured responses feed each curve, with which weights, for one set of measured angles.
//
// How directions are matched:
// - Angles are taken on the circle: -180 and 180 (and 0 and 360) are the same direction. A
//   measured angle at 180 (or -180) serves as both ends of its plane, so it bounds the
//   interpolation from either side. Two measurements of one direction count half each.
// - 0 and 180 are the same directions in both planes (straight ahead and straight behind): a
//   plane that lacks one of them takes the other plane's, for that direction itself and as an
//   end for interpolation within the plane's own span.
// - A plane whose angles other than 0 and 180 are all positive (or all negative) is mirrored:
//   the response at -a is the one at a.
// - A wanted direction is the measured one within 0.05 degrees; else it is interpolated linearly
//   in angle on |p|^2 between the nearest measured angles below and above it in its plane
//   (never across 180). Beyond the span of the plane's own (and mirrored) angles it has no
//   data: each curve is then the average over the directions it has, its weights renormalised,
//   and marked partial.
class DirectivityPlan {
public:
    // A feed: curve `curve` (an average, not InRoom or an index) takes weight * |z|^2 of input
    // `source` (horizontal inputs first, then vertical ones). Feeds are ordered by source;
    // `first` marks the first feed of each curve in that order.
    struct Feed {
        int source = 0;
        int curve = 0;
        double weight = 0.0;
        bool first = false;
    };

    DirectivityPlan() = default;
    // The measured angles of each plane in degrees, in any order: the order of the inputs
    // computeDirectivity will be given.
    DirectivityPlan(std::vector<double> horizontal, std::vector<double> vertical);

    const std::vector<double>& horizontal() const { return m_horizontal; }
    const std::vector<double>& vertical() const { return m_vertical; }
    const DirectivityReport& report() const { return m_report; }
    bool available(DirectivityCurve c) const { return m_report.coverage(c).available; }
    const std::vector<Feed>& feeds() const { return m_feeds; }

private:
    std::vector<double> m_horizontal;
    std::vector<double> m_vertical;
    DirectivityReport m_report;
    std::vector<Feed> m_feeds;
};

// The curves per grid point: levels in dB relative to the reference like the totals (a squared
// pressure below 1e-20 shows 200 dB below it), the two indices in dB. A curve that is not
// available is empty.
struct DirectivityLevels {
    std::array<std::vector<double>, DirectivityCurveCount> dB;

    const std::vector<double>& operator[](DirectivityCurve c) const { return dB[static_cast<int>(c)]; }
};

// Computes every available curve of the plan over n grid points. horizontal[k] points to the n
// complex values of the total at plan.horizontal()[k], vertical[k] likewise. splRef is the level
// of |p| = 1. The vectors of `out` are reused, so that a repeated call allocates nothing. Runs
// of grid points are computed side by side on the workers when given (the same values).
void computeDirectivity(const DirectivityPlan& plan, const std::complex<double>* const* horizontal,
                        const std::complex<double>* const* vertical, std::size_t n, double splRef,
                        DirectivityLevels& out, Workers* workers = nullptr);

// The curves of a result store's totals, kept between recalculations: the plan is made again
// only when the set of angles with valid totals changed.
class Directivity {
public:
    // Reads the valid totals "@H<label>" and "@V<label>" with at least n values for the labels
    // of h and v, and computes the curves.
    void update(const ResponseStore& results, const AngleSet& h, const AngleSet& v, std::size_t n, double splRef,
                Workers* workers = nullptr);

    const DirectivityPlan& plan() const { return m_plan; }
    const DirectivityReport& report() const { return m_plan.report(); }
    const DirectivityLevels& levels() const { return m_levels; }

    // Puts the curves of the last update into the result store under their keys, in display
    // form: the levels as kind Directivity (|p| the root of the mean squared pressure, like a
    // total), the indices as kind DirectivityIndex (their dB as a gain, without the
    // reference); the phase is 0. Each curve is named for a legend ("Sound power", "SP DI",
    // "Floor"), with " (partial)" when directions are missing; a curve that is not available
    // stays in the store, not valid. The curves are filled side by side on the workers when
    // given.
    void store(ResponseStore& results, double splRef, Workers* workers = nullptr) const;
    // Marks the curves in the store not valid: a recalculation that did not compute them leaves
    // none that no longer match the network.
    static void withdraw(ResponseStore& results);

private:
    DirectivityPlan m_plan;
    DirectivityLevels m_levels;
    std::vector<double> m_anglesH, m_anglesV;
    std::vector<const std::complex<double>*> m_valuesH, m_valuesV;
};

} // namespace qb
