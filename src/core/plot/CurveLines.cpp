#include "CurveLines.h"

#include "LineRaster.h"
#include "PlotScales.h"
#include "ResponseStore.h"

#include <QPainter>

namespace qb {

IndexRange curveRange(const PlotScales& sc, const DisplayBlock& b)
{
    const int end = std::min({sc.freqLast, static_cast<int>(b.points.size()), static_cast<int>(sc.columns.size())});
    return {std::max(sc.freqFirst, 0), end};
}

void drawSegments(QPainter& p, const std::vector<QLine>& lines, WideLines* wide, const QRect& wholeClip)
{
    if (lines.empty())
        return;
    if (const std::optional<LineTarget> t = lineTarget(p))
        rasterLines(*t, lines.data(), static_cast<int>(lines.size()));
    else if (wide && p.pen().widthF() > 1.0)
        wide->draw(p, lines.data(), static_cast<int>(lines.size()), wholeClip);
    else
        p.drawLines(lines.data(), static_cast<int>(lines.size()));
}

} // namespace qb
