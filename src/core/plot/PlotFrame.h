#pragma once

#include "PaintBand.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPen>
#include <QString>
#include <mutex>
#include <vector>

class QPainter;

namespace qb {

struct PlotScales;
struct PlotState;

// What every frequency-domain plot draws around its curves.

// Frequency grid lines or ticks from the fixed table, tick labels, the vertical grid with its
// labels and, when phase is shown, the phase ticks (grid true); or only frequency ticks and
// labels (grid false, under the polar map). Ends with the plot frame; the painter is left
// with the frame's pen (black, 2 px, solid) and labelFont. Without labels, only the lines.
void drawAxes(QPainter& p, const PlotState& s, const PlotScales& sc, bool grid, bool labels = true);

// The pens of the grid and of the frame, shared by every painter on every thread.
const QPen& gridPen();
const QPen& framePen();

// Whether p sets an image's pixels (not vectors) with no transform and no clip but the band's:
// then an image kept from an earlier paint (see keptImageFormat) can be copied into it.
bool takesKeptImage(QPainter& p, const PaintBand& band);
// The format that an image kept for p's target has, so that text drawn into it blends exactly
// as on the target.
QImage::Format keptImageFormat(const QPainter& p);
// Copies the part `area` (in p's coordinates) of a kept image that covers p's target.
void drawKeptPart(QPainter& p, const QImage& kept, const QRect& area);

// What fillBackground and drawAxes draw, kept as an image: a repaint with the same size,
// ranges, fonts and colours copies it instead of drawing the grid and its labels again.
class BackdropCache {
public:
    // Paints fillBackground and drawAxes into p, leaving p as drawAxes leaves it. Copies the
    // kept image (the band's part of it) when p paints pixels (not vectors) with no transform
    // or clip but the band's and the background is opaque, after redrawing it when anything it
    // shows has changed. The bands of one image may paint at once.
    void paint(QPainter& p, const PlotState& s, const PlotScales& sc, bool grid, const PaintBand& band = PaintBand());

private:
    // Everything the two functions read.
    struct Key {
        int width = 0, height = 0;
        qreal pixelRatio = 0.0;
        int format = 0;
        int hints = 0;
        QRgb background = 0;
        QFont font;
        double freqMin = 0.0, freqMax = 0.0, ampMin = 0.0, ampMax = 0.0;
        bool phaseTicks = false, grid = false, freqAxis = false;
        int left = 0, top = 0, plotWidth = 0, plotHeight = 0;
        double logMin = 0.0, logMax = 0.0, yScale = 0.0, yOffset = 0.0, yStep = 0.0;
        double phaseScale = 0.0, phaseOffset = 0.0, phaseStep = 0.0;
        bool operator==(const Key& o) const;
    };
    std::mutex m_mutex; // over the key and the image while they are checked and redrawn
    Key m_key;
    QImage m_image;
};

// fillBackground and drawAxes, through s.backdrop when the state has one.
void drawBackdrop(QPainter& p, const PlotState& s, const PlotScales& sc, bool grid,
                  const PaintBand& band = PaintBand());

// One legend entry: the text and the colour of its box.
struct LegendEntry {
    QString text;
    QColor colour;
};

// The widths of texts as laid out in one font, kept between repaints: shaping a text costs far
// more than drawing it, and every band of a chart lays its whole legend out. The bands of one
// image may ask at once.
class TextWidths {
public:
    // p.fontMetrics().horizontalAdvance of each entry's text, in p's font on p's device.
    std::vector<int> of(const QPainter& p, const std::vector<LegendEntry>& entries);

private:
    std::mutex m_mutex;
    QString m_font; // the widths are of this font at this resolution
    QHash<QString, int> m_widths;
};
// The names and colours of the view's curves, in order.
std::vector<LegendEntry> curveLegend(const PlotState& s);
// Paints entries laid out by layoutLegend() in legendFont; text white on boxes darker than
// threshold; within a band only those that reach it. The painter's font is labelFont afterwards.
void drawLegend(QPainter& p, const PlotState& s, const PlotScales& sc, const std::vector<LegendEntry>& entries,
                int threshold, const PaintBand& band = PaintBand());

// "[ NETWORK INACTIVE ]" on a white box in the middle of the widget, with the reason on a
// line below when there is one, when the last solve failed and the view shows the notice.
void drawInactive(QPainter& p, const PlotState& s, const PlotScales& sc);

// Fills the widget's area outside the plot rectangle with the background colour and the plot
// rectangle with white.
void fillBackground(QPainter& p, const PlotState& s, const PlotScales& sc);

// Unit labels: text with its baseline start at (x, y) in black labelFont.
// Draws a unit label at (x, y), moved left as far as needed to end before the column right.
void drawUnit(QPainter& p, const PlotState& s, int x, int y, int right, const char* text,
              const PaintBand& band = PaintBand());

} // namespace qb
