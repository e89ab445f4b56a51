/*
 * Supplies the default vertical range of each view kind; the two switches belong together, and
 * each maximum must stay above its minimum.
 */
#include "ViewSettings.h"

#include "PlotState.h"

namespace qb {

double defaultStoredAmpMax(ViewKind viewKind)
{
    switch (viewKind) {
    case ViewKind::Impedance: return 50.0;
    case ViewKind::Gain: return 10.0;
    case ViewKind::Time: return 0.1;
    case ViewKind::Directivity: return 100.0;
    // The frequency response view takes this branch.
    default: return 120.0;
    }
}

double defaultStoredAmpMin(ViewKind viewKind)
{
    switch (viewKind) {
    case ViewKind::Impedance: return 0.0;
    case ViewKind::Gain: return -40.0;
    case ViewKind::Time: return -0.1;
    case ViewKind::Directivity: return 40.0;
    default: return 60.0;
    }
}

} // namespace qb
