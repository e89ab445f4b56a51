#include "PaintBand.h"

#include "PlotScales.h"
#include "PlotState.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace qb {

void clipTo(QPainter& p, const QRect& area, const PaintBand& band)
{
    p.setClipRect(band.whole() ? area : area & band.rect);
}

void clipToBand(QPainter& p, const PaintBand& band)
{
    if (band.whole())
        p.setClipping(false);
    else
        p.setClipRect(band.rect);
}

bool textBeside(const QFontMetrics& fm, const PaintBand& band, int x, const QString& text)
{
    constexpr int Reach = 4;
    if (band.whole())
        return false;
    if (x - Reach > band.rect.right())
        return true;
    return x + fm.horizontalAdvance(text) + Reach < band.rect.left();
}

WideLines* wideLinesOf(const PlotState& s, const PaintBand& band)
{
    return band.whole() ? s.wideLines.get() : band.wideLines;
}

IndexRange bandRange(const PlotScales& sc, IndexRange range, const PaintBand& band, int reach)
{
    if (band.whole() || range.end - range.first < 2)
        return range;
    // Columns rise with the grid index: the segments that reach the band lie between the last
    // point left of it and the first point right of it.
    const int* first = sc.columns.data() + range.first;
    const int* end = sc.columns.data() + range.end;
    const int in = static_cast<int>(std::lower_bound(first, end, band.rect.left() - reach) - sc.columns.data());
    const int out = static_cast<int>(std::upper_bound(first, end, band.rect.right() + reach) - sc.columns.data());
    return {std::max(range.first, in - 1), std::min(range.end, out + 1)};
}

} // namespace qb
