// The map's own contour tracing must give what Qwt's tracing gives on the same raster, to the
// bit and in the same order: the lines are drawn from these segments, antialiased.
#include "PolarContours.h"
#include "PolarMap.h"
#include "PolarMapData.h"
#include "Workers.h"

#include <QRectF>
#include <QSize>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

using namespace qb;

namespace {

PolarRaster rasterOf(int rows, int cols, const std::function<std::uint16_t(int, int)>& value)
{
    PolarRaster r;
    r.rows = rows;
    r.cols = cols;
    r.valid = true;
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col)
            r.values.push_back(value(row, col));
    return r;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every level's key and every point, bit for bit (QPointF's own comparison is fuzzy).
void expectSameLines(const QwtRasterData::ContourLines& expected, const QwtRasterData::ContourLines& actual)
{
    ASSERT_EQ(expected.keys(), actual.keys());
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const QPolygonF& want = it.value();
        const QPolygonF& got = actual.value(it.key());
        ASSERT_EQ(want.size(), got.size()) << "level " << it.key();
        for (int i = 0; i < want.size(); ++i)
            ASSERT_TRUE(sameBits(want[i].x(), got[i].x()) && sameBits(want[i].y(), got[i].y()))
                << "level " << it.key() << " point " << i << ": (" << want[i].x() << ", " << want[i].y()
                << ") traced as (" << got[i].x() << ", " << got[i].y() << ")";
    }
}

struct Case {
    const char* name;
    QRectF area;
    QSize samples;
    QList<double> levels;
};

} // namespace

TEST(PolarContours, SameSegmentsAsQwtTraces)
{
    std::mt19937 rng(7);
    // Few distinct values, many of them on a level: every case of a triangle against a level,
    // whole cells on a level, and cells between levels.
    std::uniform_int_distribution<int> pick(0, 3);
    const PolarRaster steps = rasterOf(23, 41, [&](int, int) { return static_cast<std::uint16_t>(pick(rng) * 100); });
    // A smooth field like a map's, with the map's own levels.
    const PolarRaster smooth = rasterOf(91, 2000, [](int row, int col) {
        const double u = 0.5 + 0.45 * std::sin(row * 0.07 + col * 0.004) * std::cos(col * 0.011 - row * 0.05);
        return static_cast<std::uint16_t>(u * RasterTop);
    });
    MapOptions options;
    const std::vector<double> mapLevels = contourLevels(options);
    ASSERT_GT(mapLevels.size(), 3u);

    const Case stepCases[] = {
        {"one sample per cell", QRectF(0, 0, 41, 23), QSize(41, 23), {100, 200}},
        {"samples past the raster's far edges", QRectF(0, 0, 41, 23), QSize(42, 24), {0, 100, 200, 300}},
        {"fractional area beyond every edge", QRectF(-1.3, -0.7, 43.1, 24.9), QSize(57, 31), {50, 100, 250}},
        {"fewer samples than cells", QRectF(0.4, 0.2, 40, 22), QSize(13, 9), {100, 150, 300}},
        {"levels below and above every value", QRectF(0, 0, 41, 23), QSize(41, 23), {-5, 0, 300, 301}},
        {"a level twice", QRectF(0, 0, 41, 23), QSize(30, 20), {100, 100, 200}},
        {"levels out of order", QRectF(0, 0, 41, 23), QSize(30, 20), {200, 100, 300}},
    };
    for (const Case& c : stepCases)
        for (const bool ignoreOnLevel : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (ignoreOnLevel ? ", cells on a level ignored" : ""));
            QwtRasterData::ConrecFlags flags;
            if (ignoreOnLevel)
                flags |= QwtRasterData::IgnoreAllVerticesOnLevel;
            const PolarMapData data(&steps);
            expectSameLines(data.contourLines(c.area, c.samples, c.levels, flags),
                            polarContours(steps, c.area, c.samples, c.levels, flags));
        }

    const QList<double> levels(mapLevels.begin(), mapLevels.end());
    const PolarMapData data(&smooth);
    ContourRoom room; // kept from one tracing to the next, whatever it traced before
    for (const auto& [area, samples] : {std::pair{QRectF(0, 0, 2000, 91), QSize(450, 91)},
                                        std::pair{QRectF(120.25, 0, 1700.5, 91), QSize(800, 250)}}) {
        const QwtRasterData::ConrecFlags flags = QwtRasterData::IgnoreAllVerticesOnLevel;
        const QwtRasterData::ContourLines expected = data.contourLines(area, samples, levels, flags);
        ASSERT_GT(expected.size(), 3);
        expectSameLines(expected, polarContours(smooth, area, samples, levels, flags));
        // Traced by runs of rows on several threads, the runs' segments joined in order.
        Workers workers(4);
        expectSameLines(expected, polarContours(smooth, area, samples, levels, flags, &workers));
        // Into the room of the last tracing, handed back, or still held by the caller (then
        // left as it is).
        QwtRasterData::ContourLines held;
        for (const bool handBack : {true, false, true, true}) {
            QwtRasterData::ContourLines lines = polarContours(smooth, area, samples, levels, flags, &workers, &room);
            expectSameLines(expected, lines);
            if (handBack) {
                room.last = std::move(lines);
            } else {
                held = lines;
                room.last = lines;
            }
        }
        expectSameLines(expected, held);
    }
}
