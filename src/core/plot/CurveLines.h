#pragma once

#include <QLine>
#include <QRect>
#include <algorithm>
#include <limits>
#include <vector>

class QPainter;

namespace qb {

struct DisplayBlock;
struct PlotScales;
class WideLines;

// The grid indices [first, end) a curve covers in a view: freqFirst to freqLast - 1, cut to
// the points the curve has.
struct IndexRange {
    int first = 0;
    int end = 0;
};
IndexRange curveRange(const PlotScales& sc, const DisplayBlock& b);

// Rows a segment must reach to be drawn: the plot's, widened by more than a pen's reach.
// Segments wholly above or below them set no pixels (many of a chart's curves run far below
// its range), so they are left out before they are drawn.
struct RowSpan {
    int top = std::numeric_limits<int>::min();
    int bottom = std::numeric_limits<int>::max();
};
RowSpan rowSpan(const PlotScales& sc, int penWidth);

// Segments joining consecutive points (columns[i], row(i)) for i in range, written into
// `lines` (grown as needed, never shrunk, so that one buffer serves curve after curve); the
// count is returned. keep(i) decides whether the segment ending at
// point i is drawn; every point becomes the previous point whether or not its segment was
// drawn. Segments of no length are left out: on dense grids several points share a pixel,
// and dropping them halves the work of a repaint. So are segments beside `span`.
template <typename Row, typename Keep>
int curveSegments(std::vector<QLine>& lines, const int* columns, IndexRange range, Row&& row, Keep&& keep,
                  RowSpan span = {})
{
    if (range.end - range.first < 2)
        return 0;
    // Written through a pointer into room made beforehand, the previous point in plain ints:
    // growing the vector and a QPoint held across the loop went through memory at every point.
    const std::size_t room = static_cast<std::size_t>(range.end - range.first - 1);
    if (lines.size() < room)
        lines.resize(room);
    QLine* const begin = lines.data();
    QLine* out = begin;
    int x0 = columns[range.first], y0 = row(range.first);
    for (int i = range.first + 1; i < range.end; ++i) {
        const int x = columns[i], y = row(i);
        if ((x != x0 || y != y0) && std::max(y0, y) >= span.top && std::min(y0, y) <= span.bottom && keep(i))
            *out++ = QLine(x0, y0, x, y);
        x0 = x;
        y0 = y;
    }
    return static_cast<int>(out - begin);
}

// Draws the segments, straight into the pixels where the painter allows (see LineRaster.h);
// wide ones from the coverage kept in `wide` when there is one. When a band of the image is
// painted (see PaintBand), `wholeClip` is the clip that a paint of the whole image draws them
// with; the painter comes clipped to its part within the band.
void drawSegments(QPainter& p, const QLine* lines, int count, WideLines* wide, const QRect& wholeClip = QRect());
inline void drawSegments(QPainter& p, const std::vector<QLine>& lines, WideLines* wide,
                         const QRect& wholeClip = QRect())
{
    drawSegments(p, lines.data(), static_cast<int>(lines.size()), wide, wholeClip);
}

} // namespace qb
