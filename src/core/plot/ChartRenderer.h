#pragma once

#include "PaintBand.h"

class QPainter;

namespace qb {

struct PlotScales;
struct PlotState;

// The frequency response chart: grid, phase curves, magnitude curves, unit labels, the
// inactive notice, the legend and the offset note (everything of the chart mode but the map).
// Each renderer paints the whole image, or only the band given (see PaintBand).
void paintFrChart(QPainter& p, const PlotState& s, const PlotScales& sc, const PaintBand& band = PaintBand());

// Impedance plot: magnitude in ohm, phase as a broken line, legend inside the plot.
void paintImpedance(QPainter& p, const PlotState& s, const PlotScales& sc, const PaintBand& band = PaintBand());

// Gain plot: network gains in dB with solid phase lines.
void paintGain(QPainter& p, const PlotState& s, const PlotScales& sc, const PaintBand& band = PaintBand());

} // namespace qb
