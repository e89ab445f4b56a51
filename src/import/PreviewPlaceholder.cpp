/*
 * Keeps the ranges and gate times it is given, counts the store's curves that fit its plane, and
 * paints that count with the amplitude range as text; the count changes only when updateCurves is
 * called.
 */
#include "PreviewPlaceholder.h"

#include "engine/ResponseStore.h"

#include <QPainter>

namespace qb {

PreviewPlaceholder::PreviewPlaceholder(QWidget* parent, const ResponseStore& store, char plane)
    : QFrame(parent), m_store(store), m_plane(plane)
{
    setFrameShape(QFrame::StyledPanel);
}

int PreviewPlaceholder::updateCurves(bool repaint)
{
    int n = 0;
    for (const auto& kv : m_store.curves()) {
        const ResponseCurve& c = kv.second;
        // Plane '-' counts impedances whatever their own plane. Otherwise the plane must match and
        // one of the three kind bits must be set.
        if (m_plane == '-' ? (c.kind & KindMeasImpedance) != 0 : c.plane == m_plane && (c.kind & (KindMeasH | KindMeasV | KindTimeSeries)) != 0)
            ++n;
    }
    m_curveCount = n;
    if (repaint)
        update();
    return n;
}

void PreviewPlaceholder::setAmpRange(double min, double max)
{
    m_ampMin = min;
    m_ampMax = max;
    update();
}

void PreviewPlaceholder::zoomAmp(double factor)
{
    // Scales both ends about 0: -40 ... 10 with factor 2 becomes -20 ... 5.
    setAmpRange(m_ampMin / factor, m_ampMax / factor);
}

void PreviewPlaceholder::setGateTimes(double start, double end, bool repaint)
{
    m_gateStart = start;
    m_gateEnd = end;
    if (repaint)
        update();
}

void PreviewPlaceholder::setTimeRange(double t0, double t1, bool repaint)
{
    m_timeMin = t0;
    m_timeMax = t1;
    if (repaint)
        update();
}

void PreviewPlaceholder::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    p.drawText(rect(), Qt::AlignCenter,
               tr("%n curve(s), %1 ... %2", nullptr, m_curveCount).arg(m_ampMin).arg(m_ampMax));
}

} // namespace qb
