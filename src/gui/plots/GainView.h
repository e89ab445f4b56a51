#pragma once

#include "PlotView.h"

namespace qb {

// The voltage gain of the network to each driver in dB over frequency, with its phase.
class GainView : public PlotView {
    Q_OBJECT

public:
    GainView(QWidget* parent, const Simulation& sim, const ResponseStore& store);
    bool acceptCurve(const ResponseCurve& c) const override;

protected:
    void preparePlot() override;
    void paintPlot(QPainter& p, const PaintBand& band) override;
    bool paintsInBands() const override;
};

} // namespace qb
