#pragma once

class QPainter;

namespace qb {

struct PlotScales;
struct PlotState;

// The frequency response chart: grid, phase curves, magnitude curves, unit labels, the
// inactive notice, the legend and the offset note (everything of the chart mode but the map).
void paintFrChart(QPainter& p, const PlotState& s, const PlotScales& sc);

// Impedance plot: magnitude in ohm, phase as a broken line, legend inside the plot.
void paintImpedance(QPainter& p, const PlotState& s, const PlotScales& sc);

// Gain plot: network gains in dB with solid phase lines.
void paintGain(QPainter& p, const PlotState& s, const PlotScales& sc);

} // namespace qb
