/*
 * Paints the time view from back to front: background, grid with labels, frame, curves, gate lines
 * and the texts below the plot. Each series is first reduced to pixel segments, which are then
 * drawn clipped to the plot rectangle. The clip is widened to the band again before the texts,
 * which lie outside that rectangle.
 */
#include "TimeRenderer.h"

#include "CurveLines.h"
#include "PlotAxes.h"
#include "PlotFrame.h"
#include "PlotScales.h"
#include "PlotState.h"
#include "TextFormat.h"
#include "Palette.h"
#include "ResponseStore.h"

#include <QPainter>

namespace qb {

namespace {

// Joins the samples of one time series; samples left of the plot only move the pen's column,
// and the curve ends after the first sample right of it.
std::vector<QLine> timeSegments(const PlotScales& sc, const std::vector<DisplayPoint>& pts)
{
    std::vector<QLine> lines;
    if (pts.size() < 2)
        return lines;
    const int L = sc.left;
    const int R = sc.right();
    int prevX = pixel(sc.xOfTime(pts[0].second));
    int prevY = pixel(sc.yOf(pts[0].first));
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const int x = pixel(sc.xOfTime(pts[i].second));
        if (x > L) {
            const int y = pixel(sc.yOf(pts[i].first));
            // A sample on the pen's own pixel adds nothing, but one in the same column at another
            // height still does, so narrow peaks survive.
            if (x != prevX || y != prevY) {
                lines.emplace_back(prevX, prevY, x, y);
                prevY = y;
            }
        }
        prevX = x;
        // Tested after the segment is added, so that the curve reaches the right edge; the clip
        // cuts off the rest.
        if (x > R)
            break;
    }
    return lines;
}

} // namespace

QString gateLengthText(double gateStart, double gateEnd)
{
    // A gate from 2.5 to 10 reads "Gate length = 7.500 ms".
    return printfText("Gate length = %.3f ms", gateEnd - gateStart);
}

void paintTime(QPainter& p, const PlotState& s, const PlotScales& sc, const PaintBand& band)
{
    const int L = sc.left;
    const int R = sc.right();
    const int top = sc.top;
    const int bottom = sc.bottom();

    fillBackground(p, s, sc);
    p.setFont(s.labelFont);
    const QPen dotted(QBrush(Qt::black), 1, Qt::DotLine);
    p.setPen(dotted);
    for (double v : gridLevels(s.ampMin, s.ampMax, sc.yStep)) {
        const int y = pixel(sc.yOf(v));
        p.drawLine(L - 3, y, R, y);
        // Levels this close to the widget's top keep their grid line but get no label.
        if (y > 25) {
            const QString text = timeLevelLabel(v);
            p.drawText(L - 7 - p.fontMetrics().horizontalAdvance(text), y + 4, text);
        }
    }
    for (double t : gridLevels(s.timeMin, s.timeMax, sc.timeStep)) {
        const int x = pixel(sc.xOfTime(t));
        p.drawLine(x, top, x, bottom);
        const QString text = timeLabel(t);
        p.drawText(x - p.fontMetrics().horizontalAdvance(text) / 2, bottom + 12, text);
    }
    p.setPen(QPen(QBrush(Qt::black), 2, Qt::SolidLine));
    p.drawRect(L, top, sc.plotWidth, sc.plotHeight);

    if (s.options.antialias)
        p.setRenderHint(QPainter::Antialiasing, true);
    clipTo(p, QRect(L, top, sc.plotWidth, sc.plotHeight), band);
    for (const DisplayBlock* b : s.curves) {
        // The colour comes from the curve's angle index, so a block without a curve cannot be
        // drawn.
        if (!b->curve)
            continue;
        p.setPen(QPen(QBrush(paletteColour(b->curve->angleIndex)), 1, Qt::SolidLine));
        drawSegments(p, timeSegments(sc, b->points), wideLinesOf(s, band),
                     wholeClip(band, QRect(L, top, sc.plotWidth, sc.plotHeight)));
    }
    const TimeGate& g = s.gate;
    // The lines use the stored pixel columns, not the times, so those columns must match the
    // current scale.
    if (g.drag == GateDrag::None && g.gateEnd > g.gateStart) {
        p.setPen(QPen(QBrush(Qt::black), 3, Qt::SolidLine));
        p.drawLine(g.gateStartX, top, g.gateStartX, bottom);
        p.drawLine(g.gateEndX, top, g.gateEndX, bottom);
    }

    clipToBand(p, band);
    p.setPen(Qt::black);
    p.drawText(L, bottom + 28, gateLengthText(g.gateStart, g.gateEnd));
    drawUnit(p, s, sc.width - 30, sc.height - 6, sc.width, "[ms]");
}

} // namespace qb
