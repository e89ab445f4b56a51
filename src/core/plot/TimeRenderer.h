#pragma once

#include "PaintBand.h"

#include <QString>

class QPainter;

namespace qb {

struct PlotScales;
struct PlotState;

// The time view: amplitude and time grid, impulse responses coloured by angle position, the
// gate lines (not while a marker is dragged) and the gate length.
void paintTime(QPainter& p, const PlotState& s, const PlotScales& sc, const PaintBand& band = PaintBand());

// The note under the time plot: "Gate length = %.3f ms".
QString gateLengthText(double gateStart, double gateEnd);

} // namespace qb
