#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <vector>

namespace qb {

// Place of one legend entry: the coloured box behind the text and the text's baseline start.
struct LegendSlot {
    QRect box;
    QPoint baseline;
};

// Lays out legend entries of the given text widths (px) in rows along the top of the plot
// rectangle [plotLeft, plotRight] starting at (plotLeft + 10, plotTop + 5). An entry advances
// by its width + 12; a row ends as soon as the next entry would start right of plotRight - 50,
// and the next row lies lineHeight + 3 lower.
std::vector<LegendSlot> layoutLegend(const std::vector<int>& widths, int lineHeight, int plotLeft, int plotRight,
                                     int plotTop);

// White text on fills darker than threshold (HSL lightness 0 ... 255), black otherwise.
QColor legendTextColour(const QColor& fill, int threshold);

// Text thresholds: curve legends, and the polar legend of the frequency response chart.
constexpr int CurveLegendThreshold = 120;
constexpr int PolarLegendThreshold = 150;

} // namespace qb
