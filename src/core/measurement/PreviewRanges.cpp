/*
 * Scans the stored display maxima without converting anything, so curves must have been through
 * updateDisplay or convertToDisplay first.
 */
#include "PreviewRanges.h"

#include "ResponseStore.h"

#include <algorithm>

namespace qb {

double largestMaximum(const ResponseStore& store, CurveKinds mask, double fallback)
{
    bool any = false;
    double m = 0.0;
    for (const auto& kv : store.curves()) {
        if (!(mask.contains(kv.second.kind)))
            continue;
        // The first match replaces the initial 0, which would otherwise beat maxima that are all
        // negative.
        m = any ? std::max(m, kv.second.display.maximum) : kv.second.display.maximum;
        any = true;
    }
    return any ? m : fallback;
}

} // namespace qb
