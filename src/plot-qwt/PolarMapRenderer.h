#pragma once

#include "PaintBand.h"

#include <memory>
#include <vector>

class QPainter;
class QwtLinearColorMap;
class QwtPlotSpectrogram;
class QwtScaleMap;

namespace qb {

class FrequencyGrid;
class PolarMap;
struct MapOptions;
struct PlotScales;
struct PlotState;
class Workers;

// Paints the polar map mode of a frequency response view with Qwt: the map (or the notice
// that there is not enough data), frequency ticks, angle axis, colour bar and its labels.
class PolarMapRenderer {
public:
    // The spectrogram reads map's raster (not owned; it must outlive the renderer), and fills
    // the columns a paint reads that the map's last build left out (PolarMap::wantColumns).
    explicit PolarMapRenderer(PolarMap& map);
    ~PolarMapRenderer();
    PolarMapRenderer(const PolarMapRenderer&) = delete;
    PolarMapRenderer& operator=(const PolarMapRenderer&) = delete;

    // Contour levels and contour display from the options.
    void applyMapOptions(const MapOptions& o);
    // Threads that paint the map's image and trace its contours by runs of rows beside the
    // painting thread; none (the default): the painting thread alone.
    void setWorkers(Workers* workers);
    // After the map was built: its image and contour lines for the next paint, computed now
    // (on the workers, beside other windows' work) for the plot the last paint had. A paint
    // of another plot, or after another build, computes its own.
    void prepare();
    // The raster columns the last paint read (its image and contours); empty before a paint.
    // Given to PolarMap::wantColumns before a build, the build fills only those.
    std::vector<int> columnsRead() const;

    // s.angleLabels are the plane's angles, in the order of map.mapRows().
    void paint(QPainter& p, const PlotState& s, const PlotScales& sc, const FrequencyGrid& grid,
               const PaintBand& band = PaintBand()) const;

private:
    struct Kept;
    void paintKept(QPainter& p, const PlotState& s, const PlotScales& sc, const QwtScaleMap& yMap,
                   const PaintBand& band) const;
    void paintMarks(QPainter& p, const PlotState& s, const PlotScales& sc, QwtScaleMap yMap, bool labels) const;
    void paintColourBar(QPainter& p, const PlotScales& sc) const;

    PolarMap& m_map;
    std::unique_ptr<QwtPlotSpectrogram> m_spectrogram;
    std::unique_ptr<QwtLinearColorMap> m_barColours; // the colour bar's own instance of the colours
    std::unique_ptr<Kept> m_kept;
};

} // namespace qb
