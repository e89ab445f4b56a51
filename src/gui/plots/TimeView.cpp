/*
 * Shows impulse responses over time, with two thin child widgets marking the gate's start and end.
 * The gate is kept both as times and as pixel columns: placeMarkers derives the columns from the
 * times, and the end of a drag derives the time from the column. Which marker a drag moves is
 * settled by hover while no button is down, and the host hears of the change only on release.
 */
#include "TimeView.h"

#include "CurveSelection.h"
#include "TimeRenderer.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QRubberBand>
#include <cstdlib>

namespace qb {

TimeView::TimeView(QWidget* parent, const Simulation& sim, const ResponseStore& store, Plane plane)
    : PlotView(parent, sim, store, ViewKind::Time, plane)
    , m_startMarker(new QRubberBand(QRubberBand::Rectangle, this))
    , m_endMarker(new QRubberBand(QRubberBand::Rectangle, this))
{
    // Without tracking, Qt sends move events only while a button is down, and hover would not
    // follow the free pointer.
    setMouseTracking(true);
    calcScales();
}

bool TimeView::acceptCurve(const ResponseCurve& c) const { return acceptTimeCurve(m_state, c); }

void TimeView::setGateTimes(double start, double end, bool repaint)
{
    TimeGate& g = m_state.gate;
    g.gateStart = start;
    g.gateEnd = end;
    placeMarkers();
    if (repaint)
        update();
}

void TimeView::setTimeRange(double t0, double t1, bool repaint)
{
    m_state.timeMin = t0;
    m_state.timeMax = t1;
    // The scales come first, because placeMarkers turns the gate times into columns through them.
    calcScales();
    placeMarkers();
    if (repaint)
        update();
}

void TimeView::placeMarkers()
{
    TimeGate& g = m_state.gate;
    g.gateStartX = pixel(m_scales.xOfTime(g.gateStart));
    g.gateEndX = pixel(m_scales.xOfTime(g.gateEnd));
    m_startMarker->setGeometry(markerRect(g.gateStartX));
    m_endMarker->setGeometry(markerRect(g.gateEndX));
    m_startMarker->show();
    m_endMarker->show();
}

QRect TimeView::markerRect(int x) const { return QRect(x, m_scales.top, 1, m_scales.plotHeight); }

void TimeView::paintPlot(QPainter& p, const PaintBand& band) { paintTime(p, m_state, m_scales, band); }

void TimeView::resizeEvent(QResizeEvent* event)
{
    PlotView::resizeEvent(event);
    // The markers sit at pixel positions taken from the scales, so a new size means placing them
    // again.
    placeMarkers();
}

void TimeView::hover(int x)
{
    const TimeGate& g = m_state.gate;
    GateDrag drag = GateDrag::None;
    // The start marker wins where both are in reach: with markers at columns 100 and 104, x = 103
    // takes the start and x = 106 the end.
    if (std::abs(x - g.gateStartX) <= MarkerReach)
        drag = GateDrag::Start;
    else if (std::abs(x - g.gateEndX) <= MarkerReach)
        drag = GateDrag::End;
    if (drag == g.drag)
        return;
    m_state.gate.drag = drag;
    setCursor(drag == GateDrag::None ? Qt::ArrowCursor : Qt::SplitHCursor);
}

void TimeView::mouseMoveEvent(QMouseEvent* event)
{
    const int x = event->pos().x();
    if (event->buttons() == Qt::NoButton) {
        hover(x);
        return;
    }
    if (x <= m_scales.left)
        return;
    TimeGate& g = m_state.gate;
    if (g.drag == GateDrag::Start) {
        // Only the column and the marker follow the pointer; gateStart keeps the old time until
        // the button is released.
        g.gateStartX = x;
        m_startMarker->move(x, m_startMarker->y());
    } else if (g.drag == GateDrag::End) {
        g.gateEndX = x;
        m_endMarker->move(x, m_endMarker->y());
    }
}

void TimeView::mouseReleaseEvent(QMouseEvent* event)
{
    TimeGate& g = m_state.gate;
    const auto timeAt = [this](int x) {
        // With timeOffset 50 and timeScale 10, column 150 gives 10 ms; a zero scale would divide
        // by zero, so timeMin is used instead.
        return m_scales.timeScale != 0.0 ? (x - m_scales.timeOffset) / m_scales.timeScale : m_state.timeMin;
    };
    if (g.drag != GateDrag::None) {
        // The host recomputes the responses for the new gate; show that it is busy.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        if (g.drag == GateDrag::Start) {
            // Stored before the signal goes out, because receivers read the new time from
            // gateStart().
            g.gateStart = timeAt(g.gateStartX);
            Q_EMIT updateLeftGate();
        } else {
            g.gateEnd = timeAt(g.gateEndX);
            Q_EMIT updateRightGate();
        }
        QGuiApplication::restoreOverrideCursor();
    }
    m_state.gate.drag = GateDrag::None;
    repaint();
    hover(event->pos().x());
}

} // namespace qb
