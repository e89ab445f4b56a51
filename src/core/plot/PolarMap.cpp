/*
 * Turns the total curves of one plane into a 16-bit raster of level by angle row and frequency
 * column, and derives contour levels and colour-bar labels from the same options. A build gathers
 * the totals, fixes the dB scale, prepares the spline nodes, fits every wanted column across the
 * angles and then writes the rows from those fits. The fits and the scale stay in members, so that
 * columns left out can be filled later to match. Curves are held as pointers into the store, so
 * its generation is compared before they are read again.
 */
#include "PolarMap.h"

#include "TextFormat.h"
#include "FrequencyGrid.h"
#include "ResponseStore.h"
#include "SimdLanes.h"
#include "SplitRange.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qb {

namespace {

// With fewer totals updateTotals leaves its list empty, which build takes as nothing to map.
constexpr std::size_t MinTotals = 4;

// u * RasterTop held within [0, RasterTop], NaN as 0: one value or vector lanes of several.
template <typename T>
T rasterLevel(const T& u)
{
    const T none{};
    const T top = none + RasterTop;
    // NaN fails this comparison and so becomes 0. Both limits are applied before the conversion to
    // 16 bits, which is undefined for values out of range.
    const T v = simd::select(u * top > none, u * top, none);
    return simd::select(v < top, v, top);
}

// 0 for u at or below 0 (and NaN), 65535 from 1 up, else u * RasterTop truncated.
std::uint16_t quantize(double u) { return static_cast<std::uint16_t>(rasterLevel(u)); }

} // namespace

int mapRow(double angle, const AngleSet& set, int rows)
{
    if (!(set.range > 0.0))
        return 0;
    // With minimum 0, range 180 and 91 rows, 45 degrees gives 0.25 * 90 = 22.5, so row 22. The
    // factor rows - 1 puts the highest angle on the last row.
    return static_cast<int>((angle - set.minimum) / set.range * (rows - 1));
}

double gridIndexOf(const FrequencyGrid& grid, double f)
{
    if (grid.size() < 2 || !(f > 0.0) || !(grid.front() > 0.0) || !(grid.back() > 0.0) || grid.front() == grid.back())
        return 0.0;
    // On a grid of 301 points from 20 to 20000 Hz, 200 Hz is a third of the way in log terms:
    // index 100.
    return (grid.size() - 1) * std::log(f / grid.front()) / std::log(grid.back() / grid.front());
}

std::vector<double> contourLevels(const MapOptions& o)
{
    std::vector<double> levels;
    // A span of 30 dB in steps of 3 gives s = 6553.6 and ten levels, 0 to 58982.4. A step of 0
    // makes s 0, which would keep the loop below from ending.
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
    // Labels are relative: 0 is the highest level on the automatic scale and refSPL on the fixed
    // one.
    double value = o.autoScale ? 0.0 : o.maxFixed;
    // y stays fractional and is rounded only for use, so rounding errors do not add up from label
    // to label.
    for (double y = top; std::lround(y) <= plotHeight; y += spacing) {
        // Repeated subtraction can miss zero by a tiny remainder, which would otherwise be printed
        // in exponent form.
        const QString text = std::fabs(value) <= 1e-5 ? QStringLiteral("0") : printfText("%+g", value);
        labels.push_back({static_cast<int>(std::lround(y)), text});
        value -= o.contourStep;
    }
    return labels;
}

PolarMap::PolarMap(int rows, int cols)
{
    m_raster.rows = std::max(rows, 2);
    // A negative count would become a huge size in the assign below.
    m_raster.cols = std::max(cols, 0);
    m_raster.values.assign(static_cast<std::size_t>(m_raster.rows) * m_raster.cols, 0);
}

void PolarMap::updateTotals(const ResponseStore& store, Plane plane)
{
    // Compared before m_store is overwritten, while it still names the store used so far.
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
    // prepareNodes merges only neighbours with equal rows, so the order matters beyond the spline
    // itself.
    std::stable_sort(m_mapTotals.begin(), m_mapTotals.end(),
                     [](const ResponseCurve* a, const ResponseCurve* b) { return a->polarRow < b->polarRow; });
}

void PolarMap::computeRows(const AngleSet& set)
{
    m_mapRows.clear();
    for (const std::string& label : set.labels)
        m_mapRows.push_back(mapRow(std::strtod(label.c_str(), nullptr), set, m_raster.rows));
}

void PolarMap::build(const ResponseStore& store, Plane plane, Workers* workers)
{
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
        // With the default options the top is 80 + 3 = 83 dB, the span 36 dB and the bottom 47 dB.
        top = options.refSPL + options.maxFixed;
    }
    // Kept for fillColumns, which must use this scale even if the options have changed since.
    m_span = options.span();
    m_bottom = top - m_span;
    prepareNodes();
    // Every mark is dropped, since values from an earlier build may belong to another scale.
    m_filled.assign(static_cast<std::size_t>(m_raster.cols), 0);
    if (m_wanted.empty()) {
        std::vector<int> all(static_cast<std::size_t>(m_raster.cols));
        for (int c = 0; c < m_raster.cols; ++c)
            all[static_cast<std::size_t>(c)] = c;
        fill(all, workers);
    } else {
        fill(m_wanted, workers);
    }
    m_raster.valid = true;
    ++m_raster.builds;
    m_builtGeneration = store.generation();
}

void PolarMap::wantColumns(std::vector<int> columns)
{
    columns.erase(std::remove_if(columns.begin(), columns.end(), [this](int c) { return c < 0 || c >= m_raster.cols; }),
                  columns.end());
    std::sort(columns.begin(), columns.end());
    // fill needs ascending columns without duplicates: a repeated one would be fitted twice,
    // possibly by two workers at once. If no column is left, the empty list stands for all of
    // them.
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    m_wanted = std::move(columns);
}

void PolarMap::fillColumns(const std::vector<int>& columns, Workers* workers)
{
    // The generation check comes before any use of m_mapTotals, whose pointers may dangle once the
    // store has dropped curves.
    if (!m_raster.valid || !m_store || m_store->generation() != m_builtGeneration || m_mapTotals.empty())
        return;
    std::vector<int> missing;
    for (int c : columns)
        if (c >= 0 && c < m_raster.cols && !m_filled[static_cast<std::size_t>(c)])
            missing.push_back(c);
    if (missing.empty())
        return;
    std::sort(missing.begin(), missing.end());
    missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
    fill(missing, workers);
}

void PolarMap::fill(const std::vector<int>& columns, Workers* workers)
{
    // Each column's fit is its own: runs of columns side by side, each with scratch of its own.
    splitRange(columns.size(), workers, [&](std::size_t begin, std::size_t end) {
        // setValues changes the spline, so each range works on a copy that already has the nodes.
        NaturalSpline spline = m_spline;
        std::vector<double> values;
        for (std::size_t k = begin; k < end; ++k)
            fitColumn(columns[k], m_bottom, m_span, spline, values);
    });
    // Neighbouring columns are joined into half-open runs: 2, 3, 4, 8 become [2, 5) and [8, 9).
    std::vector<std::pair<int, int>> runs;
    for (int c : columns) {
        if (!runs.empty() && runs.back().second == c)
            ++runs.back().second;
        else
            runs.emplace_back(c, c + 1);
        m_filled[static_cast<std::size_t>(c)] = 1;
    }
    fillRows(runs, workers);
}

void PolarMap::prepareNodes()
{
    // Totals sharing a row become one node holding their mean, which keeps the spline
    // defined where two angles fall on one row.
    m_nodeRows.clear();
    m_nodeShares.clear();
    for (const ResponseCurve* c : m_mapTotals) {
        // Totals on rows 10, 10 and 25 give the nodes 10 and 25 with shares 2 and 1.
        if (!m_nodeRows.empty() && m_nodeRows.back() == c->polarRow) {
            ++m_nodeShares.back();
            continue;
        }
        m_nodeRows.push_back(c->polarRow);
        m_nodeShares.push_back(1);
    }
    m_spline.setNodes(m_nodeRows);
    m_fitValues.resize(m_nodeRows.size() * static_cast<std::size_t>(m_raster.cols));
    m_fitCurvatures.resize(m_fitValues.size());
    m_probes.resize(static_cast<std::size_t>(m_raster.rows));
    for (int k = 0; k < m_raster.rows; ++k)
        m_probes[static_cast<std::size_t>(k)] = m_spline.probe(k);
}

void PolarMap::fitColumn(int col, double bottom, double span, NaturalSpline& spline, std::vector<double>& values)
{
    values.assign(m_nodeRows.size(), 0.0);
    // Runs on across the nodes, following the order in which prepareNodes counted the shares.
    std::size_t total = 0;
    for (std::size_t node = 0; node < m_nodeRows.size(); ++node) {
        double sum = 0.0;
        for (int k = 0; k < m_nodeShares[node]; ++k, ++total) {
            const std::vector<DisplayPoint>& pts = m_mapTotals[total]->display.points;
            // A curve with no point for this column counts as lying at the bottom of the scale. At
            // bottom 47 and span 36, a level of 62 dB adds 15 / 36, about 0.417; values outside 0
            // to 1 are clamped only after the spline.
            const double level = col < static_cast<int>(pts.size()) ? pts[static_cast<std::size_t>(col)].first : bottom;
            // A scale without span shows everything at or above its top in the top colour.
            sum += span != 0.0 ? (level - bottom) / span : (level >= bottom ? 1.0 : 0.0);
        }
        values[node] = sum / m_nodeShares[node];
    }
    spline.setValues(values);
    const std::size_t cols = static_cast<std::size_t>(m_raster.cols);
    const std::vector<double>& curvatures = spline.secondDerivatives();
    for (std::size_t node = 0; node < m_nodeRows.size(); ++node) {
        // A column writes only its own slots, so ranges of columns can run side by side.
        m_fitValues[node * cols + static_cast<std::size_t>(col)] = values[node];
        m_fitCurvatures[node * cols + static_cast<std::size_t>(col)] = curvatures[node];
    }
}

void PolarMap::fillRow(std::size_t probe, int row, const std::vector<std::pair<int, int>>& runs)
{
    // NaturalSpline::at, for every column of the runs: two columns at a time in vector lanes.
    const NaturalSpline::Probe& p = m_probes[probe];
    const std::size_t cols = static_cast<std::size_t>(m_raster.cols);
    // A node's values lie next to each other across the columns, which lets the loop load two
    // columns at once.
    const double* yLo = m_fitValues.data() + p.lo * cols;
    const double* yHi = m_fitValues.data() + p.hi * cols;
    const double* cLo = m_fitCurvatures.data() + p.lo * cols;
    const double* cHi = m_fitCurvatures.data() + p.hi * cols;
    std::uint16_t* out = m_raster.values.data() + static_cast<std::size_t>(row) * cols;
    using simd::V2;
    for (const auto& [first, end] : runs) {
        std::size_t c = static_cast<std::size_t>(first);
        const std::size_t stop = static_cast<std::size_t>(end);
        // A run [3, 8) takes the pairs 3-4 and 5-6 here and leaves column 7 to the single-value
        // loop.
        for (; c + 2 <= stop; c += 2) {
            V2 lo, hi, curveLo, curveHi;
            simd::load(lo, yLo + c);
            simd::load(hi, yHi + c);
            simd::load(curveLo, cLo + c);
            simd::load(curveHi, cHi + c);
            const V2 level = rasterLevel(NaturalSpline::combine(p, lo, hi, curveLo, curveHi));
            out[c] = static_cast<std::uint16_t>(level[0]);
            out[c + 1] = static_cast<std::uint16_t>(level[1]);
        }
        for (; c < stop; ++c)
            out[c] = quantize(NaturalSpline::combine(p, yLo[c], yHi[c], cLo[c], cHi[c]));
    }
}

void PolarMap::fillRows(const std::vector<std::pair<int, int>>& runs, Workers* workers)
{
    const int n = m_raster.rows;
    const std::size_t cols = static_cast<std::size_t>(m_raster.cols);
    std::uint16_t* values = m_raster.values.data();
    const auto copyRow = [values, cols, &runs](int from, int to) {
        for (const auto& [first, end] : runs)
            std::copy(values + static_cast<std::size_t>(from) * cols + first,
                      values + static_cast<std::size_t>(from) * cols + end,
                      values + static_cast<std::size_t>(to) * cols + first);
    };
    // The top and bottom layouts get the same raster, with probe k in row k.
    if (options.layout != MapLayoutMirror) {
        splitRange(static_cast<std::size_t>(n), workers, [this, &runs](std::size_t begin, std::size_t end) {
            for (std::size_t k = begin; k < end; ++k)
                fillRow(k, static_cast<int>(k), runs);
        });
        return;
    }
    // Mirror: the angle range is squeezed into the lower half, lowest angle in the middle,
    // and the upper half is its mirror image. Two probes fall on most rows: the row shows the
    // later one, which alone fills it (so that the runs never share a row).
    splitRange(static_cast<std::size_t>(n), workers, [this, n, &runs](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            // With n = 6, probes 0, 2 and 4 fill rows 3, 4 and 5; 1 and 3 give way to their
            // successors, and 5 lands on row 6, outside the raster.
            const int row = (n + static_cast<int>(k) + 1) / 2;
            const int next = (n + static_cast<int>(k) + 2) / 2;
            if (row < n && (next != row || k + 1 == static_cast<std::size_t>(n)))
                fillRow(k, row, runs);
        }
    });
    // Reads the finished lower half, so it has to follow the split above. With n = 6, row 5 goes
    // to 0, 4 to 1 and 3 to 2.
    for (int k = 0; k < n / 2; ++k)
        copyRow(n - 1 - k, k);
    // With an odd row count neither half reaches the middle row: it repeats its lower neighbour,
    // the lowest angle, instead of keeping stale values.
    if (n % 2 == 1)
        copyRow(n / 2 + 1, n / 2);
}

} // namespace qb
