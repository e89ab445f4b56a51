#pragma once

#include "PlotView.h"

namespace qb {

// Impedance in ohm over frequency with its phase: driver impedances and the input impedance.
class ImpedanceView : public PlotView {
    Q_OBJECT

public:
    ImpedanceView(QWidget* parent, const Simulation& sim, const ResponseStore& store);
    bool acceptCurve(const ResponseCurve& c) const override;

protected:
    void preparePlot() override;
    void paintPlot(QPainter& p, const PaintBand& band) override;
    bool paintsInBands() const override;
};

} // namespace qb
