#pragma once

#include <QList>
#include <QPolygonF>
#include <qwt_raster_data.h>

#include <vector>

class QRectF;
class QSize;

namespace qb {

struct PolarRaster;
class Workers;

// The contour lines QwtRasterData::contourLines traces on the map's raster (see
// PolarMapData), the same segments in the same order to the last bit, in a fraction of its
// time: it samples each raster vertex once into a row and looks only at the levels a cell
// spans, where Qwt calls value() per vertex and tries every level in every cell.
//
// area is the part of raster space to trace and `raster` the number of samples across it;
// each cell between four samples is split into four triangles around its centre, and each
// triangle a level crosses gives one segment (two points) in the level's polygon. A level
// that some cell spans has an entry even when no triangle gives a segment. levels come
// sorted, as QwtPlotSpectrogram keeps them. Runs of rows are traced side by side on the
// workers when given, and their segments joined in order.
//
// With `room`, the polygons are traced into what it kept of the last tracing: each run's, and
// the last result's (which the caller hands back into room.last) where no one holds them any
// more. Allocating them afresh made the system's pages cost anew at every slider step.
struct ContourRoom {
    std::vector<std::vector<QPolygonF>> runs; // by run, by level
    QwtRasterData::ContourLines last;
};
// The x positions in raster space of the samples across `area`, `width` of them, as Qwt sums
// them: the first at the area's left edge, each further one its cell's left edge plus a cell.
std::vector<double> contourSampleXs(const QRectF& area, int width);

QwtRasterData::ContourLines polarContours(const PolarRaster& r, const QRectF& area, const QSize& raster,
                                          const QList<double>& levels, QwtRasterData::ConrecFlags flags,
                                          Workers* workers = nullptr, ContourRoom* room = nullptr);

} // namespace qb
