/*
 * Paints the directivity chart in layers: backdrop, index axis, curves, unit labels and notice,
 * then legend and notes. Levels and indices share one vertical scale; an index is shifted by
 * ampMin so that its 0 falls on the bottom edge. The clip is narrowed to the plot for the curves
 * and set back to the band for the texts after them.
 */
#include "DirectivityRenderer.h"

#include "CurveLines.h"
#include "Legend.h"
#include "PlotAxes.h"
#include "PlotFrame.h"
#include "PlotScales.h"
#include "PlotState.h"
#include "ResponseStore.h"

#include <QFontMetrics>
#include <QPainter>

namespace qb {

void paintDirectivity(QPainter& p, const PlotState& s, const PlotScales& sc, const PaintBand& band)
{
    drawBackdrop(p, s, sc, true, band);

    // The index axis: ticks and labels right of the plot, 0 on the bottom edge.
    p.setPen(Qt::black);
    // The 1e-9 keeps the top tick when the summed steps overshoot by rounding; with a step of 0
    // the loop would never end, hence the test. With limits 50 and 100 and a step of 10, levels 50
    // to 100 get the labels for 0 to 50.
    for (double d = 0.0; s.ampMin + d <= s.ampMax + 1e-9 && sc.yStep > 0.0; d += sc.yStep) {
        const int y = pixel(sc.yOf(s.ampMin + d));
        p.drawLine(sc.right() - 4, y, sc.right() + 2, y);
        const QString label = levelLabel(d);
        if (y > 25 && !textBeside(p.fontMetrics(), band, sc.right() + 7, label))
            p.drawText(sc.right() + 7, y + 5, label);
    }

    clipTo(p, QRect(sc.left, sc.top, sc.plotWidth, sc.plotHeight), band);
    WideLines* wide = wideLinesOf(s, band);
    if (s.options.antialias)
        p.setRenderHint(QPainter::Antialiasing, true);
    const DisplayBlock* reference = s.dir.normalise ? s.dir.onAxis : nullptr;
    bool unreferenced = false;
    std::vector<QLine> lines;
    // Last to first: the on-axis response and the listening window end up on top.
    for (auto it = s.curves.rbegin(); it != s.curves.rend(); ++it) {
        const DisplayBlock* b = *it;
        if (!b->curve)
            continue;
        const ResponseCurve& c = *b->curve;
        const DisplayPoint* pts = b->points.data();
        IndexRange range = bandRange(sc, curveRange(sc, *b), band);
        const RowSpan span = rowSpan(sc, c.lineWidth);
        const auto all = [](int) { return true; };
        int count = 0;
        if (c.kind == CurveKind::DirectivityIndex) {
            // With ampMin at 50, an index of 6 lands on the row of level 56.
            count = curveSegments(
                lines, sc.columns.data(), range, [&](int i) { return pixel(sc.yOf(s.ampMin + pts[i].first)); }, all,
                span);
        } else if (!s.dir.normalise) {
            count = curveSegments(
                lines, sc.columns.data(), range, [&](int i) { return pixel(sc.yOf(pts[i].first)); }, all, span);
        } else if (reference) {
            const DisplayPoint* ref = reference->points.data();
            // ref[i] is read at the curve's own indices, so the range must not run past the
            // reference's points.
            range.end = std::min(range.end, static_cast<int>(reference->points.size()));
            count = curveSegments(
                lines, sc.columns.data(), range, [&](int i) { return pixel(sc.yOf(pts[i].first - ref[i].first)); }, all,
                span);
        } else {
            // Without a reference the level curve is left out and a note says so below; index
            // curves are still drawn.
            unreferenced = true;
            continue;
        }
        p.setPen(QPen(QBrush(c.colour), c.lineWidth, Qt::SolidLine));
        drawSegments(p, lines.data(), count, wide,
                     wholeClip(band, QRect(sc.left, sc.top, sc.plotWidth, sc.plotHeight)));
    }
    p.setRenderHint(QPainter::Antialiasing, false);

    clipToBand(p, band);
    drawUnit(p, s, 4, 15, sc.width, "[dB]", band);
    drawUnit(p, s, sc.width - 30, sc.height - 6, sc.width, "[Hz]", band);
    drawUnit(p, s, sc.width - 42, 15, sc.width, "DI [dB]", band);
    drawInactive(p, s, sc);

    if (s.showLabels)
        drawLegend(p, s, sc, curveLegend(s), CurveLegendThreshold, band);

    std::vector<QString> notes = s.dir.notes;
    if (unreferenced)
        notes.push_back(QStringLiteral("No on-axis response to normalise to"));
    else if (reference)
        notes.push_back(QStringLiteral("Levels relative to on axis"));
    if (!notes.empty()) {
        p.setFont(s.legendFont);
        p.setPen(Qt::black);
        const int line = p.fontMetrics().height();
        // The last note's baseline lies 5 pixels above the bottom: with a line height of 12, three
        // notes lie 29, 17 and 5 above it.
        int y = sc.bottom() - 5 - line * static_cast<int>(notes.size() - 1);
        for (const QString& note : notes) {
            if (!textBeside(p.fontMetrics(), band, sc.left + 10, note))
                p.drawText(sc.left + 10, y, note);
            // Advances past skipped notes too, so that the others keep their rows in every band.
            y += line;
        }
        p.setFont(s.labelFont);
    }
}

} // namespace qb
