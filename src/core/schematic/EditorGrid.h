#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace qb {

// The schematic grid: rows 0 ... 29 and columns 0 ... 29, drawn with `pitch` pixels between
// grid points; grid point (r, c) lies at pixel ((c + 1) * pitch, (r + 1) * pitch).
constexpr int GridRows = 30;
constexpr int GridCols = 30;
constexpr int InitialGridPitch = 25;

struct GridPoint {
    int row = 0;
    int col = 0;
    bool operator==(const GridPoint& o) const { return row == o.row && col == o.col; }
    bool operator!=(const GridPoint& o) const { return !(*this == o); }
};

// An inclusive range of rows and columns.
struct GridRange {
    int row0 = 0;
    int col0 = 0;
    int row1 = 0;
    int col1 = 0;
};

// The grid point nearest to pixel (x, y): row = (y - pitch / 2) / pitch, col likewise, with
// truncating division. The point is written in every case; true when it lies on the grid.
bool toGrid(int pitch, int x, int y, GridPoint& point);

QPoint gridPixel(int pitch, GridPoint point);

// Zoom steps: x 1.2 while the pitch is at most 50, x 0.833333 while it is at least 10
// (truncated); otherwise the pitch is returned unchanged.
int zoomedInPitch(int pitch);
int zoomedOutPitch(int pitch);

// Pixel size of the whole grid with its margin: ((GridCols + 1) * pitch, (GridRows + 1) * pitch).
QSize gridCanvasSize(int pitch);

// The rows and columns a rubber band covers: its edges (right and bottom inclusive) divided
// by the pitch, the right and bottom edges plus one.
GridRange bandRange(const QRect& band, int pitch);

} // namespace qb
