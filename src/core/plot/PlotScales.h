#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace qb {

class FrequencyGrid;
struct PlotState;

// Integer part of v + 0.5 (truncation toward zero), held within +-1e9 so that no pixel
// coordinate overflows an int however far a value lies outside the plot. Inline: every point
// of every curve passes through it.
inline int pixel(double v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(v + 0.5, -1e9, 1e9));
}

// The transforms of one view, derived from its ranges and its widget size.
//   frequency: x(f) = left + plotWidth * (log10 f - log10 freqMin) / (log10 freqMax - log10 freqMin)
//   vertical:  y(v) = yOffset + yScale * v, ampMax on the top edge, ampMin on the bottom edge
//   phase:     y(p) = phaseOffset + phaseScale * p, +180 deg on top, -180 deg at the bottom
//   time:      x(t) = timeOffset + timeScale * t, timeMin on the left edge
// Degenerate ranges (a frequency limit at or below 0, equal limits) give a zero scale on that
// axis instead of a division by zero; a frequency axis that cannot be drawn has no table
// ticks and an empty curve range.
struct PlotScales {
    int width = 0; // widget size
    int height = 0;
    int left = 0; // plot rectangle
    int top = 0;
    int plotWidth = 0;
    int plotHeight = 0;

    bool freqAxis = false; // the logarithmic frequency transform is usable
    double logMin = 0.0; // log10 freqMin, log10 freqMax
    double logMax = 0.0;
    int freqFirst = 0; // first grid index not below freqMin
    int freqLast = 0; // first grid index not below freqMax (the grid length when none)
    std::vector<int> columns; // x pixel of every grid frequency; empty for the time view

    double yScale = 0.0;
    double yOffset = 0.0;
    double phaseScale = 0.0;
    double phaseOffset = 0.0;
    double timeScale = 0.0;
    double timeOffset = 0.0;

    double yStep = 1.0; // vertical tick step
    double phaseStep = 1.0; // degrees
    double timeStep = 1.0; // ms

    int right() const { return left + plotWidth; }
    int bottom() const { return top + plotHeight; }
    double xOfFreq(double f) const;
    double yOf(double v) const { return yOffset + yScale * v; }
    double yOfPhase(double degrees) const { return phaseOffset + phaseScale * degrees; }
    double xOfTime(double ms) const { return timeOffset + timeScale * ms; }
};

// The scales of a view of the given widget size. grid may be null for the time view.
PlotScales computeScales(const PlotState& state, int width, int height, const FrequencyGrid* grid);

} // namespace qb
