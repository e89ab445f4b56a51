#pragma once

#include "NaturalSpline.h"
#include "Plane.h"

#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

namespace qb {

class FrequencyGrid;
class ResponseStore;
class Workers;
struct AngleSet;
struct ResponseCurve;

enum MapLayout : int {
    MapLayoutTop = 0, // lowest angle on top
    MapLayoutBottom = 1, // lowest angle at the bottom
    MapLayoutMirror = 2, // lowest angle in the middle, the map mirrored about it
};

// Options of the polar map (levels in dB).
struct MapOptions {
    bool autoScale = true; // 0 dB = the highest level of all totals; else fixed around refSPL
    double autoRange = 30.0; // span of the automatic scale
    double refSPL = 80.0; // reference of the fixed scale
    double maxFixed = 3.0; // top of the fixed scale relative to refSPL
    double minFixed = -33.0; // bottom of the fixed scale relative to refSPL
    bool drawContours = true;
    double contourStep = 3.0; // between contour lines and colour-bar labels
    bool drawGrid = true; // angle grid lines across the map instead of short ticks
    int layout = MapLayoutBottom;

    // dB span of the colours: autoRange, or maxFixed - minFixed.
    double span() const { return autoScale ? autoRange : maxFixed - minFixed; }
};

// The map's rows (angles, N) by columns (grid frequencies, G), row-major, 0 ... 65535.
struct PolarRaster {
    int rows = 0;
    int cols = 0;
    std::vector<std::uint16_t> values;
    bool valid = false;
    std::uint64_t builds = 0; // counts the builds, so that what was drawn from the values can tell

    std::uint16_t at(int row, int col) const { return values[static_cast<std::size_t>(row) * cols + col]; }
    // The value of the cell holding the point (x, y) of raster space, where cell (row, col)
    // covers [col, col + 1) x [row, row + 1); 0 outside the raster.
    double valueAt(double x, double y) const
    {
        if (!(x >= 0.0 && x < cols) || !(y >= 0.0 && y < rows))
            return 0.0;
        return at(static_cast<int>(y), static_cast<int>(x));
    }
};
constexpr double RasterTop = 65535.0;

// Map row of an angle of the set: trunc((angle - minimum) / range * (rows - 1)); 0 for a set
// without range.
int mapRow(double angle, const AngleSet& set, int rows);

// The fractional grid index of frequency f on the logarithmic grid (grid frequency i is at
// i), so that the map's columns line up with the frequency axis between grid points too.
// 0 for a grid of fewer than two distinct frequencies or f at or below 0.
double gridIndexOf(const FrequencyGrid& grid, double f);

// Contour levels in raster units, one per contourStep of the span from 0 up: 0, s, 2s, ...
// below 65536. None when the step or the span is not positive.
std::vector<double> contourLevels(const MapOptions& o);

// Colour-bar labels, top down from `top` while the rounded y is at most plotHeight; none when
// the spacing comes out not positive.
struct ColourBarLabel {
    int y;
    QString text; // "%+g", "0" within 1e-5
};
std::vector<ColourBarLabel> colourBarLabels(const MapOptions& o, int top, int plotHeight);

// The map data of one plane: the totals it is built from, the row of each angle and the
// raster, rebuilt from the totals on request (never while painting).
class PolarMap {
public:
    // rows = PolarMapAnglePoints (at least 2), cols = the grid length.
    PolarMap(int rows, int cols);

    MapOptions options;

    const PolarRaster& raster() const { return m_raster; }
    const std::vector<int>& mapRows() const { return m_mapRows; }
    const std::vector<const ResponseCurve*>& mapTotals() const { return m_mapTotals; }

    // Every valid total of the plane, by ascending polarRow; none with fewer than 4.
    // When the store has dropped curves since the last build (a new project), the raster no
    // longer shows anything that exists and is marked not valid until the next build.
    void updateTotals(const ResponseStore& store, Plane plane);
    // The map row of every angle of the set, in order.
    void computeRows(const AngleSet& set);
    // Fills the raster from the totals (gathered again first when the store has dropped
    // curves since the last updateTotals). Without totals the raster is marked not valid.
    // Runs of columns and of rows are done side by side on the workers when given. Only the
    // wanted columns are filled, when some are wanted.
    void build(const ResponseStore& store, Plane plane, Workers* workers = nullptr);

    // The columns the views read (the image's pixels and the contours' samples fall in fewer
    // columns than a dense grid has), for the builds from now on; empty: every column. The
    // others keep stale values until fillColumns fills them.
    void wantColumns(std::vector<int> columns);
    // Fills those of the columns the last build left out, from the same totals and scale: for
    // a paint that reads others (a resize) before the next build. Nothing when the store has
    // changed since the build.
    void fillColumns(const std::vector<int>& columns, Workers* workers = nullptr);

private:
    // The spline through the column's node values, kept node by node across the columns;
    // `spline` (on the nodes) and `values` are the caller's scratch.
    void fitColumn(int col, double bottom, double span, NaturalSpline& spline, std::vector<double>& values);
    // Fits and fills the columns (ascending), and marks them filled.
    void fill(const std::vector<int>& columns, Workers* workers);
    // The raster from the kept fits, row by row: each row's probe is the same for every column.
    // runs: [first, end) pairs of columns.
    void fillRows(const std::vector<std::pair<int, int>>& runs, Workers* workers);
    void fillRow(std::size_t probe, int row, const std::vector<std::pair<int, int>>& runs);
    // Node rows of the totals (rows shared by several totals once) and the spline's probes
    // of every map row; the same for all columns.
    void prepareNodes();

    PolarRaster m_raster;
    std::vector<int> m_mapRows;
    std::vector<const ResponseCurve*> m_mapTotals;
    unsigned m_storeGeneration = 0; // of the store when the totals were gathered
    unsigned m_builtGeneration = 0; // of the store when the raster was built
    const ResponseStore* m_store = nullptr;
    // Column fits: node rows, how many totals share each, the probes of the rows, values.
    std::vector<double> m_nodeRows;
    std::vector<int> m_nodeShares;
    std::vector<NaturalSpline::Probe> m_probes;
    NaturalSpline m_spline; // on the node rows
    // The fit of every column: node values and second derivatives, [node * cols + col].
    std::vector<double> m_fitValues;
    std::vector<double> m_fitCurvatures;
    std::vector<int> m_wanted; // empty: all
    std::vector<char> m_filled; // by column, by the last build or since
    double m_bottom = 0.0; // the last build's scale: the level of raster value 0, and the span
    double m_span = 0.0;
};

} // namespace qb
