#pragma once

#include <qwt_raster_data.h>

namespace qb {

struct PolarRaster;

// The polar map's raster as Qwt raster data. x is a grid index (column), y a map row; each
// raster cell covers [column, column + 1) x [row, row + 1). The raster is not owned.
class PolarMapData : public QwtRasterData {
public:
    explicit PolarMapData(const PolarRaster* raster);
    ~PolarMapData() override;

    // One raster cell in plot coordinates, so that Qwt renders at the raster's resolution.
    QRectF pixelHint(const QRectF& area) const override;
    // The raster value 0 ... 65535 of the cell holding (x, y); 0 outside the raster.
    double value(double x, double y) const override;

private:
    const PolarRaster* m_raster;
};

} // namespace qb
