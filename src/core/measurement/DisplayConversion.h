#pragma once

#include "ResponseStore.h"

#include <cstddef>

namespace qb {

// The display conversion of n complex values (not time series) into n points, with vector
// kernels of the given lane width (2, 4 or 8; a width the processor lacks falls back to the
// widest it has). Levels: 10 log10(|z|^2) + offsetDb in dB, floorDb for negligible values and
// squared magnitudes below 1e-20. Magnitudes (impedances): |z| in ohm, 0 for negligible values.
// Phases: atan2 in degrees, 0 for negligible values. Points whose squared magnitude overflows
// or is not a number take the exact path through hypot. Returns the largest first value,
// at least -1000000, NaN values ignored.
enum class DisplayScale { Level, Magnitude };
struct DisplayConversion {
    DisplayScale scale = DisplayScale::Level;
    double offsetDb = 0.0; // Level only
    double floorDb = 0.0; // Level only
};
// The conversion of a curve kind (not a time series): magnitudes for impedances, levels relative
// to splRef for responses and plain dB for gains, with the floor 200 dB below splRef.
DisplayConversion displayConversion(CurveKind kind, double splRef);
double convertPoints(const DisplayConversion& conv, const Complex* values, DisplayPoint* points, std::size_t n,
                     int lanes);

// The lane width convertToDisplay uses: four where the processor runs them, else two.
int displayLanes();

} // namespace qb
