/*
 * Builds the raster behind the polar map, with angles as rows and grid frequencies as columns.
 * updateTotals gathers one plane's total curves sorted by row, prepareNodes merges those sharing a
 * row, and buildColumn fits a spline through each frequency's levels and stores it quantised. The
 * totals are pointers into the ResponseStore, so its generation is checked before they are used
 * again. Contour levels and colour-bar labels come from the same span and step in MapOptions.
 */
#include "PolarMap.h"

#include "TextFormat.h"
#include "FrequencyGrid.h"
#include "ResponseStore.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qb {

namespace {

constexpr std::size_t MinTotals = 4;

// Clamps before converting, because casting a double outside the target's range is undefined.
// Inside it truncates: 0.5 becomes 32767.
std::uint16_t quantize(double u)
{
    if (!(u > 0.0)) // also NaN
        return 0;
    if (u >= 1.0)
        return 65535;
    return static_cast<std::uint16_t>(u * RasterTop);
}

} // namespace

int mapRow(double angle, const AngleSet& set, int rows)
{
    if (!(set.range > 0.0))
        return 0;
    return static_cast<int>((angle - set.minimum) / set.range * (rows - 1));
}

double gridIndexOf(const FrequencyGrid& grid, double f)
{
    if (grid.size() < 2 || !(f > 0.0) || !(grid.front() > 0.0) || !(grid.back() > 0.0) || grid.front() == grid.back())
        return 0.0;
    return (grid.size() - 1) * std::log(f / grid.front()) / std::log(grid.back() / grid.front());
}

std::vector<double> contourLevels(const MapOptions& o)
{
    std::vector<double> levels;
    // A span of 30 with a step of 3 gives s = 6553.6 and ten levels, the last at 58982.4. A zero
    // step makes s zero and a zero span makes it infinite; both are rejected below.
    const double s = 65536.0 / (o.span() / o.contourStep);
    if (!(s > 0.0) || !std::isfinite(s))
        return levels;
    // Multiples rather than sums, so that rounding adds no level just below the top.
    for (int k = 0; k * s < 65536.0; ++k)
        levels.push_back(k * s);
    return levels;
}

std::vector<ColourBarLabel> colourBarLabels(const MapOptions& o, int top, int plotHeight)
{
    std::vector<ColourBarLabel> labels;
    const double spacing = plotHeight / (o.span() / o.contourStep);
    if (!(spacing > 0.0) || !std::isfinite(spacing))
        return labels;
    double value = o.autoScale ? 0.0 : o.maxFixed;
    for (double y = top; std::lround(y) <= plotHeight; y += spacing) {
        // Repeated subtraction can leave a tiny remainder where zero is meant, which would print
        // as something like -1e-16.
        const QString text = std::fabs(value) <= 1e-5 ? QStringLiteral("0") : printfText("%+g", value);
        labels.push_back({static_cast<int>(std::lround(y)), text});
        value -= o.contourStep;
    }
    return labels;
}

PolarMap::PolarMap(int rows, int cols)
{
    m_raster.rows = std::max(rows, 2);
    m_raster.cols = std::max(cols, 0);
    m_raster.values.assign(static_cast<std::size_t>(m_raster.rows) * m_raster.cols, 0);
}

void PolarMap::updateTotals(const ResponseStore& store, Plane plane)
{
    // Compares with the generation of the last build, not of the last gathering, so regathering
    // from an unchanged store keeps a valid raster.
    if (m_raster.valid && (m_store != &store || store.generation() != m_builtGeneration))
        m_raster.valid = false;
    m_store = &store;
    m_storeGeneration = store.generation();
    const CurveKind kind = plane == Plane::H ? CurveKind::TotalH : CurveKind::TotalV;
    m_mapTotals.clear();
    for (const auto& entry : store.curves())
        if (entry.second.valid && entry.second.kind == kind)
            m_mapTotals.push_back(&entry.second);
    if (m_mapTotals.size() < MinTotals) {
        m_mapTotals.clear();
        return;
    }
    // prepareNodes merges only neighbours, so totals with equal rows must end up side by side.
    std::stable_sort(m_mapTotals.begin(), m_mapTotals.end(),
                     [](const ResponseCurve* a, const ResponseCurve* b) { return a->polarRow < b->polarRow; });
}

void PolarMap::computeRows(const AngleSet& set)
{
    m_mapRows.clear();
    for (const std::string& label : set.labels)
        m_mapRows.push_back(mapRow(std::strtod(label.c_str(), nullptr), set, m_raster.rows));
}

void PolarMap::build(const ResponseStore& store, Plane plane)
{
    // The plane is used only when the totals are gathered again; after switching planes on an
    // unchanged store, updateTotals has to be called first.
    if (m_store != &store || store.generation() != m_storeGeneration)
        updateTotals(store, plane);
    if (m_mapTotals.empty()) {
        m_raster.valid = false;
        return;
    }
    double top = -1000000.0;
    if (options.autoScale) {
        for (const ResponseCurve* c : m_mapTotals)
            top = std::max(top, c->display.maximum);
    } else {
        top = options.refSPL + options.maxFixed;
    }
    const double span = options.span();
    prepareNodes();
    for (int col = 0; col < m_raster.cols; ++col)
        buildColumn(col, top - span, span);
    m_raster.valid = true;
    m_builtGeneration = store.generation();
}

void PolarMap::prepareNodes()
{
    // Totals sharing a row become one node holding their mean, which keeps the spline
    // defined where two angles fall on one row.
    m_nodeRows.clear();
    m_nodeShares.clear();
    // Rows 0, 0, 10 become nodes 0 and 10 with shares 2 and 1. buildColumn walks the totals in
    // this same order to find each node's members.
    for (const ResponseCurve* c : m_mapTotals) {
        if (!m_nodeRows.empty() && m_nodeRows.back() == c->polarRow) {
            ++m_nodeShares.back();
            continue;
        }
        m_nodeRows.push_back(c->polarRow);
        m_nodeShares.push_back(1);
    }
    m_spline.setNodes(m_nodeRows);
    m_probes.resize(static_cast<std::size_t>(m_raster.rows));
    for (int k = 0; k < m_raster.rows; ++k)
        m_probes[static_cast<std::size_t>(k)] = m_spline.probe(k);
}

void PolarMap::buildColumn(int col, double bottom, double span)
{
    m_nodeValues.assign(m_nodeRows.size(), 0.0);
    std::size_t total = 0;
    for (std::size_t node = 0; node < m_nodeRows.size(); ++node) {
        double sum = 0.0;
        for (int k = 0; k < m_nodeShares[node]; ++k, ++total) {
            const std::vector<DisplayPoint>& pts = m_mapTotals[total]->display.points;
            // A curve with fewer points than the map has columns counts as the bottom of the scale
            // there.
            const double level = col < static_cast<int>(pts.size()) ? pts[static_cast<std::size_t>(col)].first : bottom;
            // A scale without span shows everything at or above its top in the top colour.
            sum += span != 0.0 ? (level - bottom) / span : (level >= bottom ? 1.0 : 0.0);
        }
        m_nodeValues[node] = sum / m_nodeShares[node];
    }
    m_spline.setValues(m_nodeValues);

    const int n = m_raster.rows;
    const int cols = m_raster.cols;
    // Points at this column in row 0; adding cols moves down one row.
    std::uint16_t* out = m_raster.values.data() + col;
    // The top and bottom layouts fill the raster identically.
    if (options.layout != MapLayoutMirror) {
        for (int k = 0; k < n; ++k)
            out[static_cast<std::size_t>(k) * cols] = quantize(m_spline.at(m_probes[static_cast<std::size_t>(k)]));
        return;
    }
    // Mirror: the angle range is squeezed into the lower half, lowest angle in the middle,
    // and the upper half is its mirror image.
    for (int k = 0; k < n; ++k) {
        // Two rows of the fit share one target and the later one wins. With n = 4, k = 0 goes to
        // row 2, k = 1 and then 2 to row 3, and k = 3 ends the loop; rows 0 and 1 then copy rows 3
        // and 2.
        const int row = (n + k + 1) / 2;
        if (row >= n)
            break;
        out[static_cast<std::size_t>(row) * cols] = quantize(m_spline.at(m_probes[static_cast<std::size_t>(k)]));
    }
    for (int k = 0; k < n / 2; ++k)
        out[static_cast<std::size_t>(k) * cols] = out[static_cast<std::size_t>(n - 1 - k) * cols];
    // With an odd row count neither half reaches the middle row: it repeats its lower neighbour,
    // the lowest angle, instead of keeping stale values.
    if (n % 2 == 1)
        out[static_cast<std::size_t>(n / 2) * cols] = out[static_cast<std::size_t>(n / 2 + 1) * cols];
}

} // namespace qb
