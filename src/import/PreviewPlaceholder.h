#pragma once

#include <QFrame>

namespace qb {

class ResponseStore;

// Stands where a plot view (ViewFR, ViewImp, ViewTime) goes until the views are merged: it
// keeps the store and the amplitude range the dialog gives and paints a plain frame. Swap it
// for the view with the same calls (updateCurves, setAmpRange, and for the time view the gate,
// time range and zoom calls).
class PreviewPlaceholder : public QFrame {
    Q_OBJECT

public:
    // store is not owned and must outlive the widget; plane 'H', 'V' or '-'.
    PreviewPlaceholder(QWidget* parent, const ResponseStore& store, char plane);

    // The number of curves of the store a view of this plane would show.
    int updateCurves(bool repaint);
    void setAmpRange(double min, double max);

    void zoomAmp(double factor); // divides the amplitude range by factor
    void setGateTimes(double start, double end, bool repaint); // ms
    void setTimeRange(double t0, double t1, bool repaint);   // ms
    double gateStart() const { return m_gateStart; }
    double gateEnd() const { return m_gateEnd; }
    double timeMin() const { return m_timeMin; }
    double timeMax() const { return m_timeMax; }

    double ampMin() const { return m_ampMin; }
    double ampMax() const { return m_ampMax; }
    int curveCount() const { return m_curveCount; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const ResponseStore& m_store;
    char m_plane;
    int m_curveCount = 0;
    double m_ampMin = 0.0;
    double m_ampMax = 0.0;
    double m_gateStart = 0.0;
    double m_gateEnd = 0.0;
    double m_timeMin = 0.0;
    double m_timeMax = 0.0;
};

} // namespace qb
