#pragma once

#include "PaintBand.h"
#include "FramePaint.h"
#include "PlotScales.h"
#include "PlotState.h"

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

namespace qb {

class ResponseStore;
class Simulation;
class WideLines;
class Workers;
struct ResponseCurve;

// Base of every plot widget. Holds what to draw (PlotState) and the scales derived from it
// and the widget size, collects its curves from one response store and paints through the
// renderers of the core, so that a view painted into an image looks as it does on screen.
// The simulation (grid, solver state, selected angles) and the store are not owned and must
// outlive the view.
class PlotView : public QWidget {
    Q_OBJECT

public:
    PlotView(QWidget* parent, const Simulation& sim, const ResponseStore& store, ViewKind viewKind,
             std::optional<Plane> plane = std::nullopt);
    ~PlotView() override;

    // Whether a curve of the store belongs in this view; the base takes none.
    virtual bool acceptCurve(const ResponseCurve& c) const;
    // Rebuilds the curve list from the store's valid curves that acceptCurve takes, in key
    // order, and returns its length; schedules a repaint when asked.
    virtual int updateCurves(bool repaint);
    // The angle shown alone: its 1-based position among the plane's angles, 0 for all. The
    // choice of the window's selector; updateCurves applies it.
    int selectedPolar() const { return m_state.selectedPolar; }
    void selectPolar(int index) { m_state.selectedPolar = index; }

    void setFreqRange(double fmin, double fmax, bool apply);
    void setAmpRange(double min, double max, bool apply);
    void setOptions(const ViewOptions& options, bool repaint);
    // Divides both vertical limits by factor and repaints.
    void zoomAmp(double factor);
    // Narrows (steps > 0) or widens the shown frequency range about f on the logarithmic axis,
    // by ZoomStep per step, f staying where it is. Never wider than the range set last with
    // setFreqRange (the axis dialog, the stored ranges): reaching it ends the zoom. Ctrl + wheel.
    void zoomFreq(double f, double steps);
    // Back to the range set last with setFreqRange. A double click.
    void resetZoom();
    bool isZoomed() const { return m_zoomed; }
    // The state with the range set last with setFreqRange in place of a zoomed one: what is
    // stored, since a zoom is a look, not a setting.
    PlotState unzoomedState() const;
    // The frequency at pixel column x, x held within the plot; 0 when the axis cannot be drawn.
    double freqAt(int x) const;
    static constexpr double ZoomStep = 1.25;
    // The narrowest zoomed range, as log10(fmax / fmin).
    static constexpr double MinZoomSpan = 0.1;
    // Recomputes the scales from the ranges and the widget size.
    void calcScales();

    ViewKind viewKind() const { return m_state.viewKind; }
    std::optional<Plane> plane() const { return m_state.plane; }
    const std::vector<const DisplayBlock*>& curves() const { return m_state.curves; }
    // What the view draws; after changing ranges or margins call calcScales().
    PlotState& state() { return m_state; }
    const PlotState& state() const { return m_state; }
    const PlotScales& scales() const { return m_scales; }

    // Paints the view into p as paintEvent does (p covers the view's size).
    void renderPlot(QPainter& p);
    // Threads that may share the work of a paint (a map's build, image and contours) beside
    // the painting thread; not owned, and they must outlive the view. None by default.
    virtual void setWorkers(Workers* workers) { m_workers = workers; }

    // The image paintEvent copies to the window: sizeFrame() makes it the view's size (on the
    // GUI thread); renderFrame() paints the view into it, on any thread while nothing else
    // touches the view, and the next paintEvent copies it instead of painting anew.
    // repaintViews() paints the frames of several views at once.
    void sizeFrame();
    void renderFrame();
    // The image last shown.
    const QImage& frame() const { return m_frame; }

    QSize sizeHint() const override;

public Q_SLOTS:
    // The "Axis Ranges" dialog: frequency and magnitude limits.
    void setAxis();

protected:
    // Brings what paintPlot reads up to date (curve lists, a map) before it paints.
    virtual void preparePlot() { }
    // Paints everything, or the band only (see PaintBand); the state's simulation values are
    // current and preparePlot() has run when this runs. Bands of one view may paint at once.
    virtual void paintPlot(QPainter& p, const PaintBand& band) = 0;
    // Whether the view's paint may be cut into bands painted side by side.
    virtual bool paintsInBands() const { return false; }
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Ctrl + wheel zooms the frequency axis about the pointer; a plain wheel is left to the parent.
    void wheelEvent(QWheelEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

    // Selected angle, network state and angle labels from the simulation and the store.
    void syncState();
    // True when the store dropped curves since the curve list was built.
    bool curvesStale() const;

    const Simulation& m_sim;
    const ResponseStore& m_store;
    PlotState m_state;
    Workers* m_workers = nullptr;
    PlotScales m_scales;
    QImage m_frame; // what paintEvent paints into before it reaches the window
    bool m_frameReady = false;
    FrameCost m_frameCost; // what the last frame cost to render, on all threads together
    std::vector<std::unique_ptr<WideLines>> m_bandLines; // each band's kept wide-line coverage

    friend void repaintViews(const std::vector<PlotView*>& views, Workers* workers);

private:
    // The state and preparePlot() brought up to date for a paint.
    void prepareFrame();

    unsigned m_curvesGeneration = 0;
    bool m_zoomed = false;
    double m_unzoomedMin = 0.0; // the range set last, while zoomed
    double m_unzoomedMax = 0.0;
};

// Paints the views now, several at a time on the workers (one after the other without them),
// and shows them: a recalculation's step with several result windows open. The views that took
// longest last time start first, which keeps the threads' shares even.
void repaintViews(const std::vector<PlotView*>& views, Workers* workers = nullptr);

} // namespace qb
