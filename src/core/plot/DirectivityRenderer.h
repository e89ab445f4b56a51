#pragma once

#include "PaintBand.h"

class QPainter;

namespace qb {

struct PlotScales;
struct PlotState;

// The directivity chart: the levels (on axis, listening window, early reflections, sound power,
// in-room estimate, the bounces) on the left axis in dB, with s.dir.normalise each relative to
// the on-axis response; the directivity indices on a right axis of the same dB per pixel whose
// 0 is the bottom edge, drawn in reverse order of s.curves (the first on top). Then the unit labels, the inactive notice, the legend (showLabels) and
// the notes of s.dir at the bottom of the plot.
void paintDirectivity(QPainter& p, const PlotState& s, const PlotScales& sc, const PaintBand& band = PaintBand());

} // namespace qb
