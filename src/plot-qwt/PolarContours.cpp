#include "PolarContours.h"

#include "PolarMap.h"
#include "SplitRange.h"

#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace qb {

namespace {

struct Vertex {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// -1, 0 or 1 as z lies below, on or above the level.
int side(double z, double level) { return z > level ? 1 : (z < level ? -1 : 0); }

// Where the level crosses the edge from a to b, by the same sums as Qwt's.
QPointF crossing(const Vertex& a, const Vertex& b, double level)
{
    const double h1 = a.z - level;
    const double h2 = b.z - level;
    return QPointF((h2 * a.x - h1 * b.x) / (h2 - h1), (h2 * a.y - h1 * b.y) / (h2 - h1));
}

QPointF point(const Vertex& v) { return QPointF(v.x, v.y); }

// The segment of the level through the triangle v, appended to `lines`; CONREC's case table.
void traceTriangle(const Vertex v[3], double level, bool ignoreOnLevel, QPolygonF& lines)
{
    static const int cases[3][3][3] = {
        {{0, 0, 8}, {0, 2, 5}, {7, 6, 9}}, {{0, 3, 4}, {1, 10, 1}, {4, 3, 0}}, {{9, 6, 7}, {5, 2, 0}, {8, 0, 0}}};
    QPointF a;
    QPointF b;
    switch (cases[side(v[0].z, level) + 1][side(v[1].z, level) + 1][side(v[2].z, level) + 1]) {
    case 1:
        a = point(v[0]);
        b = point(v[1]);
        break;
    case 2:
        a = point(v[1]);
        b = point(v[2]);
        break;
    case 3:
        a = point(v[2]);
        b = point(v[0]);
        break;
    case 4:
        a = point(v[0]);
        b = crossing(v[1], v[2], level);
        break;
    case 5:
        a = point(v[1]);
        b = crossing(v[2], v[0], level);
        break;
    case 6:
        a = point(v[2]);
        b = crossing(v[0], v[1], level);
        break;
    case 7:
        a = crossing(v[0], v[1], level);
        b = crossing(v[1], v[2], level);
        break;
    case 8:
        a = crossing(v[1], v[2], level);
        b = crossing(v[2], v[0], level);
        break;
    case 9:
        a = crossing(v[2], v[0], level);
        b = crossing(v[0], v[1], level);
        break;
    case 10: // the whole triangle on the level
        if (ignoreOnLevel)
            return;
        a = point(v[2]);
        b = point(v[0]);
        break;
    default: return;
    }
    lines += a;
    lines += b;
}

} // namespace

std::vector<double> contourSampleXs(const QRectF& area, int width)
{
    std::vector<double> xs(static_cast<std::size_t>(std::max(width, 1)));
    const double dx = area.width() / std::max(width, 1);
    xs[0] = area.x() + 0 * dx;
    for (int x = 0; x + 1 < width; ++x)
        xs[static_cast<std::size_t>(x) + 1] = area.x() + x * dx + dx;
    return xs;
}

QwtRasterData::ContourLines polarContours(const PolarRaster& r, const QRectF& area, const QSize& raster,
                                          const QList<double>& levels, QwtRasterData::ConrecFlags flags,
                                          Workers* workers, ContourRoom* room)
{
    QwtRasterData::ContourLines result;
    if (levels.isEmpty() || !area.isValid() || !raster.isValid())
        return result;
    const int width = raster.width();
    const int height = raster.height();
    const double dx = area.width() / width;
    const double dy = area.height() / height;
    const bool ignoreOnLevel = flags & QwtRasterData::IgnoreAllVerticesOnLevel;
    // IgnoreOutOfRange never drops a cell here: every value lies in the data's z interval,
    // 0 to RasterTop.

    // The sample positions as Qwt sums them; likewise the bottom of each row of cells.
    const std::vector<double> xs = contourSampleXs(area, width);
    std::vector<double> centresX(xs.size());
    for (int x = 0; x + 1 < width; ++x)
        centresX[static_cast<std::size_t>(x)] = area.x() + x * dx + 0.5 * dx;

    // Equal levels share one polygon, as they share one key.
    const int count = levels.size();
    std::vector<int> slot(static_cast<std::size_t>(count));
    for (int l = 0; l < count; ++l)
        slot[static_cast<std::size_t>(l)] =
            l > 0 && levels[l] == levels[l - 1] ? slot[static_cast<std::size_t>(l) - 1] : l;
    const bool sorted = std::is_sorted(levels.begin(), levels.end());
    constexpr double infinity = std::numeric_limits<double>::infinity();

    // The rows of cells [begin, end): their segments by level slot, and the slots they span.
    struct Run {
        std::vector<QPolygonF>* lines = nullptr;
        std::vector<char> spanned;
    };
    const std::size_t rows = static_cast<std::size_t>(std::max(height - 1, 0));
    const std::size_t parts =
        std::min<std::size_t>(static_cast<std::size_t>(threadsOf(workers)), std::max<std::size_t>(rows, 1));
    std::vector<std::vector<QPolygonF>> ownRuns;
    std::vector<std::vector<QPolygonF>>& runLines = room ? room->runs : ownRuns;
    if (runLines.size() < parts)
        runLines.resize(parts);
    std::vector<Run> runs(parts);
    for (std::size_t k = 0; k < parts; ++k) {
        runs[k].lines = &runLines[k];
        runLines[k].resize(static_cast<std::size_t>(count));
        for (QPolygonF& polygon : runLines[k])
            polygon.clear(); // keeps its room
    }
    splitRange(rows, parts, workers, [&](std::size_t part, std::size_t begin, std::size_t end) {
        std::vector<QPolygonF>& lines = *runs[part].lines;
        std::vector<char>& spanned = runs[part].spanned;
        spanned.assign(static_cast<std::size_t>(count), 0);
        // Between two neighbouring levels (exclusive) of the last cell looked up: a cell within it
        // spans no level, as most neighbours of a cell without a line do.
        double bandLow = infinity, bandHigh = -infinity;

        std::vector<double> top(xs.size());
        std::vector<double> bottom(xs.size());
        for (int y = static_cast<int>(begin); y < static_cast<int>(end); ++y) {
            const double rowTop = area.y() + y * dy;
            const double rowBottom = rowTop + dy;
            const double centreY = rowTop + 0.5 * dy;
            for (int x = 0; x < width; ++x) {
                top[static_cast<std::size_t>(x)] = r.valueAt(xs[static_cast<std::size_t>(x)], rowTop);
                bottom[static_cast<std::size_t>(x)] = r.valueAt(xs[static_cast<std::size_t>(x)], rowBottom);
            }
            for (int x = 0; x + 1 < width; ++x) {
                const std::size_t i = static_cast<std::size_t>(x);
                // Centre, top left, top right, bottom right, bottom left.
                const double z1 = top[i], z2 = top[i + 1], z3 = bottom[i + 1], z4 = bottom[i];
                const double zMin = std::min(std::min(z1, z2), std::min(z3, z4));
                const double zMax = std::max(std::max(z1, z2), std::max(z3, z4));
                if (bandLow < zMin && zMax < bandHigh)
                    continue;
                const double zSum = z1 + z2 + z3 + z4;
                if (std::isnan(zSum) || zMax < levels.front() || zMin > levels.back())
                    continue;
                int l = 0;
                if (sorted) {
                    l = static_cast<int>(std::lower_bound(levels.begin(), levels.end(), zMin) - levels.begin());
                    bandLow = l > 0 ? levels[l - 1] : -infinity;
                    bandHigh = l < count ? levels[l] : infinity;
                    if (l == count || levels[l] > zMax)
                        continue;
                }
                const Vertex v[5] = {{centresX[i], centreY, 0.25 * zSum},
                                     {xs[i], rowTop, z1},
                                     {xs[i + 1], rowTop, z2},
                                     {xs[i + 1], rowBottom, z3},
                                     {xs[i], rowBottom, z4}};
                for (; l < count; ++l) {
                    const double level = levels[l];
                    if (level > zMax && sorted)
                        break;
                    if (level < zMin || level > zMax)
                        continue;
                    const std::size_t s = static_cast<std::size_t>(slot[static_cast<std::size_t>(l)]);
                    spanned[s] = 1;
                    for (int m = 1; m <= 4; ++m) {
                        const Vertex t[3] = {v[m], v[0], v[m != 4 ? m + 1 : 1]};
                        traceTriangle(t, level, ignoreOnLevel, lines[s]);
                    }
                }
            }
        }
    });
    // Each level's segments joined run after run, the levels side by side, into the last
    // result's polygons where no one holds them any more.
    std::vector<QPolygonF> joined(static_cast<std::size_t>(count));
    if (room) {
        for (int l = 0; l < count; ++l) {
            if (slot[static_cast<std::size_t>(l)] != l || !room->last.contains(levels[l]))
                continue;
            QPolygonF kept = room->last.take(levels[l]);
            if (kept.isDetached())
                joined[static_cast<std::size_t>(l)] = std::move(kept);
        }
        room->last.clear();
    }
    std::vector<char> spanned(static_cast<std::size_t>(count), 0);
    runParts(workers, static_cast<std::size_t>(count), [&](std::size_t s) {
        if (slot[s] != static_cast<int>(s))
            return; // a level equal to the one before: its slot is that level's
        std::size_t points = 0;
        for (const Run& run : runs) {
            spanned[s] = spanned[s] || (!run.spanned.empty() && run.spanned[s]);
            points += static_cast<std::size_t>((*run.lines)[s].size());
        }
        QPolygonF& lines = joined[s];
        lines.clear(); // keeps its room
        lines.reserve(static_cast<int>(points));
        for (const Run& run : runs)
            lines += (*run.lines)[s];
    });
    for (int l = 0; l < count; ++l) {
        const std::size_t s = static_cast<std::size_t>(l);
        if (slot[s] == l && spanned[s])
            result.insert(levels[l], joined[s]);
    }
    return result;
}

} // namespace qb
