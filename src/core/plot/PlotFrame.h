#pragma once

#include <QColor>
#include <QString>
#include <vector>

class QPainter;

namespace qb {

struct PlotScales;
struct PlotState;

// What every frequency-domain plot draws around its curves.

// Frequency grid lines or ticks from the fixed table, tick labels, the vertical grid with its
// labels and, when phase is shown, the phase ticks (grid true); or only frequency ticks and
// labels (grid false, under the polar map). Ends with the plot frame; the painter is left
// with the frame's pen (black, 2 px, solid) and labelFont.
void drawAxes(QPainter& p, const PlotState& s, const PlotScales& sc, bool grid);

// One legend entry: the text and the colour of its box.
struct LegendEntry {
    QString text;
    QColor colour;
};
// The names and colours of the view's curves, in order.
std::vector<LegendEntry> curveLegend(const PlotState& s);
// Paints entries laid out by layoutLegend() in legendFont; text white on boxes darker than
// threshold. The painter's font is labelFont afterwards.
void drawLegend(QPainter& p, const PlotState& s, const PlotScales& sc, const std::vector<LegendEntry>& entries,
                int threshold);

// "[ NETWORK INACTIVE ]" on a white box in the middle of the widget, with the reason on a
// line below when there is one, when the last solve failed and the view shows the notice.
void drawInactive(QPainter& p, const PlotState& s, const PlotScales& sc);

// Fills the widget's area outside the plot rectangle with the background colour and the plot
// rectangle with white.
void fillBackground(QPainter& p, const PlotState& s, const PlotScales& sc);

// Unit labels: text with its baseline start at (x, y) in black labelFont.
// Draws a unit label at (x, y), moved left as far as needed to end before the column right.
void drawUnit(QPainter& p, const PlotState& s, int x, int y, int right, const char* text);

} // namespace qb
