#pragma once

#include "DriverPlacement.h"
#include "Plane.h"

#include <QString>
#include <complex>
#include <cstddef>
#include <vector>

namespace qb {

// Metres per second, for the time of flight between drivers and listener.
constexpr double SpeedOfSound = 343.0;

// What its placement does to one driver at one listening angle: its response is taken at
// `angle` (where the driver sees the listener from) and multiplied by
// gain * exp(-j 2 pi f delay).
struct PlacementFactor {
    double gain = 1.0;
    double delay = 0.0; // seconds
    double angle = 0.0; // degrees
};

// Why a value cannot be used, as a phrase ("at most ..."); empty when it can. Offsets in
// millimetres, the delay in microseconds, the distance in metres (0 for the far field).
QString offsetProblem(double mm);
QString delayProblem(double us);
QString listeningDistanceProblem(double metres);
// The first of x, y, z and delay that cannot be used, named ("z: at most ..."); empty when none.
QString placementRangeProblem(const DriverPlacement& p);
// A typed number: C-locale digits with an optional sign, point and exponent, finite.
bool placementNumber(const QString& text, double& out);

// For a listener at `angle` degrees in the plane (horizontal: towards +x, vertical: towards +y) and
// `distance` metres from the reference point, 0 meaning far away. In the far field the driver
// keeps the listener's angle and its delay is its own minus the path it saves; at a finite
// distance the gain is distance / (distance to the driver), the delay the extra path plus the
// driver's own, and the angle the one under which the driver sees the listener in that plane
// (the offset across the plane changes only the distance).
PlacementFactor placementFactor(const DriverPlacement& p, Plane plane, double angle, double distance);

// One driver's responses in one plane: the measured angles, ascending, and a curve of n points
// for each.
struct AngleCurves {
    std::vector<double> angles;
    std::vector<const std::complex<double>*> curves;
};

// The response at `angle` from the measured ones: between the two measured angles that enclose
// it, linear in angle on the level in dB and on the phase taken the short way round; outside
// them the nearest measured angle. An angle outside the measured ones that lies inside them a
// turn (360 degrees) away is taken there. Nothing is written when there is no curve.
void interpolateResponse(const AngleCurves& measured, double angle, std::complex<double>* out, std::size_t n);

// addDriverResponse with a placement factor at frequencies freq (Hz):
//     net[i] = gain[i] * (sign * measured[i]) * f.gain * exp(-j 2 pi freq[i] f.delay),
//     total[i] += net[i];
// net all zero when gain is null.
void addPlacedResponse(const std::complex<double>* gain, const std::complex<double>* measured, double sign,
                       const double* freq, const PlacementFactor& f, std::complex<double>* net,
                       std::complex<double>* total, std::size_t n);
// The same with the factors f.gain * exp(-j 2 pi freq[i] f.delay) given (PlacementFactors).
void addPlacedResponse(const std::complex<double>* gain, const std::complex<double>* measured, double sign,
                       const std::complex<double>* factors, std::complex<double>* net, std::complex<double>* total,
                       std::size_t n);

// The slot of a driver's factors at an angle of a plane: each has its own.
inline std::size_t placementSlot(std::size_t angle, Plane plane, std::size_t driver, std::size_t drivers)
{
    return (angle * 2 + (plane == Plane::V ? 1 : 0)) * drivers + driver;
}

// The placement factors of addPlacedResponse, kept between recalculations in numbered slots (one
// per driver, plane and angle): a slider step changes the gains, not where the drivers are, and
// the sines and cosines are most of a placed sum. A slot is computed again when its factor's gain
// or delay or the grid changed; the values are the ones addPlacedResponse computes itself.
class PlacementFactors {
public:
    const std::complex<double>* factors(std::size_t slot, const PlacementFactor& f, const double* freq, std::size_t n);
    // Makes the slots below `count`, so that threads may then compute different slots at once.
    void reserve(std::size_t count)
    {
        if (m_slots.size() < count)
            m_slots.resize(count);
    }

private:
    struct Slot {
        double gain = 0.0, delay = 0.0;
        const double* freq = nullptr;
        double first = 0.0, last = 0.0;
        std::vector<std::complex<double>> values;
    };
    std::vector<Slot> m_slots;
};

} // namespace qb
