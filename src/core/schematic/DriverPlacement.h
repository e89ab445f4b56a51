#pragma once

namespace qb {

// Where a driver's acoustic centre sits and how late its sound leaves. Millimetres, relative to
// the reference point of the on-axis listening direction: x to the right as a listener on axis
// sees it, y up, z towards the listener. The delay is in microseconds, positive = later.
struct DriverPlacement {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double delay = 0.0;

    // All zero: the driver's response enters the sum exactly as measured.
    bool isZero() const { return x == 0.0 && y == 0.0 && z == 0.0 && delay == 0.0; }
    bool operator==(const DriverPlacement& o) const { return x == o.x && y == o.y && z == o.z && delay == o.delay; }
    bool operator!=(const DriverPlacement& o) const { return !(*this == o); }
};

// The accepted ranges: |offset| and |delay| at most these, a listening distance of 0 (far field)
// or between the two distances (metres).
namespace placement {
constexpr double MaxOffsetMm = 10000.0;
constexpr double MaxDelayUs = 100000.0;
constexpr double MinDistanceM = 0.1;
constexpr double MaxDistanceM = 100.0;
} // namespace placement

} // namespace qb
