/*
 * Keeps a plot's state, scales and curve list in step with the store, the simulation and the
 * widget size, and paints from them. A paint runs prepareFrame and then paintPlot, into m_frame
 * first when the background is opaque. repaintViews does this for several views through
 * paintFrames and marks the frames ready, so that paintEvent merely copies them. Range changes go
 * through setters that recompute the scales, while a zoom keeps the set range aside to be
 * restored.
 */
#include "PlotView.h"

#include "AxisDialog.h"
#include "CurveSelection.h"
#include "FramePaint.h"
#include "LineRaster.h"
#include "PlotFrame.h"
#include "Simulation.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace qb {

PlotView::PlotView(QWidget* parent, const Simulation& sim, const ResponseStore& store, ViewKind viewKind,
                   std::optional<Plane> plane)
    : QWidget(parent)
    , m_sim(sim)
    , m_store(store)
    , m_state(makePlotState(viewKind, plane))
    , m_curvesGeneration(store.generation())
{
    setMinimumSize(400, 150);
    // These are held by shared pointers, so a copy of the state, such as the one unzoomedState
    // returns, shares them.
    m_state.backdrop = std::make_shared<BackdropCache>();
    m_state.textWidths = std::make_shared<TextWidths>();
    m_state.wideLines = std::make_shared<WideLines>();
    calcScales();
}

PlotView::~PlotView() = default;

bool PlotView::acceptCurve(const ResponseCurve&) const { return false; }

int PlotView::updateCurves(bool repaint)
{
    // Comes before the collecting because acceptCurve in the derived views reads the state.
    syncState();
    m_state.curves = collectCurves(m_store, [this](const ResponseCurve& c) { return acceptCurve(c); });
    // Lets curvesStale tell later whether the pointers in the list may be outdated.
    m_curvesGeneration = m_store.generation();
    if (repaint)
        update();
    return static_cast<int>(m_state.curves.size());
}

void PlotView::setFreqRange(double fmin, double fmax, bool apply)
{
    // Setting a range ends a zoom, and resetZoom relies on this to clear the flag.
    m_zoomed = false;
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
    // Zero would divide by zero. A factor of 2 turns the limits 50 and 100 into 25 and 50.
    if (factor == 0.0 || !std::isfinite(factor))
        return;
    setAmpRange(m_state.ampMin / factor, m_state.ampMax / factor, true);
}

double PlotView::freqAt(int x) const
{
    if (!m_scales.freqAxis || m_scales.plotWidth <= 0)
        return 0.0;
    // Halfway across an axis from 20 Hz to 20 kHz, t is 0.5 and the result about 632 Hz, the
    // geometric mean.
    const double t = std::clamp(double(x - m_scales.left) / m_scales.plotWidth, 0.0, 1.0);
    return std::pow(10.0, m_scales.logMin + t * (m_scales.logMax - m_scales.logMin));
}

void PlotView::zoomFreq(double f, double steps)
{
    if (m_state.viewKind == ViewKind::Time || !(f > 0.0) || !std::isfinite(f) || !std::isfinite(steps) || steps == 0.0)
        return;
    // While zoomed the state holds the narrowed range, so the set one comes from the saved pair.
    const double baseMin = m_zoomed ? m_unzoomedMin : m_state.freqMin;
    const double baseMax = m_zoomed ? m_unzoomedMax : m_state.freqMax;
    if (!(baseMin > 0.0) || !(baseMax > baseMin))
        return;
    const double lo = std::log10(m_state.freqMin);
    const double hi = std::log10(m_state.freqMax);
    const double fullLo = std::log10(baseMin);
    const double fullHi = std::log10(baseMax);
    const double at = std::clamp(std::log10(f), lo, hi);
    // One step in leaves 1 / 1.25 = 0.8 of the span, one step out makes it 1.25 times as wide.
    const double ratio = std::pow(ZoomStep, -steps);
    if ((hi - lo) * ratio >= fullHi - fullLo) {
        resetZoom();
        return;
    }
    // A range already narrower than MinZoomSpan is its own lower limit; otherwise zooming in would
    // widen it.
    const double span = std::max((hi - lo) * ratio, std::min(MinZoomSpan, hi - lo));
    if (span == hi - lo)
        return; // as narrow as it goes
    const double scale = span / (hi - lo);
    // Scaling both distances from at keeps f in its place. With lo 1, hi 4, at 2 and scale 0.5 the
    // new range is 1.5 to 3, and f still lies a third of the way along.
    double newLo = at - (at - lo) * scale;
    double newHi = at + (hi - at) * scale;
    // A widened range stays within the one set: what sticks out on one side goes to the other.
    if (newLo < fullLo) {
        newHi += fullLo - newLo;
        newLo = fullLo;
    }
    if (newHi > fullHi) {
        newLo -= newHi - fullHi;
        newHi = fullHi;
    }
    m_unzoomedMin = baseMin;
    m_unzoomedMax = baseMax;
    // Shifting back from the upper end can leave newLo a rounding error below fullLo, hence the
    // max.
    m_state.freqMin = std::pow(10.0, std::max(newLo, fullLo));
    m_state.freqMax = std::pow(10.0, newHi);
    m_zoomed = true;
    calcScales();
    update();
}

void PlotView::resetZoom()
{
    if (!m_zoomed)
        return;
    setFreqRange(m_unzoomedMin, m_unzoomedMax, true);
}

PlotState PlotView::unzoomedState() const
{
    PlotState s = m_state;
    if (m_zoomed) {
        s.freqMin = m_unzoomedMin;
        s.freqMax = m_unzoomedMax;
    }
    return s;
}

void PlotView::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    if (!(event->modifiers() & Qt::ControlModifier) || m_state.viewKind == ViewKind::Time || delta.isNull()) {
        event->ignore();
        return;
    }
    event->accept();
    // A sideways wheel reports its turn in x. A usual notch is 120 units, so a delta of 60 zooms
    // by half a step.
    const int notches = delta.y() != 0 ? delta.y() : delta.x();
    zoomFreq(freqAt(qRound(event->position().x())), double(notches) / QWheelEvent::DefaultDeltasPerStep);
}

void PlotView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_zoomed) {
        resetZoom();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void PlotView::calcScales() { m_scales = computeScales(m_state, width(), height(), &m_sim.grid()); }

void PlotView::prepareFrame()
{
    syncState();
    // Curves removed from the store must not be painted from a list that still names them.
    if (curvesStale())
        updateCurves(false);
    preparePlot();
}

void PlotView::renderPlot(QPainter& p)
{
    prepareFrame();
    paintPlot(p, PaintBand());
}

QSize PlotView::sizeHint() const { return QSize(700, 300); }

void PlotView::setAxis()
{
    AxisDialog dlg(this, m_state.freqMin, m_state.freqMax, m_state.ampMin, m_state.ampMax);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // No repaint here, since the amplitude call that follows schedules one for both ranges.
    setFreqRange(dlg.freqMin(), dlg.freqMax(), false);
    setAmpRange(dlg.ampMin(), dlg.ampMax(), true);
}

void PlotView::sizeFrame()
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size() * ratio;
    // The image is kept while its size in device pixels holds, so its old content remains until
    // painted over.
    if (m_frame.size() != pixels)
        m_frame = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_frame.setDevicePixelRatio(ratio);
    m_frameReady = false;
}

void PlotView::renderFrame()
{
    if (m_frame.isNull())
        return;
    QElapsedTimer clock;
    clock.start();
    QPainter p(&m_frame);
    renderPlot(p);
    p.end();
    m_frameCost = FrameCost();
    m_frameCost.ns = clock.nsecsElapsed();
    m_frameReady = true;
}

void PlotView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A background that lets things through would leave the previous frame's pixels visible in
    // m_frame, so such a view paints straight onto the widget.
    if (m_state.background.alpha() != 255) {
        renderPlot(p);
        return;
    }
    // Painted into an image of its own first: curves are set straight into an image's pixels
    // (see LineRaster.h), many times faster than through the window's painter.
    if (!m_frameReady || m_frame.size() != size() * devicePixelRatioF()) {
        // Reached when no frame was prepared beforehand, or when the prepared one no longer fits
        // the size in device pixels.
        sizeFrame();
        renderFrame();
    }
    // A prepared frame serves one paint event; the next one renders anew.
    m_frameReady = false;
    p.drawImage(0, 0, m_frame);
}

void repaintViews(const std::vector<PlotView*>& views, Workers* workers)
{
    std::vector<FrameJob> jobs;
    for (PlotView* v : views) {
        // Sized here, on the calling thread, before paintFrames hands work to the workers. The
        // jobs hold pointers into the views, so the views must live until it returns.
        v->sizeFrame();
        FrameJob job;
        job.image = &v->m_frame;
        job.banded = v->paintsInBands();
        job.prepare = [v] { v->prepareFrame(); };
        job.paint = [v](QPainter& p, const PaintBand& band) { v->paintPlot(p, band); };
        job.bandLines = &v->m_bandLines;
        job.cost = &v->m_frameCost;
        jobs.push_back(std::move(job));
    }
    paintFrames(jobs, workers);
    for (PlotView* v : views)
        v->m_frameReady = true;
    for (PlotView* v : views)
        v->repaint(); // copies the frame; a view not on screen keeps nothing for later
    for (PlotView* v : views)
        v->m_frameReady = false;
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
    // A view without a plane gets the horizontal labels, because an empty optional compares
    // unequal to Plane::V.
    const AngleSet& angles = m_state.plane == Plane::V ? m_store.anglesV : m_store.anglesH;
    if (m_state.angleLabels != angles.labels)
        m_state.angleLabels = angles.labels;
}

bool PlotView::curvesStale() const { return m_store.generation() != m_curvesGeneration; }

} // namespace qb
