/*
 * Turns a view's ranges, margins and widget size into the linear and logarithmic transforms that
 * drawing code uses. computeScales first fixes the plot rectangle and the frequency axis, because
 * the grid columns go through xOfFreq and the tick steps need finished scales.
 */
#include "PlotScales.h"

#include "PlotAxes.h"
#include "PlotState.h"
#include "FrequencyGrid.h"

#include <algorithm>
#include <cmath>

namespace qb {

double PlotScales::xOfFreq(double f) const
{
    // The freqAxis test also keeps the divisor below from being zero. For 20 to 20000 Hz over 600
    // px, 200 Hz is one decade of three and lands at left + 200.
    if (!freqAxis || !(f > 0.0))
        return left;
    return left + plotWidth * (std::log10(f) - logMin) / (logMax - logMin);
}

PlotScales computeScales(const PlotState& s, int width, int height, const FrequencyGrid* grid)
{
    PlotScales sc;
    sc.width = width;
    sc.height = height;
    sc.left = s.margins.left;
    sc.top = s.margins.top;
    sc.plotWidth = width - s.margins.left - s.margins.right;
    sc.plotHeight = height - s.margins.top - s.margins.bottom;

    const bool timeView = s.viewKind == ViewKind::Time;
    sc.freqAxis = s.freqMin > 0.0 && s.freqMax > 0.0 && s.freqMin != s.freqMax;
    if (sc.freqAxis) {
        sc.logMin = std::log10(s.freqMin);
        sc.logMax = std::log10(s.freqMax);
    }
    if (grid) {
        sc.freqFirst = lowerBoundIndex(*grid, s.freqMin);
        sc.freqLast = sc.freqAxis ? lowerBoundIndex(*grid, s.freqMax) : sc.freqFirst;
        if (!timeView) {
            sc.columns.resize(grid->size());
            for (std::size_t i = 0; i < grid->size(); ++i)
                sc.columns[i] = pixel(sc.xOfFreq((*grid)[i]));
        }
    }

    // The scale is negative because pixel rows grow downwards: 50 to 110 over 300 px gives -5 px
    // per unit and an offset of top + 550, which puts 110 at top.
    if (s.ampMin != s.ampMax)
        sc.yScale = sc.plotHeight / (s.ampMin - s.ampMax);
    sc.yOffset = sc.top - sc.yScale * s.ampMax;
    sc.phaseScale = -sc.plotHeight / 360.0;
    sc.phaseOffset = sc.top + sc.plotHeight / 2.0;
    if (s.timeMax != s.timeMin)
        sc.timeScale = sc.plotWidth / (s.timeMax - s.timeMin);
    sc.timeOffset = sc.left - sc.timeScale * s.timeMin;

    sc.yStep = pickStep(timeView ? timeLevelSteps() : levelSteps(), sc.yScale, MinLevelSpacing);
    sc.phaseStep = pickStep(levelSteps(), sc.phaseScale, MinLevelSpacing);
    sc.timeStep = pickStep(timeSteps(), sc.timeScale, MinTimeSpacing);
    return sc;
}

} // namespace qb
