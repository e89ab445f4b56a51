#include "PolarMapRenderer.h"

#include "PlotFrame.h"
#include "PlotScales.h"
#include "PlotState.h"
#include "PolarContours.h"
#include "PolarMap.h"
#include "PolarMapData.h"
#include "FrequencyGrid.h"
#include "LineRaster.h"
#include "SplitRange.h"

#include <QDataStream>
#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>
#include <qwt_color_map.h>
#include <qwt_interval.h>
#include <qwt_painter.h>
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

    QRgb rgb(const QwtInterval& interval, double value) const override { return colour(interval, value); }

    // What rgb gives, without the virtual call.
    QRgb colour(const QwtInterval& interval, double value) const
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
public:
    // The raster and the colours are not owned; the colours become the item's colour map.
    PolarSpectrogram(PolarMap* map, const MapColours* colours)
        : m_map(map)
        , m_raster(&map->raster())
        , m_colours(colours)
    {
        // The colour of every raster value, as the colour map gives it: one look-up a pixel.
        const QwtInterval range(0.0, RasterTop);
        m_byValue.resize(std::size_t(RasterTop) + 1);
        for (std::size_t v = 0; v < m_byValue.size(); ++v)
            m_byValue[v] = m_colours->colour(range, double(v));
    }

    // Threads for the image's rows and the contours' rows; none: the painting thread alone.
    void setWorkers(Workers* workers) { m_workers = workers; }

    // The image and the contour lines of the raster as built now, for the places and sizes the
    // last draw asked for (a slider step keeps them), computed ahead of the next draw; the draw
    // takes them when it asks for the same and the raster has not been built again since.
    // The columns of the raster that the image and the contours last asked for read.
    std::vector<int> columnsRead() const
    {
        std::vector<int> columns = m_image.asked ? imageColumns(m_image.xMap, m_image.size) : std::vector<int>();
        if (m_contours.asked) {
            const std::vector<int> more = contourColumns(m_contours.rect, m_contours.raster);
            columns.insert(columns.end(), more.begin(), more.end());
        }
        return columns;
    }

    void prepare()
    {
        if (m_image.asked && m_raster && m_raster->valid) {
            m_map->fillColumns(imageColumns(m_image.xMap, m_image.size), m_workers);
            // Into the last image's pixels when no one else holds them: a fresh image of this
            // size costs the system's pages anew at every step.
            m_image.image = computeImage(m_image.xMap, m_image.yMap, m_image.size, std::move(m_image.image));
            m_image.builds = m_raster->builds;
        }
        if (m_contours.asked && m_raster) {
            m_map->fillColumns(contourColumns(m_contours.rect, m_contours.raster), m_workers);
            m_room.last = std::move(m_contours.lines); // refilled where no one holds it
            m_contours.lines = computeContours(m_contours.rect, m_contours.raster);
            m_contours.levels = contourLevels();
            m_contours.flags = conrecFlags();
            m_contours.builds = m_raster->builds;
            m_contours.segmentsReady = false;
            if (m_contours.mapped) {
                mappedSegments(m_contours.xMap, m_contours.yMap, m_contours.lines, m_contours.segments);
                m_contours.segmentsReady = true;
            }
        }
    }

protected:
    QSize contourRasterSize(const QRectF& area, const QRect& rect) const override
    {
        return (rect.size() / 2).boundedTo(QSize(qCeil(area.width()), qCeil(area.height())));
    }

    // The image Qwt renders pixel by pixel through the raster data and the colour map (the
    // cell under each pixel's mapped position, coloured), read straight from the raster: each
    // image column and row is mapped once, not once per pixel.
    QImage renderImage(const QwtScaleMap& xMap, const QwtScaleMap& yMap, const QRectF& area,
                       const QSize& imageSize) const override
    {
        if (imageSize.isEmpty() || !m_raster || !m_raster->valid)
            return QwtPlotSpectrogram::renderImage(xMap, yMap, area, imageSize);
        // The image depends on the maps and its size alone, not on the area Qwt asks for.
        const bool same =
            m_image.asked && sameMap(m_image.xMap, xMap) && sameMap(m_image.yMap, yMap) && m_image.size == imageSize;
        if (same && m_image.builds == m_raster->builds && !m_image.image.isNull())
            return m_image.image;
        m_image = PreparedImage();
        m_image.asked = true;
        m_image.xMap = xMap;
        m_image.yMap = yMap;
        m_image.size = imageSize;
        m_map->fillColumns(imageColumns(xMap, imageSize), m_workers); // built for other maps
        return computeImage(xMap, yMap, imageSize, QImage());
    }

    // The contour lines Qwt traces, traced faster (see PolarContours.h).
    QwtRasterData::ContourLines renderContourLines(const QRectF& rect, const QSize& raster) const override
    {
        if (!m_raster)
            return QwtPlotSpectrogram::renderContourLines(rect, raster);
        const bool same = m_contours.asked && m_contours.rect == rect && m_contours.raster == raster;
        if (same && m_contours.builds == m_raster->builds && m_contours.levels == contourLevels()
            && m_contours.flags == conrecFlags())
            return m_contours.lines;
        m_contours = PreparedContours();
        m_contours.asked = true;
        m_contours.rect = rect;
        m_contours.raster = raster;
        m_map->fillColumns(contourColumns(rect, raster), m_workers);
        return computeContours(rect, raster);
    }

    // Qwt's contour lines, level by level with the level's pen, set straight into an image's
    // pixels when the painter allows (the same pixels; see LineRaster.h).
    void drawContourLines(QPainter* painter, const QwtScaleMap& xMap, const QwtScaleMap& yMap,
                          const QwtRasterData::ContourLines& contourLines) const override
    {
        const bool prepared = m_contours.mapped && sameMap(m_contours.xMap, xMap) && sameMap(m_contours.yMap, yMap)
            && contourLines.isSharedWith(m_contours.lines) && m_contours.segmentsReady;
        if (!prepared) {
            m_contours.mapped = true; // the next prepare maps them too
            m_contours.xMap = xMap;
            m_contours.yMap = yMap;
        }
        std::vector<std::vector<QLineF>> computed;
        if (!prepared)
            mappedSegments(xMap, yMap, contourLines, computed);
        const std::vector<std::vector<QLineF>>& segments = prepared ? m_contours.segments : computed;
        const QList<double> levels = contourLevels();
        for (int k = 0; k < levels.size(); ++k) {
            QPen pen = defaultContourPen();
            if (pen.style() == Qt::NoPen)
                pen = contourPen(levels[k]);
            if (pen.style() == Qt::NoPen)
                continue;
            painter->setPen(pen);
            const std::vector<QLineF>& lines = segments[static_cast<std::size_t>(k)];
            const std::optional<LineTarget> target = lineTarget(*painter);
            if (target)
                rasterLines(*target, lines.data(), static_cast<int>(lines.size()));
            for (const QLineF& l : lines) {
                if (!target)
                    QwtPainter::drawLine(painter, l.p1(), l.p2());
                else if (l.p1() == l.p2())
                    painter->drawLine(l); // a point, which rasterLines leaves to QPainter
            }
        }
    }

private:
    static bool sameMap(const QwtScaleMap& a, const QwtScaleMap& b)
    {
        return a.s1() == b.s1() && a.s2() == b.s2() && a.p1() == b.p1() && a.p2() == b.p2() && !a.transformation()
            && !b.transformation();
    }

    QwtRasterData::ConrecFlags conrecFlags() const
    {
        QwtRasterData::ConrecFlags flags;
        for (const auto flag : {QwtRasterData::IgnoreAllVerticesOnLevel, QwtRasterData::IgnoreOutOfRange})
            if (testConrecFlag(flag))
                flags |= flag;
        return flags;
    }

    QwtRasterData::ContourLines computeContours(const QRectF& rect, const QSize& raster) const
    {
        return polarContours(*m_raster, rect, raster, contourLevels(), conrecFlags(), m_workers, &m_room);
    }

    // The segments of each level (by its place in contourLevels()) between painter points.
    // Into `segments`, whose vectors keep their room from one step to the next.
    void mappedSegments(const QwtScaleMap& xMap, const QwtScaleMap& yMap,
                        const QwtRasterData::ContourLines& contourLines,
                        std::vector<std::vector<QLineF>>& segments) const
    {
        const QList<double> levels = contourLevels();
        segments.resize(static_cast<std::size_t>(levels.size()));
        std::vector<QPolygonF> points(segments.size());
        // Pieces of a level's segments side by side: levels differ in length by far.
        constexpr std::size_t Piece = 2048;
        struct Part {
            std::size_t level, begin, end;
        };
        std::vector<Part> parts;
        for (std::size_t k = 0; k < segments.size(); ++k) {
            points[k] = contourLines.value(levels[static_cast<int>(k)]);
            const std::size_t count = static_cast<std::size_t>(points[k].size() / 2);
            segments[k].resize(count);
            for (std::size_t begin = 0; begin < count; begin += Piece)
                parts.push_back({k, begin, std::min(count, begin + Piece)});
        }
        runParts(m_workers, parts.size(), [&](std::size_t n) {
            const Part& part = parts[n];
            const QPointF* p = points[part.level].constData();
            QLineF* out = segments[part.level].data();
            for (std::size_t i = part.begin; i < part.end; ++i)
                out[i] = QLineF(QPointF(xMap.transform(p[2 * i].x()), yMap.transform(p[2 * i].y())),
                                QPointF(xMap.transform(p[2 * i + 1].x()), yMap.transform(p[2 * i + 1].y())));
        });
    }

    // The raster cell under each of `pixels` image pixels along a map; -1 beside the raster.
    static std::vector<int> cells(const QwtScaleMap& map, int pixels, int count)
    {
        std::vector<int> index(static_cast<std::size_t>(std::max(pixels, 0)));
        for (int i = 0; i < pixels; ++i) {
            const double t = map.invTransform(i);
            index[static_cast<std::size_t>(i)] = t >= 0.0 && t < count ? static_cast<int>(t) : -1;
        }
        return index;
    }
    std::vector<int> imageColumns(const QwtScaleMap& xMap, const QSize& imageSize) const
    {
        return cells(xMap, imageSize.width(), m_raster->cols);
    }
    // The columns the contours' samples fall in (as PolarRaster::valueAt finds them).
    std::vector<int> contourColumns(const QRectF& rect, const QSize& raster) const
    {
        std::vector<int> columns;
        if (!raster.isValid())
            return columns;
        for (const double x : contourSampleXs(rect, raster.width()))
            if (x >= 0.0 && x < m_raster->cols)
                columns.push_back(static_cast<int>(x));
        return columns;
    }

    // The image, into `reuse`'s pixels when it has this size and format and no one else holds
    // them.
    QImage computeImage(const QwtScaleMap& xMap, const QwtScaleMap& yMap, const QSize& imageSize, QImage reuse) const
    {
        const std::vector<int> cols = imageColumns(xMap, imageSize);
        const std::vector<int> rows = cells(yMap, imageSize.height(), m_raster->rows);
        const QRgb outside = m_byValue[0];
        const QRgb* const byValue = m_byValue.data();
        QImage image = reuse.size() == imageSize && reuse.format() == QImage::Format_ARGB32 && reuse.isDetached()
            ? std::move(reuse)
            : QImage(imageSize, QImage::Format_ARGB32);
        uchar* const bits = image.bits();
        const qsizetype stride = image.bytesPerLine();
        splitRange(static_cast<std::size_t>(imageSize.height()), m_workers, [&](std::size_t begin, std::size_t end) {
            for (std::size_t y = begin; y < end; ++y) {
                QRgb* line = reinterpret_cast<QRgb*>(bits + static_cast<qsizetype>(y) * stride);
                const int row = rows[y];
                if (row < 0) {
                    std::fill(line, line + imageSize.width(), outside);
                    continue;
                }
                const std::uint16_t* values = m_raster->values.data() + static_cast<std::size_t>(row) * m_raster->cols;
                for (int x = 0; x < imageSize.width(); ++x) {
                    const int col = cols[static_cast<std::size_t>(x)];
                    line[x] = col < 0 ? outside : byValue[values[col]];
                }
            }
        });
        return image;
    }

    // What prepare() computed, and for what.
    struct PreparedImage {
        bool asked = false; // by a draw, for these
        QwtScaleMap xMap, yMap;
        QSize size;
        std::uint64_t builds = 0; // of the raster the image shows
        QImage image;
    };
    struct PreparedContours {
        bool asked = false;
        QRectF rect;
        QSize raster;
        QList<double> levels;
        QwtRasterData::ConrecFlags flags;
        std::uint64_t builds = 0;
        QwtRasterData::ContourLines lines;
        bool mapped = false; // a draw mapped lines through these
        QwtScaleMap xMap, yMap;
        std::vector<std::vector<QLineF>> segments; // of `lines`, mapped
        bool segmentsReady = false; // segments hold `lines`, mapped
    };
    mutable PreparedImage m_image;
    mutable PreparedContours m_contours;
    mutable ContourRoom m_room; // the contours' polygons, kept for the next tracing

    PolarMap* m_map; // filled where a paint reads columns its last build left out
    const PolarRaster* m_raster;
    const MapColours* m_colours;
    std::vector<QRgb> m_byValue; // by raster value
    Workers* m_workers = nullptr;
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

// A tick or grid line at row y of the angle axis with the angle's label left of the plot (or
// without).
void drawAngleMark(QPainter& p, const PlotScales& sc, bool grid, int y, const QString& label, bool labels)
{
    p.drawLine(sc.left, y, grid ? sc.right() : sc.left + 6, y);
    if (labels)
        p.drawText(sc.left - 7 - p.fontMetrics().horizontalAdvance(label), y + 4, label);
}

} // namespace

// What the map's picture shows beside the raster (the background, the axes with their
// labels, the angle marks, the colour bar), drawn once into an image and copied around the
// plot while nothing it shows changes: only the plot is painted anew at every step.
struct PolarMapRenderer::Kept {
    std::mutex mutex; // over the key and the image while they are checked and redrawn
    QByteArray key;
    QImage image;
};

PolarMapRenderer::PolarMapRenderer(PolarMap& map)
    : m_map(map)
    , m_barColours(std::make_unique<MapColours>())
    , m_kept(std::make_unique<Kept>())
{
    auto* colours = new MapColours();
    m_spectrogram = std::make_unique<PolarSpectrogram>(&map, colours);
    m_spectrogram->setRenderThreadCount(0); // all cores
    // Qt scales the raster-sized image to the plot faster than Qwt's own expansion.
    m_spectrogram->setPaintAttribute(QwtPlotRasterItem::PaintInDeviceResolution, false);
    m_spectrogram->setData(new PolarMapData(&map.raster()));
    m_spectrogram->setColorMap(colours);
    m_spectrogram->setDefaultContourPen(QPen(QBrush(Qt::black), 0, Qt::SolidLine));
}

PolarMapRenderer::~PolarMapRenderer() = default;

void PolarMapRenderer::setWorkers(Workers* workers)
{
    static_cast<PolarSpectrogram&>(*m_spectrogram).setWorkers(workers); // made in the constructor
}

void PolarMapRenderer::prepare() { static_cast<PolarSpectrogram&>(*m_spectrogram).prepare(); }

std::vector<int> PolarMapRenderer::columnsRead() const
{
    return static_cast<const PolarSpectrogram&>(*m_spectrogram).columnsRead();
}

void PolarMapRenderer::applyMapOptions(const MapOptions& o)
{
    const std::vector<double> levels = o.drawContours ? contourLevels(o) : std::vector<double>();
    m_spectrogram->setContourLevels(QList<double>(levels.begin(), levels.end()));
    m_spectrogram->setDisplayMode(QwtPlotSpectrogram::ContourMode, o.drawContours && !levels.empty());
}

void PolarMapRenderer::paint(QPainter& p, const PlotState& s, const PlotScales& sc, const FrequencyGrid& grid,
                             const PaintBand& band) const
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

    if (raster.valid && takesKeptImage(p, band)) {
        // Around the plot the picture is what it was; within it the raster, then the lines of
        // the axes over it, as the whole picture has them.
        paintKept(p, s, sc, yMap, band);
        clipTo(p, plot, band);
        p.fillRect(plot, Qt::white);
        m_spectrogram->draw(&p, xMap, yMap, QRectF(plot));
        paintMarks(p, s, sc, yMap, false);
        clipToBand(p, band);
        return;
    }
    fillBackground(p, s, sc);
    if (!raster.valid) {
        drawNotEnoughData(p, s, sc);
    } else {
        clipTo(p, plot, band);
        m_spectrogram->draw(&p, xMap, yMap, QRectF(plot));
        clipToBand(p, band);
    }
    paintMarks(p, s, sc, yMap, true);
    paintColourBar(p, sc);
}

void PolarMapRenderer::paintKept(QPainter& p, const PlotState& s, const PlotScales& sc, const QwtScaleMap& yMap,
                                 const PaintBand& band) const
{
    const qreal ratio = p.device()->devicePixelRatioF();
    const QImage::Format format = keptImageFormat(p);
    const MapOptions& o = m_map.options;
    QByteArray key;
    {
        QDataStream out(&key, QIODevice::WriteOnly);
        out << sc.width << sc.height << sc.left << sc.top << sc.plotWidth << sc.plotHeight << sc.freqAxis << sc.logMin
            << sc.logMax << s.freqMin << s.freqMax << s.background.rgba() << s.labelFont.toString()
            << static_cast<int>(p.renderHints()) << ratio << static_cast<int>(format) << o.autoScale << o.autoRange
            << o.refSPL << o.maxFixed << o.minFixed << o.contourStep << o.drawGrid << o.layout << yMap.p1() << yMap.p2()
            << yMap.s1() << yMap.s2();
        for (const std::string& label : s.angleLabels)
            out << QByteArray::fromStdString(label);
        for (int row : m_map.mapRows())
            out << row;
    }
    std::unique_lock<std::mutex> lock(m_kept->mutex);
    if (m_kept->image.isNull() || m_kept->key != key) {
        QImage image(QSize(qRound(sc.width * ratio), qRound(sc.height * ratio)), format);
        image.setDevicePixelRatio(ratio);
        QPainter kept(&image);
        kept.setRenderHints(p.renderHints());
        fillBackground(kept, s, sc);
        paintMarks(kept, s, sc, yMap, true);
        paintColourBar(kept, sc);
        kept.end();
        m_kept->image = image;
        m_kept->key = key;
    }
    const QImage image = m_kept->image; // shared, not copied
    lock.unlock();
    const QRect plot(sc.left, sc.top, sc.plotWidth, sc.plotHeight);
    const QRect all = band.whole() ? QRect(0, 0, sc.width, sc.height) : band.rect;
    for (const QRect& part : {QRect(QPoint(0, 0), QPoint(sc.width - 1, plot.top() - 1)),
                              QRect(QPoint(0, plot.bottom() + 1), QPoint(sc.width - 1, sc.height - 1)),
                              QRect(QPoint(0, plot.top()), QPoint(plot.left() - 1, plot.bottom())),
                              QRect(QPoint(plot.right() + 1, plot.top()), QPoint(sc.width - 1, plot.bottom()))}) {
        const QRect r = part & all;
        if (!r.isEmpty())
            drawKeptPart(p, image, r);
    }
}

// The axes' ticks and frame and the angle marks, with their labels or only their lines.
void PolarMapRenderer::paintMarks(QPainter& p, const PlotState& s, const PlotScales& sc, QwtScaleMap yMap,
                                  bool labels) const
{
    const MapOptions& o = m_map.options;
    drawAxes(p, s, sc, false, labels);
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
            drawAngleMark(p, sc, o.drawGrid, c - y, label, labels);
            if (k > 0)
                drawAngleMark(p, sc, o.drawGrid, c + y, label, labels);
        }
    } else {
        for (std::size_t k = 0; k < angles; ++k)
            drawAngleMark(p, sc, o.drawGrid, pixel(yMap.transform(mapRows[k])),
                          QString::fromStdString(s.angleLabels[k]), labels);
    }
}

// The colour bar with its labels, right of the plot.
void PolarMapRenderer::paintColourBar(QPainter& p, const PlotScales& sc) const
{
    const MapOptions& o = m_map.options;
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
