/*
 * Cuts a curve to the points and rows a view can show, then draws its segments by one of three
 * routes.
 */
#include "CurveLines.h"

#include "LineRaster.h"
#include "PlotScales.h"
#include "ResponseStore.h"

#include <QPainter>

namespace qb {

IndexRange curveRange(const PlotScales& sc, const DisplayBlock& b)
{
    // An end at or below first is possible and yields no segments (see curveSegments).
    const int end = std::min({sc.freqLast, static_cast<int>(b.points.size()), static_cast<int>(sc.columns.size())});
    return {std::max(sc.freqFirst, 0), end};
}

RowSpan rowSpan(const PlotScales& sc, int penWidth)
{
    const int reach = std::max(penWidth, 1) + 4;
    return {sc.top - reach, sc.top + sc.plotHeight - 1 + reach};
}

void drawSegments(QPainter& p, const QLine* lines, int count, WideLines* wide, const QRect& wholeClip)
{
    if (count <= 0)
        return;
    // Only pens of width 0 or 1 can get a target here, so wide ones go on to the kept coverage.
    if (const std::optional<LineTarget> t = lineTarget(p))
        rasterLines(*t, lines, count);
    else if (wide && p.pen().widthF() > 1.0)
        wide->draw(p, lines, count, wholeClip);
    else
        p.drawLines(lines, count);
}

} // namespace qb
