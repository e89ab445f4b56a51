/*
 * Adapts a polar raster to Qwt, reading values through the pointer at each call, so the raster
 * must outlive this object.
 */
#include "PolarMapData.h"

#include "PolarMap.h"

namespace qb {

PolarMapData::PolarMapData(const PolarRaster* raster)
    : m_raster(raster)
{
    if (!raster)
        return; // no intervals: an empty map
    // Sizes are read once here; later changes to cols or rows leave these intervals as they were.
    setInterval(Qt::XAxis, QwtInterval(0.0, raster->cols));
    setInterval(Qt::YAxis, QwtInterval(0.0, raster->rows));
    setInterval(Qt::ZAxis, QwtInterval(0.0, RasterTop));
}

PolarMapData::~PolarMapData() = default;

QRectF PolarMapData::pixelHint(const QRectF&) const { return QRectF(0.0, 0.0, 1.0, 1.0); }

double PolarMapData::value(double x, double y) const { return m_raster ? m_raster->valueAt(x, y) : 0.0; }

} // namespace qb
