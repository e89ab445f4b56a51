#pragma once

#include "PlotView.h"

class QRubberBand;

namespace qb {

// Impulse responses of one plane over time (ms) with a gate that the user moves by dragging
// its start or end marker. The host sets the gate with setGateTimes and learns of changes
// through updateLeftGate() and updateRightGate().
class TimeView : public PlotView {
    Q_OBJECT

public:
    TimeView(QWidget* parent, const Simulation& sim, const ResponseStore& store, Plane plane);

    bool acceptCurve(const ResponseCurve& c) const override;

    // Stores the gate (ms) and moves the markers to it.
    void setGateTimes(double start, double end, bool repaint);
    void setTimeRange(double t0, double t1, bool repaint);
    // Moves both markers to the gate columns, from the plot's top to its bottom, and shows them.
    void placeMarkers();

    double gateStart() const { return m_state.gate.gateStart; }
    double gateEnd() const { return m_state.gate.gateEnd; }
    double timeMin() const { return m_state.timeMin; }
    double timeMax() const { return m_state.timeMax; }
    // 0 none, 1 over or dragging the start marker, 2 the end marker.
    GateDrag gateDrag() const { return m_state.gate.drag; }

    // Pixels on either side of a marker within which the pointer takes it.
    static constexpr int MarkerReach = 5;

Q_SIGNALS:
    // A drag of the start (end) marker ended; gateStart() (gateEnd()) holds the new time.
    void updateLeftGate();
    void updateRightGate();

protected:
    void paintPlot(QPainter& p, const PaintBand& band) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Marker under the pointer at column x; the cursor changes only with the state.
    void hover(int x);
    QRect markerRect(int x) const;

    QRubberBand* m_startMarker;
    QRubberBand* m_endMarker;
};

} // namespace qb
