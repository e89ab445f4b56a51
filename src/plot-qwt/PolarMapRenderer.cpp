#include "PolarMapRenderer.h"

#include "PlotFrame.h"
#include "PlotScales.h"
#include "PlotState.h"
#include "PolarMap.h"
#include "PolarMapData.h"
#include "FrequencyGrid.h"

#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <vector>
#include <qwt_color_map.h>
#include <qwt_interval.h>
#include <qwt_plot_spectrogram.h>
#include <qwt_scale_map.h>

namespace qb {

namespace {

// Dark blue at the bottom of the scale through cyan, green and yellow to red at the top,
// looked up in a table: painting a map asks for a colour per pixel, and the table spares
// the search through the colour stops (its 4096 steps are far finer than the eye sees).
class MapColours : public QwtLinearColorMap {
public:
    MapColours()
        : QwtLinearColorMap(QColor(Qt::darkBlue), QColor(Qt::red), QwtColorMap::RGB)
    {
        addColorStop(0.3, Qt::cyan);
        addColorStop(0.5, Qt::green);
        addColorStop(0.7, Qt::yellow);
        const QwtInterval unit(0.0, 1.0);
        m_table.resize(TableSize);
        for (int i = 0; i < TableSize; ++i)
            m_table[static_cast<std::size_t>(i)] = QwtLinearColorMap::rgb(unit, double(i) / (TableSize - 1));
    }

    QRgb rgb(const QwtInterval& interval, double value) const override
    {
        if (std::isnan(value))
            return 0u;
        const double width = interval.width();
        const double ratio = width > 0.0 ? (value - interval.minValue()) / width : 0.0;
        const double index = std::clamp(ratio, 0.0, 1.0) * (TableSize - 1) + 0.5;
        return m_table[static_cast<std::size_t>(index)];
    }

private:
    static constexpr int TableSize = 4096;
    std::vector<QRgb> m_table;
};

// Contour lines sampled once per raster cell (at most once per two pixels): Qwt's default
// compares pixels with raster units and samples every second pixel whatever the raster.
class PolarSpectrogram : public QwtPlotSpectrogram {
protected:
    QSize contourRasterSize(const QRectF& area, const QRect& rect) const override
    {
        return (rect.size() / 2).boundedTo(QSize(qCeil(area.width()), qCeil(area.height())));
    }
};

void drawNotEnoughData(QPainter& p, const PlotState& s, const PlotScales& sc)
{
    p.fillRect(sc.left, sc.top, sc.plotWidth, sc.plotHeight, Qt::darkBlue);
    const int cx = sc.left + sc.plotWidth / 2;
    const int cy = sc.top + sc.plotHeight / 2;
    p.fillRect(QRect(QPoint(cx - 80, cy - 16), QPoint(cx + 79, cy + 15)), Qt::white);
    static const QString text = QStringLiteral("(NOT ENOUGH DATA)");
    p.setFont(s.labelFont);
    p.setPen(Qt::black);
    p.drawText(cx - p.fontMetrics().horizontalAdvance(text) / 2, cy + 2, text);
}

// A tick or grid line at row y of the angle axis with the angle's label left of the plot.
void drawAngleMark(QPainter& p, const PlotScales& sc, bool grid, int y, const QString& label)
{
    p.drawLine(sc.left, y, grid ? sc.right() : sc.left + 6, y);
    p.drawText(sc.left - 7 - p.fontMetrics().horizontalAdvance(label), y + 4, label);
}

} // namespace

PolarMapRenderer::PolarMapRenderer(const PolarMap& map)
    : m_map(map)
    , m_spectrogram(std::make_unique<PolarSpectrogram>())
    , m_barColours(std::make_unique<MapColours>())
{
    m_spectrogram->setRenderThreadCount(0); // all cores
    // Qt scales the raster-sized image to the plot faster than Qwt's own expansion.
    m_spectrogram->setPaintAttribute(QwtPlotRasterItem::PaintInDeviceResolution, false);
    m_spectrogram->setData(new PolarMapData(&map.raster()));
    m_spectrogram->setColorMap(new MapColours());
    m_spectrogram->setDefaultContourPen(QPen(QBrush(Qt::black), 0, Qt::SolidLine));
}

PolarMapRenderer::~PolarMapRenderer() = default;

void PolarMapRenderer::applyMapOptions(const MapOptions& o)
{
    const std::vector<double> levels = o.drawContours ? contourLevels(o) : std::vector<double>();
    m_spectrogram->setContourLevels(QList<double>(levels.begin(), levels.end()));
    m_spectrogram->setDisplayMode(QwtPlotSpectrogram::ContourMode, o.drawContours && !levels.empty());
}

void PolarMapRenderer::paint(QPainter& p, const PlotState& s, const PlotScales& sc, const FrequencyGrid& grid) const
{
    const MapOptions& o = m_map.options;
    const PolarRaster& raster = m_map.raster();
    const int rows = raster.rows;
    const QRect plot(sc.left, sc.top, sc.plotWidth, sc.plotHeight);

    QwtScaleMap xMap;
    xMap.setPaintInterval(sc.left, sc.right());
    xMap.setScaleInterval(gridIndexOf(grid, s.freqMin), gridIndexOf(grid, s.freqMax));
    QwtScaleMap yMap;
    yMap.setPaintInterval(sc.bottom() - 1, sc.top);
    if (o.layout == MapLayoutBottom)
        yMap.setScaleInterval(0, rows - 1);
    else
        yMap.setScaleInterval(rows - 1, 0);

    fillBackground(p, s, sc);
    if (!raster.valid) {
        drawNotEnoughData(p, s, sc);
    } else {
        p.setClipRect(plot);
        m_spectrogram->draw(&p, xMap, yMap, QRectF(plot));
        p.setClipping(false);
    }
    drawAxes(p, s, sc, false);

    // Angle axis.
    if (o.drawGrid)
        p.setPen(QPen(QBrush(Qt::black), 1, Qt::DotLine));
    const std::vector<int>& mapRows = m_map.mapRows();
    const std::size_t angles = std::min(s.angleLabels.size(), mapRows.size());
    if (o.layout == MapLayoutMirror) {
        yMap.setPaintInterval(sc.plotHeight / 2, 0);
        const int c = sc.top + sc.plotHeight / 2;
        for (std::size_t k = 0; k < angles; ++k) {
            const QString label = QString::fromStdString(s.angleLabels[k]);
            const int y = pixel(yMap.transform(mapRows[k]));
            drawAngleMark(p, sc, o.drawGrid, c - y, label);
            if (k > 0)
                drawAngleMark(p, sc, o.drawGrid, c + y, label);
        }
    } else {
        for (std::size_t k = 0; k < angles; ++k)
            drawAngleMark(p, sc, o.drawGrid, pixel(yMap.transform(mapRows[k])),
                          QString::fromStdString(s.angleLabels[k]));
    }

    // Colour bar with its labels.
    const int X = sc.width - 45;
    const QwtInterval barRange(0.0, sc.plotHeight);
    for (int i = 0; i <= sc.plotHeight; ++i) {
        p.setPen(m_barColours->color(barRange, i));
        p.drawLine(X, sc.bottom() - i, X + 10, sc.bottom() - i);
    }
    p.setPen(Qt::black);
    p.drawRect(QRect(QPoint(X, sc.top - 1), QPoint(X + 9, sc.bottom() - 2)));
    for (const ColourBarLabel& label : colourBarLabels(o, sc.top, sc.plotHeight)) {
        p.drawText(X + 15, label.y + 5, label.text);
        p.drawLine(X, label.y, X + 10, label.y);
    }
}

} // namespace qb
