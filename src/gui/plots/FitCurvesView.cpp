/*
 * Turns the before, best and target levels of a fit into curves in a store the view owns, and
 * draws them with the gain renderer. setCurves fills that store, picks a level range from the
 * highest finite level and has updateCurves collect the list that paintPlot draws from the state.
 * The base class reads the same store by reference, so its collecting and stale-list check work
 * here unchanged.
 */
#include "FitCurvesView.h"

#include "ChartRenderer.h"
#include "Optimisation.h"
#include "Simulation.h"

#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <limits>

namespace qb {

namespace {

// The four colours repeat from the fifth target on: t = 5 gives 5 % 4 = 1, the second colour.
QColor targetColour(std::size_t t)
{
    static const QColor colours[] = {QColor(210, 30, 30), QColor(30, 60, 210), QColor(20, 140, 40),
                                     QColor(190, 110, 0)};
    return colours[t % 4];
}

// Mixes channel by channel: share 0 gives c, share 1 gives with. The alpha of both is dropped and
// the result is opaque.
QColor blend(const QColor& c, const QColor& with, double share)
{
    return QColor::fromRgbF(c.redF() * (1.0 - share) + with.redF() * share,
                            c.greenF() * (1.0 - share) + with.greenF() * share,
                            c.blueF() * (1.0 - share) + with.blueF() * share);
}

} // namespace

FitCurvesView::FitCurvesView(QWidget* parent, const Simulation& sim)
    : FitCurvesView(parent, sim, std::make_unique<ResponseStore>())
{ }

// The store has to exist before the base is constructed, because PlotView keeps a reference to it.
// Moving the pointer into m_own afterwards leaves the store at the same address.
FitCurvesView::FitCurvesView(QWidget* parent, const Simulation& sim, std::unique_ptr<ResponseStore> store)
    : PlotView(parent, sim, *store, ViewKind::Gain)
    , m_own(std::move(store))
{
    m_state.options = previewOptions(true, false);
    m_state.showLabels = true; // the curves are told apart by their legend
    m_state.showPhase = false;
    setAmpRange(50.0, 100.0, false); // levels, until curves arrive
    const std::vector<double>& grid = sim.grid().values();
    // A grid of fewer than two points spans no range, so the state's initial one stays.
    if (grid.size() >= 2)
        setFreqRange(grid.front(), grid.back(), false);
}

FitCurvesView::~FitCurvesView() = default;

// The store holds just what setCurves put there, so nothing needs filtering.
bool FitCurvesView::acceptCurve(const ResponseCurve&) const { return true; }

void FitCurvesView::clearCurves()
{
    // The curve list points into the store, so it is rebuilt right after the clearing.
    m_own->clear();
    updateCurves(true);
}

void FitCurvesView::setCurves(const FitCurves& curves)
{
    m_own->clear();
    const std::size_t n = m_sim.gridSize();
    double top = -std::numeric_limits<double>::infinity();
    for (std::size_t t = 0; t < curves.keys.size(); ++t) {
        // One target needs no key in its names (the dialog lists it); several do.
        const QString key =
            curves.keys.size() > 1 ? QString::fromStdString(curves.keys[t]) + QLatin1Char(' ') : QString();
        const QColor colour = targetColour(t);
        struct Line {
            const std::vector<std::vector<double>>* levels;
            QString name;
            QColor colour;
            int width;
        };
        // Drawn in this order: the best over the curve before, the target over both.
        const Line lines[] = {
            {&curves.before, key + tr("before"), blend(colour, Qt::white, 0.5), 1},
            {&curves.best, key + tr("best"), colour, 2},
            {&curves.target, key + tr("target"), colour.darker(250), 1},
        };
        for (std::size_t l = 0; l < 3; ++l) {
            const Line& line = lines[l];
            // Also guards the indexing below. A missing or wrongly sized curve is left out by
            // itself; the target's other lines are still drawn.
            if (t >= line.levels->size() || (*line.levels)[t].size() != n)
                continue;
            const std::vector<double>& levels = (*line.levels)[t];
            // Keys in the order of drawing and of the legend.
            char storeKey[48];
            std::snprintf(storeKey, sizeof storeKey, "%03zu %zu", t, l);
            ResponseCurve& c = m_own->curve(storeKey);
            c.kind = CurveKind::NetGain;
            c.name = line.name;
            c.colour = line.colour;
            c.lineWidth = line.width;
            c.valid = true;
            c.display.curve = &c;
            c.display.points.resize(n);
            // Stays at this value when no level is finite, which the test on top after the loops
            // takes as no data.
            double maximum = -1000000.0;
            for (std::size_t i = 0; i < n; ++i) {
                c.display.points[i] = {levels[i], 0.0};
                if (std::isfinite(levels[i]))
                    maximum = std::max(maximum, levels[i]);
            }
            c.display.maximum = maximum;
            top = std::max(top, maximum);
        }
    }
    // Without a finite level the range shown before is kept.
    if (std::isfinite(top) && top > -1000000.0) {
        // 50 dB below the highest level rounded up to 5 dB, with room above for the legend.
        const double max = std::ceil((top + 8.0) / 5.0) * 5.0;
        // A top of 87.2 gives ceil(95.2 / 5) * 5 = 100, so the axis runs from 50 to 100 dB.
        setAmpRange(max - 50.0, max, false);
    }
    updateCurves(true);
}

void FitCurvesView::paintPlot(QPainter& p, const PaintBand& band) { paintGain(p, m_state, m_scales, band); }

} // namespace qb
