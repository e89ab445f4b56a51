#include "CurveSelection.h"

#include "PlotState.h"

namespace qb {

bool acceptFrCurve(const PlotState& s, const ResponseCurve& c)
{
    if (s.options.polarFilter && s.selectedPolar != 0 && s.selectedPolar != c.angleIndex)
        return false;
    const bool h = s.plane == PlaneH;
    const bool v = s.plane == PlaneV;
    switch (c.kind) {
    case KindMeasH:
        return h;
    case KindMeasV:
        return v;
    case KindNetH:
        return h && s.showDrivers;
    case KindNetV:
        return v && s.showDrivers;
    case KindTotalH:
        return h && s.showTotal;
    case KindTotalV:
        return v && s.showTotal;
    default:
        return false;
    }
}

bool acceptImpCurve(const PlotState& s, const ResponseCurve& c)
{
    return (c.kind == KindMeasImpedance && s.showDrivers) || (c.kind == KindTotalImpedance && s.showTotal);
}

bool acceptGainCurve(const PlotState&, const ResponseCurve& c) { return c.kind == KindNetGain; }

bool acceptTimeCurve(const PlotState& s, const ResponseCurve& c)
{
    return c.kind == KindTimeSeries && c.plane == s.plane;
}

bool acceptCurveOfKind(const PlotState& s, const ResponseCurve& c)
{
    switch (s.viewKind) {
    case ViewKindFR:
        return acceptFrCurve(s, c);
    case ViewKindImpedance:
        return acceptImpCurve(s, c);
    case ViewKindGain:
        return acceptGainCurve(s, c);
    case ViewKindTime:
        return acceptTimeCurve(s, c);
    default:
        return false;
    }
}

} // namespace qb
