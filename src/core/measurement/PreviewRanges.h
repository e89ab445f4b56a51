#pragma once

#include "ResponseStore.h"

namespace qb {

class ResponseStore;

// The largest display-block maximum (dB or ohm) over the curves of store whose kind has a bit
// of mask; fallback when no curve has. Sets the vertical ranges of the import previews.
double largestMaximum(const ResponseStore& store, CurveKinds mask, double fallback);

} // namespace qb
