#include "PlotView.h"

#include "AxisDialog.h"
#include "CurveSelection.h"
#include "PlotFrame.h"
#include "Simulation.h"

#include <QPainter>
#include <QResizeEvent>
#include <cmath>

namespace qb {

PlotView::PlotView(QWidget* parent, const Simulation& sim, const ResponseStore& store, ViewKind viewKind, int plane)
    : QWidget(parent)
    , m_sim(sim)
    , m_store(store)
    , m_state(makePlotState(viewKind, plane))
    , m_curvesGeneration(store.generation())
{
    setMinimumSize(400, 150);
    m_state.backdrop = std::make_shared<BackdropCache>();
    calcScales();
}

PlotView::~PlotView() = default;

bool PlotView::acceptCurve(const ResponseCurve&) const { return false; }

int PlotView::updateCurves(bool repaint)
{
    syncState();
    m_state.curves = collectCurves(m_store, [this](const ResponseCurve& c) { return acceptCurve(c); });
    m_curvesGeneration = m_store.generation();
    if (repaint)
        update();
    return static_cast<int>(m_state.curves.size());
}

void PlotView::setFreqRange(double fmin, double fmax, bool apply)
{
    m_state.freqMin = fmin;
    m_state.freqMax = fmax;
    calcScales();
    if (apply)
        update();
}

void PlotView::setAmpRange(double min, double max, bool apply)
{
    m_state.ampMin = min;
    m_state.ampMax = max;
    calcScales();
    if (apply)
        update();
}

void PlotView::setOptions(const ViewOptions& options, bool repaint)
{
    m_state.options = options;
    if (repaint)
        update();
}

void PlotView::zoomAmp(double factor)
{
    if (factor == 0.0 || !std::isfinite(factor))
        return;
    setAmpRange(m_state.ampMin / factor, m_state.ampMax / factor, true);
}

void PlotView::calcScales() { m_scales = computeScales(m_state, width(), height(), &m_sim.grid()); }

void PlotView::renderPlot(QPainter& p)
{
    syncState();
    // Curves removed from the store must not be painted from a list that still names them.
    if (curvesStale())
        updateCurves(false);
    paintPlot(p);
}

QSize PlotView::sizeHint() const { return QSize(700, 300); }

void PlotView::setAxis()
{
    AxisDialog dlg(this, m_state.freqMin, m_state.freqMax, m_state.ampMin, m_state.ampMax);
    if (dlg.exec() != QDialog::Accepted)
        return;
    setFreqRange(dlg.freqMin(), dlg.freqMax(), false);
    setAmpRange(dlg.ampMin(), dlg.ampMax(), true);
}

void PlotView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    renderPlot(p);
}

void PlotView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    calcScales();
}

void PlotView::syncState()
{
    m_state.networkActive = m_sim.solver.networkActive;
    m_state.inactiveReason = m_sim.solver.inactiveReason;
    m_state.selectedPolar = m_state.plane == PlaneH ? m_sim.selectedPolarH
                          : m_state.plane == PlaneV ? m_sim.selectedPolarV
                                                    : 0;
    const AngleSet& angles = m_state.plane == PlaneV ? m_store.anglesV : m_store.anglesH;
    if (m_state.angleLabels != angles.labels)
        m_state.angleLabels = angles.labels;
}

bool PlotView::curvesStale() const { return m_store.generation() != m_curvesGeneration; }

} // namespace qb
