/*
 * Converts between pixels and grid points with integer arithmetic, the pitch being the only scale.
 */
#include "EditorGrid.h"

namespace qb {

bool toGrid(int pitch, int x, int y, GridPoint& point)
{
    // At pitch 25, pixel 36 gives row 0 and pixel 37 row 1. Truncation towards zero also puts the
    // margin down to pixel -12 in row 0.
    point.row = (y - pitch / 2) / pitch;
    point.col = (x - pitch / 2) / pitch;
    return point.row >= 0 && point.row < GridRows && point.col >= 0 && point.col < GridCols;
}

QPoint gridPixel(int pitch, GridPoint point) { return QPoint((point.col + 1) * pitch, (point.row + 1) * pitch); }

int zoomedInPitch(int pitch) { return pitch > 50 ? pitch : static_cast<int>(pitch * 1.2); }

// Truncation makes the steps irreversible: 24 zooms in to 28, which zooms out to 23.
int zoomedOutPitch(int pitch) { return pitch < 10 ? pitch : static_cast<int>(pitch * 0.833333); }

QSize gridCanvasSize(int pitch) { return QSize((GridCols + 1) * pitch, (GridRows + 1) * pitch); }

GridRange bandRange(const QRect& band, int pitch)
{
    // A band dragged up or left has its edges reversed until normalized.
    const QRect r = band.normalized();
    return GridRange{r.top() / pitch, r.left() / pitch, (r.bottom() + 1) / pitch, (r.right() + 1) / pitch};
}

} // namespace qb
