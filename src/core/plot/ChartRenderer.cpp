/*
 * Paints three charts with QPainter: a frequency response view, an impedance view and a gain view.
 * Each draws the backdrop, clips to the plot area, then draws phase curves first and magnitudes
 * over them, and last the legend and unit labels. The impedance and gain views share one template
 * and differ in the phase segments they keep and in their units, while the response view adds
 * palette colours by angle, stepped offsets and phase hidden by gain level. Curves reach the
 * painter as display blocks, and a block whose curve is still null is passed over. The scales turn
 * levels into pixel rows, and the band limits which points are turned into segments.
 */
#include "ChartRenderer.h"

#include "CurveLines.h"
#include "Legend.h"
#include "PaintBand.h"
#include "PlotFrame.h"
#include "PlotScales.h"
#include "PlotState.h"
#include "TextFormat.h"
#include "Palette.h"
#include "ResponseStore.h"

#include <QPainter>
#include <cmath>

namespace qb {

namespace {

QRect plotRect(const PlotScales& sc) { return QRect(sc.left, sc.top, sc.plotWidth, sc.plotHeight); }

// TotalImpedance does not count as a total here, so the totalPhase option acts on the TotalH and
// TotalV curves alone.
bool isTotal(const ResponseCurve& c) { return c.kind == CurveKind::TotalH || c.kind == CurveKind::TotalV; }

// Magnitude curves of every view: solid pen of the curve's colour and line width, each point
// lowered by shift(curve) pixels. A level that is not a number leaves a gap (a target given on
// part of the grid only).
template <typename Colour, typename Shift>
void drawMagnitudes(QPainter& p, const PlotState& s, const PlotScales& sc, const PaintBand& band, Colour&& colourOf,
                    Shift&& shiftOf)
{
    WideLines* wide = wideLinesOf(s, band);
    std::vector<QLine> lines;
    for (const DisplayBlock* b : s.curves) {
        if (!b->curve)
            continue;
        const ResponseCurve& c = *b->curve;
        const int d = shiftOf(c);
        const DisplayPoint* pts = b->points.data();
        const auto row = [&](int i) {
            return std::isnan(pts[i].first) ? 0 : pixel(pts[i].first * sc.yScale + sc.yOffset) + d;
        };
        // Segment i joins points i - 1 and i, so both ends must be numbers: a NaN at point 5
        // removes segments 5 and 6.
        const auto keep = [&](int i) { return !std::isnan(pts[i].first) && !std::isnan(pts[i - 1].first); };
        p.setPen(QPen(QBrush(colourOf(c)), c.lineWidth, Qt::SolidLine));
        const int count = curveSegments(lines, sc.columns.data(), bandRange(sc, curveRange(sc, *b), band), row, keep,
                                        rowSpan(sc, c.lineWidth));
        drawSegments(p, lines.data(), count, wide, wholeClip(band, plotRect(sc)));
    }
}

// Phase curves joined by solid lines of the curve's colour; keep(i) picks the segments.
// `lines` is room for them, kept from one curve to the next.
template <typename Keep>
void drawPhase(QPainter& p, const PlotScales& sc, const PaintBand& band, std::vector<QLine>& lines,
               const DisplayBlock& b, const QColor& colour, int width, Keep&& keep)
{
    const DisplayPoint* pts = b.points.data();
    const auto row = [&](int i) { return pixel(pts[i].second * sc.phaseScale + sc.phaseOffset); };
    p.setPen(QPen(QBrush(colour), width, Qt::SolidLine));
    const int count =
        curveSegments(lines, sc.columns.data(), bandRange(sc, curveRange(sc, b), band), row, keep, rowSpan(sc, width));
    drawSegments(p, lines.data(), count, nullptr); // one pixel wide
}

// The impedance and gain plots: grid, the phase of each curve drawn by drawCurvePhase(block),
// magnitudes in each curve's own colour, the inactive notice, the curve legend, and the unit
// labels with ampUnit on the left; the phase unit shows always or only with the phase.
template <typename CurvePhase>
void paintOwnColourChart(QPainter& p, const PlotState& s, const PlotScales& sc, const PaintBand& band,
                         const char* ampUnit, bool phaseUnitAlways, CurvePhase&& drawCurvePhase)
{
    drawBackdrop(p, s, sc, true, band);
    p.setPen(QPen(QBrush(Qt::black), 0, Qt::SolidLine));
    clipTo(p, QRect(sc.left, sc.top, sc.plotWidth, sc.plotHeight), band);

    // drawCurvePhase is called only for blocks with a curve, so the callbacks may dereference
    // b.curve without a test of their own.
    if (s.showPhase) {
        for (const DisplayBlock* b : s.curves)
            if (b->curve)
                drawCurvePhase(*b);
    }
    // Set after the phase curves, so that the hint acts on the magnitudes and what follows, not on
    // the phase lines.
    if (s.options.antialias)
        p.setRenderHint(QPainter::Antialiasing, true);
    if (s.showAmp)
        drawMagnitudes(
            p, s, sc, band, [](const ResponseCurve& c) { return c.colour; }, [](const ResponseCurve&) { return 0; });

    drawInactive(p, s, sc);
    if (s.showLabels)
        drawLegend(p, s, sc, curveLegend(s), CurveLegendThreshold, band);

    // The plot clip must be replaced before the units are drawn, since they are placed by the
    // chart's outer edges and not by the plot rectangle.
    clipToBand(p, band);
    drawUnit(p, s, 4, 15, sc.width, ampUnit, band);
    drawUnit(p, s, sc.width - 30, sc.height - 6, sc.width, "[Hz]", band);
    if (phaseUnitAlways || s.showPhase)
        drawUnit(p, s, sc.width - 30, 15, sc.width, "[deg]", band);
}

} // namespace

void paintFrChart(QPainter& p, const PlotState& s, const PlotScales& sc, const PaintBand& band)
{
    const QRect plot(sc.left, sc.top, sc.plotWidth, sc.plotHeight);
    // Palette colours apply only while no single polar is selected; otherwise each curve keeps its
    // own colour.
    const bool polarColours = s.selectedPolar == 0 && s.fr.usePolColors;
    const auto colourOf = [&](const ResponseCurve& c) { return polarColours ? paletteColour(c.angleIndex) : c.colour; };

    drawBackdrop(p, s, sc, true, band);
    p.setPen(QPen(QBrush(Qt::black), 0, Qt::SolidLine));
    clipTo(p, plot, band);

    if (s.showPhase || s.hostPhase) {
        std::vector<QLine> lines;
        for (const DisplayBlock* b : s.curves) {
            if (!b->curve)
                continue;
            const ResponseCurve& c = *b->curve;
            // With hostPhase alone, only curves at the first angle (angleIndex is 1-based) show
            // their phase.
            if (!s.showPhase && c.angleIndex != 1)
                continue;
            if (isTotal(c) && !s.fr.totalPhase)
                continue;
            const DisplayBlock* link = s.fr.hidePhase ? c.gainLink : nullptr;
            // The threshold is relative to the gain curve's peak: with a maximum of 20 and a
            // hidePhaseLevel of -30, segments whose gain is below -10 are left out. Without a link
            // nothing is hidden.
            const double threshold = link ? link->maximum + s.fr.hidePhaseLevel : 0.0;
            // A gain not yet converted hides nothing.
            const auto keep = [&](int i) {
                // Only the segment's end point i is tested, and the size check comes first so that
                // a gain block shorter than the phase curve is not read past its end.
                return !link || i >= static_cast<int>(link->points.size()) || link->points[i].first >= threshold;
            };
            drawPhase(p, sc, band, lines, *b, colourOf(c), 1, keep);
        }
    }

    if (s.options.antialias)
        p.setRenderHint(QPainter::Antialiasing, true);
    if (s.showAmp) {
        // Rounding the step once to whole pixels keeps the curves evenly spaced, and fabs makes
        // the shift independent of the signs of offset and scale. With polOffset 10 and yScale -3
        // the step is 30, so the curve with angleIndex 3 is drawn 60 pixels lower.
        const int step = s.fr.offsetPol ? pixel(std::fabs(s.fr.polOffset * sc.yScale)) : 0;
        drawMagnitudes(p, s, sc, band, colourOf, [&](const ResponseCurve& c) { return (c.angleIndex - 1) * step; });
    }

    clipToBand(p, band);
    drawUnit(p, s, 4, 15, sc.width, "[dB]", band);
    drawUnit(p, s, sc.width - 30, sc.height - 6, sc.width, "[Hz]", band);
    if (s.showPhase)
        drawUnit(p, s, sc.width - 30, 15, sc.width, "[deg]", band);
    drawInactive(p, s, sc);

    if (s.showLabels) {
        p.setRenderHint(QPainter::Antialiasing, false);
        // Palette colours get one entry per angle, a selected polar gets the curve legend, and all
        // polars in their own colours get none.
        if (polarColours) {
            std::vector<LegendEntry> entries;
            // The label index is 0-based, so k + 1 gives the same palette colour as the curve with
            // that angleIndex.
            for (std::size_t k = 0; k < s.angleLabels.size(); ++k)
                entries.push_back({QString::fromStdString(s.angleLabels[k]), paletteColour(static_cast<int>(k) + 1)});
            drawLegend(p, s, sc, entries, PolarLegendThreshold, band);
        } else if (s.selectedPolar != 0) {
            drawLegend(p, s, sc, curveLegend(s), CurveLegendThreshold, band);
        }
    }

    if (s.fr.offsetPol) {
        p.setFont(s.legendFont);
        p.setPen(Qt::black);
        const QString note = printfText("Offset %g dB", s.fr.polOffset);
        if (!textBeside(p.fontMetrics(), band, sc.left + 10, note))
            p.drawText(sc.left + 10, sc.bottom() - 5, note);
        // Puts the label font back after the note, so that later text on this painter is not set
        // in the legend font.
        p.setFont(s.labelFont);
    }
}

void paintImpedance(QPainter& p, const PlotState& s, const PlotScales& sc, const PaintBand& band)
{
    std::vector<QLine> lines;
    // The parity counts from the curve's own first point, not the band's, so the gaps stay in
    // place whichever band is painted.
    paintOwnColourChart(p, s, sc, band, "[ohm]", true, [&p, &sc, &band, &lines](const DisplayBlock& b) {
        // A broken line: the first, third, fifth ... segment of the curve.
        const int first = curveRange(sc, b).first;
        drawPhase(p, sc, band, lines, b, b.curve->colour, 1, [first](int i) { return (i - first) % 2 == 1; });
    });
}

void paintGain(QPainter& p, const PlotState& s, const PlotScales& sc, const PaintBand& band)
{
    std::vector<QLine> lines;
    paintOwnColourChart(p, s, sc, band, "[dB]", false, [&p, &sc, &band, &lines](const DisplayBlock& b) {
        // Width 0 is Qt's cosmetic pen, one pixel wide under any painter transform.
        drawPhase(p, sc, band, lines, b, b.curve->colour, 0, [](int) { return true; });
    });
}

} // namespace qb
