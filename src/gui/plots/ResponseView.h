#pragma once

#include "PolarMap.h"
#include "PlotView.h"

#include <memory>

namespace qb {

class PolarMapRenderer;

// Frequency responses of one plane: a chart of driver, net and total
// curves with phase, or (mode 1) the polar map of the plane's totals over angle.
class ResponseView : public PlotView {
    Q_OBJECT

public:
    ResponseView(QWidget* parent, const Simulation& sim, const ResponseStore& store, Plane plane);
    ~ResponseView() override;

    bool acceptCurve(const ResponseCurve& c) const override;
    // Also for the map's renderer.
    void setWorkers(Workers* workers) override;
    // Also gathers the map's totals once the map has been shown.
    int updateCurves(bool repaint) override;

    ViewMode mode() const { return m_state.mode; }
    // 0 chart, 1 polar map. Switching to the map creates its renderer on first use, applies
    // the map options, gathers the totals and builds the map.
    void setMode(ViewMode mode);
    // Fills the map from the totals.
    void buildMap();
    // After a recalculation: the map is built again when the view paints next (on whichever
    // thread paints it), or by buildMap().
    void markMapStale() { m_mapStale = true; }
    bool mapStale() const { return m_mapStale; }
    // Passes the contour settings to the map renderer, when there is one.
    void applyMapOptions();
    // The map row of every angle of the plane.
    void computeMapRows();

    FrOptions& frOptions() { return m_state.fr; }
    MapOptions& mapOptions() { return m_map.options; }
    const PolarMap& polarMap() const { return m_map; }
    bool hasMapRenderer() const { return m_mapRenderer != nullptr; }

protected:
    void preparePlot() override;
    void paintPlot(QPainter& p, const PaintBand& band) override;
    bool paintsInBands() const override;

private:
    PolarMap m_map;
    bool m_mapStale = false;
    std::unique_ptr<PolarMapRenderer> m_mapRenderer; // the spectrogram, once the map was shown
};

} // namespace qb
