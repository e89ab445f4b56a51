#pragma once

#include <QLine>
#include <QRect>
#include <algorithm>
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

// Segments joining consecutive points (columns[i], row(i)) for i in range. keep(i) decides
// whether the segment ending at point i is drawn; every point becomes the previous point
// whether or not its segment was drawn. Segments of no length are left out: on dense grids
// several points share a pixel, and dropping them halves the work of a repaint.
template <typename Row, typename Keep>
std::vector<QLine> curveSegments(const int* columns, IndexRange range, Row&& row, Keep&& keep)
{
    std::vector<QLine> lines;
    if (range.end - range.first < 2)
        return lines;
    // Written through a pointer into room made beforehand, the previous point in plain ints:
    // growing the vector and a QPoint held across the loop went through memory at every point.
    lines.resize(static_cast<std::size_t>(range.end - range.first - 1));
    QLine* out = lines.data();
    int x0 = columns[range.first], y0 = row(range.first);
    for (int i = range.first + 1; i < range.end; ++i) {
        const int x = columns[i], y = row(i);
        if ((x != x0 || y != y0) && keep(i))
            *out++ = QLine(x0, y0, x, y);
        x0 = x;
        y0 = y;
    }
    lines.resize(static_cast<std::size_t>(out - lines.data()));
    return lines;
}

// Draws the segments, straight into the pixels where the painter allows (see LineRaster.h);
// wide ones from the coverage kept in `wide` when there is one. When a band of the image is
// painted (see PaintBand), `wholeClip` is the clip that a paint of the whole image draws them
// with; the painter comes clipped to its part within the band.
void drawSegments(QPainter& p, const std::vector<QLine>& lines, WideLines* wide, const QRect& wholeClip = QRect());

} // namespace qb
