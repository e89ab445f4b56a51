/*
 * Works out how a driver's position and delay change what the listener hears, and adds the result
 * to a sum. A placement becomes a gain, a delay and a viewing angle; the angle selects or
 * interpolates the measured response, while gain and delay become a complex factor at each
 * frequency. These factors can be computed on the spot or kept in slots, with the same arithmetic
 * both ways. The sums accumulate, so the caller clears the total before the first driver.
 */
#include "Placement.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qb {

using Complex = std::complex<double>;

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Radian = Pi / 180.0;

} // namespace

QString offsetProblem(double mm)
{
    // Written as a negated <= so that a NaN is refused too.
    if (!(std::abs(mm) <= placement::MaxOffsetMm))
        return QStringLiteral("at most 10000 mm (10 m) either way");
    return QString();
}

QString delayProblem(double us)
{
    if (!(std::abs(us) <= placement::MaxDelayUs))
        return QStringLiteral("at most 100000 us (100 ms) either way");
    return QString();
}

QString listeningDistanceProblem(double metres)
{
    // Exactly 0 passes as the far field, while 0.05 is refused; a NaN fails every comparison and
    // is refused as well.
    if (metres == 0.0 || (metres >= placement::MinDistanceM && metres <= placement::MaxDistanceM))
        return QString();
    return QStringLiteral("0 for far away, or from 0.1 m to 100 m");
}

QString placementRangeProblem(const DriverPlacement& p)
{
    const std::pair<const char*, double> offsets[] = {{"x", p.x}, {"y", p.y}, {"z", p.z}};
    for (const auto& [name, v] : offsets) {
        const QString why = offsetProblem(v);
        if (!why.isEmpty())
            return QStringLiteral("%1: %2").arg(QLatin1String(name), why);
    }
    const QString why = delayProblem(p.delay);
    return why.isEmpty() ? QString() : QStringLiteral("delay: ") + why;
}

bool placementNumber(const QString& text, double& out)
{
    const QString t = text.trimmed();
    // Only digits, signs, a point and an exponent: no "inf", "nan" or hex.
    for (const QChar c : t) {
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('+') && c != QLatin1Char('-')
            && c != QLatin1Char('.') && c != QLatin1Char('e') && c != QLatin1Char('E'))
            return false;
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    // Written only on success: after a false return the caller's value is as it was.
    out = v;
    return true;
}

PlacementFactor placementFactor(const DriverPlacement& p, Plane plane, double angle, double distance)
{
    const double a = angle * Radian;
    const double s = std::sin(a);
    const double c = std::cos(a);
    // In the plane: the coordinate along the listener's sideways move, and the one across it.
    const double along = (plane == Plane::V ? p.y : p.x) * 1e-3;
    // Millimetres to metres here, and microseconds to seconds for the delay below.
    const double across = (plane == Plane::V ? p.x : p.y) * 1e-3;
    const double z = p.z * 1e-3;
    const double own = p.delay * 1e-6;

    PlacementFactor f;
    if (distance <= 0.0) {
        f.angle = angle;
        // A driver nearer the listener is heard earlier, hence the minus: z = 343 mm at angle 0
        // gives -1 ms.
        f.delay = own - (along * s + z * c) / SpeedOfSound;
        return f;
    }
    // The vector from the driver to the listener, who stands at (distance * sin, distance * cos)
    // in the plane.
    const double dAlong = distance * s - along;
    const double dZ = distance * c - z;
    const double r = std::sqrt(dAlong * dAlong + dZ * dZ + across * across);
    // r - D as (r^2 - D^2) / (r + D): no cancellation when the listener is far away.
    const double extra =
        (along * along + z * z + across * across - 2.0 * distance * (along * s + z * c)) / (r + distance);
    // For a listener at 2 m and angle 0 and a driver with z = 1000 mm, r is 1, the gain 2 and the
    // extra path (1 - 4) / (1 + 2) = -1 m.
    f.gain = distance / r;
    f.delay = extra / SpeedOfSound + own;
    // atan2 keeps the signs of both parts, so a listener behind the driver gets an angle beyond 90
    // degrees either way.
    f.angle = std::atan2(dAlong, dZ) / Radian;
    return f;
}

void interpolateResponse(const AngleCurves& measured, double angle, Complex* out, std::size_t n)
{
    const std::vector<double>& at = measured.angles;
    if (at.empty())
        return;
    const double lo = at.front();
    const double hi = at.back();
    // With angles measured from 0 to 350, -10 is read at 350. But -5 would become 355, still
    // outside, so it stays and takes the curve at 0.
    if (angle < lo && angle + 360.0 <= hi)
        angle += 360.0;
    else if (angle > hi && angle - 360.0 >= lo)
        angle -= 360.0;

    const auto upper = std::upper_bound(at.begin(), at.end(), angle);
    // The test for begin comes first, so that upper - 1 is read only where it exists.
    if (upper == at.begin() || upper == at.end() || *(upper - 1) == angle) {
        // Outside the measured angles, or on one of them.
        const std::size_t k = upper == at.begin() ? 0 : std::size_t(upper - at.begin()) - 1;
        std::copy(measured.curves[k], measured.curves[k] + n, out);
        return;
    }
    const std::size_t k = std::size_t(upper - at.begin()) - 1;
    // Strictly between 0 and 1, since an exact hit has returned above. The zero case below relies
    // on this: log(0) is minus infinity, and a weight of 0 would turn it into NaN.
    const double w = (angle - at[k]) / (at[k + 1] - at[k]);
    const Complex* a = measured.curves[k];
    const Complex* b = measured.curves[k + 1];
    for (std::size_t i = 0; i < n; ++i) {
        // Linear in dB is linear in the logarithm of the magnitude; a zero stays a zero.
        const double level = (1.0 - w) * std::log(std::abs(a[i])) + w * std::log(std::abs(b[i]));
        const double phaseA = std::arg(a[i]);
        // Brings the difference into -pi to pi: from 170 to -170 degrees it is +20, not -340, so
        // halfway is 180.
        const double turn = std::remainder(std::arg(b[i]) - phaseA, 2.0 * Pi);
        const double magnitude = std::exp(level);
        const double phase = phaseA + w * turn;
        out[i] = Complex(magnitude * std::cos(phase), magnitude * std::sin(phase));
    }
}

void addPlacedResponse(const Complex* gain, const Complex* measured, double sign, const double* freq,
                       const PlacementFactor& f, Complex* net, Complex* total, std::size_t n)
{
    // Without a gain the driver adds nothing and the total is left alone.
    if (!gain) {
        std::fill(net, net + n, Complex());
        return;
    }
    // A positive delay turns the phase back: 1 ms at 250 Hz is -90 degrees.
    const double omega = -2.0 * Pi * f.delay;
    for (std::size_t i = 0; i < n; ++i) {
        const double phase = omega * freq[i];
        const Complex factor(f.gain * std::cos(phase), f.gain * std::sin(phase));
        net[i] = gain[i] * (sign * measured[i]) * factor;
        total[i] += net[i];
    }
}

void addPlacedResponse(const Complex* gain, const Complex* measured, double sign, const Complex* factors, Complex* net,
                       Complex* total, std::size_t n)
{
    if (!gain) {
        std::fill(net, net + n, Complex());
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        // Keep this product in step with the overload above, so that kept factors give the same
        // values.
        net[i] = gain[i] * (sign * measured[i]) * factors[i];
        total[i] += net[i];
    }
}

const Complex* PlacementFactors::factors(std::size_t slot, const PlacementFactor& f, const double* freq, std::size_t n)
{
    // Growing moves the slots, so threads may share this object only after reserve() has made all
    // they use.
    if (slot >= m_slots.size())
        m_slots.resize(slot + 1);
    Slot& s = m_slots[slot];
    // The comparisons are exact, and the angle is left out because the factors do not depend on
    // it. The grid's end values are compared as well as its address, since another grid may lie at
    // the same place.
    const bool current = s.values.size() == n && s.gain == f.gain && s.delay == f.delay && s.freq == freq
        && (n == 0 || (s.first == freq[0] && s.last == freq[n - 1]));
    if (!current) {
        s.values.resize(n);
        const double omega = -2.0 * Pi * f.delay;
        for (std::size_t i = 0; i < n; ++i) {
            const double phase = omega * freq[i];
            s.values[i] = Complex(f.gain * std::cos(phase), f.gain * std::sin(phase));
        }
        s.gain = f.gain;
        s.delay = f.delay;
        s.freq = freq;
        s.first = n ? freq[0] : 0.0;
        s.last = n ? freq[n - 1] : 0.0;
    }
    // Points into the slot, so it holds only until the slot is next computed.
    return s.values.data();
}

} // namespace qb
