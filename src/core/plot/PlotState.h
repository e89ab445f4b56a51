#pragma once

#include "Plane.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qb {

class BackdropCache;
class WideLines;
class TextWidths;
struct DisplayBlock;

// Which plot a view is.
enum class ViewKind : int {
    Response = 1, // frequency response (chart or polar map)
    Impedance = 2,
    Gain = 3,
    Time = 4, // impulse responses over time
    Directivity = 5, // the directivity curves and indices
};

// The options record a hosting dialog replaces as a whole.
struct ViewOptions {
    bool showInactive = true; // paint the inactive-network notice after a failed solve
    bool antialias = true; // draw curves antialiased
    bool polarFilter = true; // frequency response views show only the selected angle
    bool autoRefresh = true; // a view with an empty curve list rebuilds it before painting
};

// The options of a dialog's preview: every angle, no inactive-network notice.
inline ViewOptions previewOptions(bool antialias, bool autoRefresh)
{
    ViewOptions o;
    o.showInactive = false;
    o.antialias = antialias;
    o.polarFilter = false;
    o.autoRefresh = autoRefresh;
    return o;
}

// Pixels between the widget's edges and the plot rectangle.
struct PlotMargins {
    int left = 45;
    int right = 50;
    int top = 10;
    int bottom = 22; // 30 for the time view
};

// Chart options of the frequency response view.
struct FrOptions {
    bool usePolColors = true; // with all angles shown, colour curves by angle position
    bool offsetPol = false; // shift each angle's magnitude down by its position
    double polOffset = 1.0; // dB between neighbouring angles
    bool hidePhase = true; // leave out phase where the network gain is far below its peak
    double hidePhaseLevel = -30.0; // dB below the gain maximum down to which phase is drawn
    bool totalPhase = true; // also draw the phase of total curves
};

// Which marker of the time view's gate the mouse holds or is over.
enum class GateDrag { None, Start, End };

// The gate of the time view.
struct TimeGate {
    double gateStart = 0.0; // ms
    double gateEnd = 10.0; // ms
    int gateStartX = 0; // pixel columns of the two edges
    int gateEndX = 0;
    GateDrag drag = GateDrag::None;
};

// What the directivity view shows beyond its curves.
struct DirectivityOptions {
    bool bounces = false; // the five bounce curves too
    bool normalise = false; // every level relative to the on-axis response
    const DisplayBlock* onAxis = nullptr; // the on-axis curve, null when it is not available
    std::vector<QString> notes; // lines at the bottom of the plot
};

// What a frequency response view shows: the chart of its curves or the polar map of its totals.
enum class ViewMode { Chart = 0, PolarMap = 1 };

// Everything a plot renderer needs to draw one view, apart from the scales derived from it.
// Curves are not owned: they point into a response store and must be refreshed whenever the
// store's generation moves.
struct PlotState {
    ViewKind viewKind = ViewKind::Response;
    std::optional<Plane> plane; // of the frequency response and time views; none for the others
    ViewOptions options;
    bool showAmp = true;
    bool showPhase = false;
    bool hostPhase = false; // phase asked for by a hosting dialog instead of the toolbar
    bool showDrivers = true;
    bool showTotal = true;
    bool showLabels = false;
    double ampMin = 50.0; // bottom edge: dB, ohm, or raw amplitude for the time view
    double ampMax = 110.0;
    double freqMin = 20.0; // Hz
    double freqMax = 20000.0;
    double timeMin = 0.0; // ms
    double timeMax = 0.0;
    PlotMargins margins;
    QFont labelFont; // tick labels, unit labels, notices
    QFont legendFont; // legends and the offset note
    QColor background; // the widget outside the plot rectangle

    // The angle the view shows alone: its 1-based position in angleLabels, 0 for all.
    int selectedPolar = 0;
    // Taken from the simulation and the store when the curves are collected or painted.
    bool networkActive = true;
    QString inactiveReason; // why the network is inactive, shown under the notice; may be empty
    std::vector<std::string> angleLabels; // this plane's angle labels, in order
    std::vector<const DisplayBlock*> curves;

    // The chart's grid and labels as last drawn, shared by the copies of a view's state; null
    // draws them every time.
    std::shared_ptr<BackdropCache> backdrop;
    // The coverage of wide lines as drawn before, kept the same way; null draws them through
    // QPainter.
    std::shared_ptr<WideLines> wideLines;
    // The legend's text widths, kept the same way; null measures them at every paint.
    std::shared_ptr<TextWidths> textWidths;

    ViewMode mode = ViewMode::Chart; // frequency response view
    FrOptions fr;
    TimeGate gate;
    DirectivityOptions dir;
};

// A state with the initial values of a view of the given kind. Fonts come from the running
// QGuiApplication.
PlotState makePlotState(ViewKind viewKind, std::optional<Plane> plane = std::nullopt);

} // namespace qb
