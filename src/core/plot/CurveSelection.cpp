/*
 * Decides which curves a view shows by matching a curve's kind, plane and angle against the
 * state's switches. acceptCurveOfKind picks the rule by viewKind, and a kind that a rule doesn't
 * name is refused.
 */
#include "CurveSelection.h"

#include "PlotState.h"

namespace qb {

bool acceptFrCurve(const PlotState& s, const ResponseCurve& c)
{
    // A selectedPolar of 0 lets curves of all angles through, even with the filter on.
    if (s.options.polarFilter && s.selectedPolar != 0 && s.selectedPolar != c.angleIndex)
        return false;
    const bool h = s.plane == Plane::H;
    const bool v = s.plane == Plane::V;
    // A plane that is neither H nor V leaves both flags false, so no curve is taken.
    switch (c.kind) {
    case CurveKind::MeasH: return h;
    case CurveKind::MeasV: return v;
    case CurveKind::NetH: return h && s.showDrivers;
    case CurveKind::NetV: return v && s.showDrivers;
    case CurveKind::TotalH: return h && s.showTotal;
    case CurveKind::TotalV: return v && s.showTotal;
    default: return false;
    }
}

bool acceptImpCurve(const PlotState& s, const ResponseCurve& c)
{
    return (c.kind == CurveKind::MeasImpedance && s.showDrivers)
        || (c.kind == CurveKind::TotalImpedance && s.showTotal);
}

bool acceptGainCurve(const PlotState&, const ResponseCurve& c) { return c.kind == CurveKind::NetGain; }

bool acceptTimeCurve(const PlotState& s, const ResponseCurve& c)
{
    // The first test of s.plane keeps a state with an unset plane from taking any time series.
    return c.kind == CurveKind::TimeSeries && s.plane && c.plane == s.plane;
}

bool acceptCurveOfKind(const PlotState& s, const ResponseCurve& c)
{
    switch (s.viewKind) {
    case ViewKind::Response: return acceptFrCurve(s, c);
    case ViewKind::Impedance: return acceptImpCurve(s, c);
    case ViewKind::Gain: return acceptGainCurve(s, c);
    case ViewKind::Time: return acceptTimeCurve(s, c);
    default: return false;
    }
}

} // namespace qb
