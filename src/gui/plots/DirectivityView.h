#pragma once

#include "PlotView.h"

namespace qb {

// The directivity curves of the simulation's result store: levels on the left axis, the
// directivity indices on the right one (state().dir holds the bounce and normalise switches).
class DirectivityView : public PlotView {
    Q_OBJECT

public:
    DirectivityView(QWidget* parent, const Simulation& sim, const ResponseStore& store);
    int updateCurves(bool repaint) override;

protected:
    void preparePlot() override;
    void paintPlot(QPainter& p, const PaintBand& band) override;
    bool paintsInBands() const override;
};

} // namespace qb
