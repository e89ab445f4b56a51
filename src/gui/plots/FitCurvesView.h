#pragma once

#include "PlotView.h"

#include <memory>

namespace qb {

struct FitCurves;

// The curves an optimisation fits, drawn by the gain chart's renderer: for each target, in a
// colour of its own, the curve before the run (thin and pale), at the best values (thick) and
// the target itself (thin and dark), named in the legend ("before", "best", "target", after the
// curve's key when there are several targets). The level axis follows the curves.
// The view owns the store its curves live in; `sim` gives the frequency grid (curves on another
// grid are left out) and must outlive the view.
class FitCurvesView : public PlotView {
    Q_OBJECT

public:
    FitCurvesView(QWidget* parent, const Simulation& sim);
    ~FitCurvesView() override;

    // Shows these curves in place of those shown before.
    void setCurves(const FitCurves& curves);
    // Shows none.
    void clearCurves();

    bool acceptCurve(const ResponseCurve& c) const override;

protected:
    void paintPlot(QPainter& p, const PaintBand& band) override;

private:
    FitCurvesView(QWidget* parent, const Simulation& sim, std::unique_ptr<ResponseStore> store);

    std::unique_ptr<ResponseStore> m_own; // the store PlotView reads
};

} // namespace qb
