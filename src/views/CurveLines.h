#pragma once

#include <QLine>
#include <QVector>
#include <algorithm>

namespace qb {

struct DisplayBlock;
struct PlotScales;

// The grid indices [first, end) a curve covers in a view: freqFirst to freqLast - 1, cut to
// the points the curve has.
struct IndexRange {
    int first = 0;
    int end = 0;
};
IndexRange curveRange(const PlotScales& sc, const DisplayBlock& b);

// Segments joining consecutive points (columns[i], row(i)) for i in range. keep(i) decides
// whether the segment ending at point i is drawn; every point becomes the previous point
// whether or not its segment was drawn.
template <typename Row, typename Keep>
QVector<QLine> curveSegments(const int* columns, IndexRange range, Row&& row, Keep&& keep)
{
    QVector<QLine> lines;
    if (range.end - range.first < 2)
        return lines;
    lines.reserve(range.end - range.first - 1);
    QPoint prev(columns[range.first], row(range.first));
    for (int i = range.first + 1; i < range.end; ++i) {
        const QPoint pt(columns[i], row(i));
        if (keep(i))
            lines.append(QLine(prev, pt));
        prev = pt;
    }
    return lines;
}

} // namespace qb
