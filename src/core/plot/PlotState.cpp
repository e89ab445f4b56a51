/*
 * Builds the starting state of a view: fonts and background from the running application or fixed
 * here, then the ranges and switches of its kind over the struct's defaults.
 */
#include "PlotState.h"

#include <QGuiApplication>
#include <QPalette>

namespace qb {

PlotState makePlotState(ViewKind viewKind, std::optional<Plane> plane)
{
    PlotState s;
    s.viewKind = viewKind;
    s.plane = plane;
    s.labelFont = QGuiApplication::font();
    s.legendFont = QFont(QStringLiteral("Arial"), 9, QFont::Bold, false);
    s.background = QGuiApplication::palette().color(QPalette::Window);
    switch (viewKind) {
    case ViewKind::Impedance:
        s.ampMin = 0.0;
        s.ampMax = 50.0;
        s.showPhase = true;
        break;
    case ViewKind::Gain:
        s.ampMin = -40.0;
        s.ampMax = 5.0;
        break;
    case ViewKind::Time:
        s.ampMin = -0.05;
        s.ampMax = 0.05;
        // The default time limits are equal, which computeScales turns into a zero time scale, so
        // this view has to set its own.
        s.timeMin = 0.0;
        s.timeMax = 15.0;
        s.margins.bottom = 30;
        break;
    case ViewKind::Directivity:
        s.ampMin = 40.0;
        s.ampMax = 100.0;
        s.showLabels = true; // the curves are told apart by their legend
        break;
    default:
        s.ampMin = 50.0;
        s.ampMax = 110.0;
        break;
    }
    return s;
}

} // namespace qb
