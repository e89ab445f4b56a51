/*
 * Builds a fitting problem from an optimiser set-up, runs it and puts the resulting values into
 * the model. setUpFit comes first, as it gives the fit its parts, curve keys and cost;
 * runOptimisation then refines or searches, rounds to a series and solves again for the curves.
 * These steps share the one simulation behind the PartFit, and each solve replaces the state of
 * the one before, so levels needed later are copied out first. applyPartValues is a separate step
 * and the one that changes the schematic.
 */
#include "Optimisation.h"

#include "Directivity.h"

#include "PartUnits.h"

#include "MeasurementFiles.h"
#include "ResponseStore.h"
#include "SchematicItems.h"
#include "SchematicModel.h"
#include "Simulation.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

namespace qb {

// The match is exact, so "e12" is refused. On false, series keeps the value it had.
bool seriesFromText(const QString& text, ESeries& series)
{
    if (text == QLatin1String("none"))
        series = ESeries::None;
    else if (text == QLatin1String("E6"))
        series = ESeries::E6;
    else if (text == QLatin1String("E12"))
        series = ESeries::E12;
    else if (text == QLatin1String("E24"))
        series = ESeries::E24;
    else
        return false;
    return true;
}

QString seriesText(ESeries series)
{
    switch (series) {
    case ESeries::E6: return QStringLiteral("E6");
    case ESeries::E12: return QStringLiteral("E12");
    case ESeries::E24: return QStringLiteral("E24");
    default: return QStringLiteral("none");
    }
}

QString valueUnit(const PartItem& part) { return QString::fromLatin1(mainValueUnit(part.kind).symbol); }

namespace {

// The levels of a response file on the grid in dB; NaN where the file gives none.
Result<std::vector<double>> targetLevels(const QString& path, const Simulation& sim)
{
    Result<std::vector<double>> result;
    // The file's curve is read into a store of its own, so the simulation's stores do not gain a
    // curve named "target".
    ResponseStore scratch;
    const ReadTarget target{scratch, sim.grid(), sim.SPLref()};
    const Result<ResponseCurve*> read = readResponseFile("target", CurveKind::MeasH, path, target);
    // A missing curve counts as a failure even when the reader reported no error; the error is
    // then added here, so that the caller never takes empty levels for a success.
    if (!read.ok() || !read.value) {
        result.append(read);
        if (result.ok())
            result.error(QStringLiteral("cannot be read as a response file"), path);
        return result;
    }
    bool any = false;
    for (const Complex& v : read.value->values) {
        // norm gives the squared magnitude, hence the factor 10: a magnitude of 1 lies at SPLref,
        // one of 0.1 at 20 dB below. The negated comparison also catches NaN.
        const double p2 = std::norm(v);
        if (negligible(v) || !(p2 > 0.0)) {
            result.value.push_back(std::numeric_limits<double>::quiet_NaN());
        } else {
            result.value.push_back(sim.SPLref() + 10.0 * std::log10(p2));
            any = true;
        }
    }
    if (!any)
        result.error(QStringLiteral("no target level within the frequency grid"), path);
    return result;
}

} // namespace

// Problems are collected instead of ending at the first, so one call reports them all. The fit is
// set up only when there are none.
Result<> setUpFit(PartFit& fit, const OptimiseSetup& setup)
{
    Result<> result;
    if (setup.parts.empty())
        result.error(QStringLiteral("The optimiser set-up names no part to vary."));
    if (setup.targets.empty() && !setup.hasFloor())
        result.error(QStringLiteral("The optimiser set-up has no target."));
    QStringList labels;
    std::vector<OptimiserVariable> bounds;
    for (const OptimisePart& p : setup.parts) {
        if (!fit.part(p.label))
            result.error(
                QStringLiteral("No resistor, capacitor or inductor \"%1\" in the active network.").arg(p.label));
        labels << p.label;
        bounds.push_back({p.minimum, p.maximum});
    }
    const Simulation& sim = fit.simulation();
    std::vector<LevelTarget> targets;
    std::vector<std::string> keys;
    for (const OptimiseTarget& t : setup.targets) {
        // A key without a level for each grid point is treated as naming no curve.
        if (fit.levels(t.key).size() != sim.gridSize())
            result.error(QStringLiteral("No result curve \"%1\" for a target.").arg(QString::fromStdString(t.key)));
        LevelTarget target;
        target.fmin = t.fmin;
        target.fmax = t.fmax;
        target.weight = t.weight;
        target.deadBand = t.deadBand;
        if (t.slope) {
            target.shape = LevelTarget::Shape::Slope;
            target.slope = t.slopeDb;
        } else {
            Result<std::vector<double>> levels = targetLevels(t.file, sim);
            result.append(levels);
            target.levels = std::move(levels.value);
        }
        // Targets and keys grow together, so index t means the same target in both; fitCurves
        // relies on this.
        targets.push_back(std::move(target));
        keys.push_back(t.key);
    }
    if (!result.ok())
        return result;
    ImpedanceFloor floor;
    floor.ohm = setup.floorOhm;
    floor.weight = setup.floorWeight;
    if (!fit.setUp(labels, std::move(bounds), std::move(keys),
                   TargetCost(sim.grid().values(), std::move(targets), floor)))
        result.error(QStringLiteral("The optimiser set-up does not fit the project."));
    return result;
}

namespace {

std::vector<std::vector<double>> curveLevels(const PartFit& fit)
{
    std::vector<std::vector<double>> levels;
    for (const std::string& key : fit.keys())
        levels.push_back(fit.levels(key));
    return levels;
}

} // namespace

// Values that cannot be solved return early with grid, keys and before filled but best and target
// empty, so callers cannot assume equal lengths.
FitCurves fitCurves(PartFit& fit, const std::vector<double>& values, const std::vector<std::vector<double>>& before)
{
    FitCurves curves;
    const Simulation& sim = fit.simulation();
    curves.grid = sim.grid().values();
    curves.keys = fit.keys();
    curves.before = before;
    fit.setValues(values);
    if (!fit.solve())
        return curves;
    curves.best = curveLevels(fit);
    const TargetCost& cost = fit.cost();
    for (std::size_t t = 0; t < curves.best.size() && t < cost.targetCount(); ++t) {
        // Starting from NaN leaves a gap at each point the target does not cover. With points 3,
        // 4, 5 and wanted 80, 81, 82, only target[3] to target[5] get a level. A curve of the
        // wrong length still adds an all-NaN entry, which keeps the indices aligned.
        std::vector<double> target(curves.grid.size(), std::numeric_limits<double>::quiet_NaN());
        if (curves.best[t].size() == target.size()) {
            const std::vector<double> wanted = cost.wanted(t, curves.best[t].data());
            const std::vector<std::size_t>& points = cost.points(t);
            for (std::size_t p = 0; p < points.size() && p < wanted.size(); ++p)
                target[points[p]] = wanted[p];
        }
        curves.target.push_back(std::move(target));
    }
    return curves;
}

OptimiserControl reportingControl(PartFit& fit, const std::atomic<bool>* cancel,
                                  std::function<void(OptimiseProgress)> report, int intervalMs)
{
    struct State {
        std::vector<std::vector<double>> before;
        std::vector<double> reported;
        std::optional<std::chrono::steady_clock::time_point> last; // none yet: the first best shows at once
    };
    // std::function may be copied; the shared state makes all copies obey one interval and one
    // last report. The fit is captured by reference and must outlive the control.
    auto state = std::make_shared<State>();
    state->before = curveLevels(fit);
    OptimiserControl control;
    control.cancel = cancel;
    control.progress = [&fit, state, report = std::move(report), intervalMs](const OptimiserProgress& p) {
        if (!p.best || !report || *p.best == state->reported)
            return;
        const auto now = std::chrono::steady_clock::now();
        // An improvement within the interval is dropped, not queued. With 100 ms, one found 60 ms
        // after a report shows at the first call past 100 ms, if the best still differs from the
        // last one reported. The final best may thus go unreported; the outcome carries it.
        if (state->last && now - *state->last < std::chrono::milliseconds(intervalMs))
            return;
        state->last = now;
        state->reported = *p.best;
        OptimiseProgress progress;
        progress.bestCost = p.bestCost;
        progress.evaluations = p.evaluations;
        progress.best = *p.best;
        // Every evaluation sets all values and solves again, so this solve disturbs none.
        progress.curves = fitCurves(fit, progress.best, state->before);
        report(std::move(progress));
    };
    return control;
}

OptimiseOutcome runOptimisation(PartFit& fit, const OptimiseOptions& options, const OptimiserControl& control)
{
    OptimiseOutcome out;
    const LeastSquaresProblem& problem = fit.problem();
    out.before = fit.values();
    std::vector<double> residuals;
    out.beforeCost = evaluateCost(problem, out.before, residuals);
    // The starting values are set again before the solve, so the curves before do not depend on
    // the state evaluateCost leaves behind. They stay empty when these values cannot be solved.
    fit.setValues(out.before);
    const std::vector<std::vector<double>> before = fit.solve() ? curveLevels(fit) : std::vector<std::vector<double>>();
    OptimiserResult best;
    if (options.search) {
        SearchOptions s;
        s.seed = options.seed;
        best = search(problem, out.before, s, control);
    } else {
        best = refine(problem, out.before, RefineOptions(), control);
    }
    out.evaluations = best.evaluations;
    out.evaluable = best.stop != OptimiserStop::NotEvaluable && !best.values.empty();
    out.cancelled = best.stop == OptimiserStop::Cancelled;
    // Without a usable result all three value sets are the starting values, and fitCurves puts
    // those back into the fit.
    if (!out.evaluable) {
        out.optimum = out.rounded = out.before;
        out.optimumCost = out.roundedCost = out.beforeCost;
        out.curves = fitCurves(fit, out.before, before);
        return out;
    }
    out.optimum = best.values;
    out.optimumCost = best.cost;
    // A cancelled run is not rounded: rounded then holds the unrounded best, even if a series was
    // asked for.
    if (options.series == ESeries::None || out.cancelled) {
        out.rounded = out.optimum;
        out.roundedCost = out.optimumCost;
    } else {
        RoundingOptions r;
        r.series = options.series;
        const RoundingResult rounded = roundToSeries(problem, out.optimum, r, control);
        out.rounded = rounded.values;
        out.roundedCost = rounded.cost;
        out.evaluations += rounded.evaluations;
        // cancelled is false on this path, so taking over the rounding's flag loses nothing.
        out.cancelled = rounded.cancelled;
    }
    // The last values tried need not be the ones chosen, so this sets and solves the rounded
    // values and leaves the fit in that state.
    out.curves = fitCurves(fit, out.rounded, before);
    return out;
}

RecalcRequest targetsRequest(const OptimiseSetup& setup)
{
    RecalcRequest request = PartFit::defaultRequest();
    for (const OptimiseTarget& t : setup.targets) {
        // Flags are only ever switched on, so one target that needs a computation is enough,
        // whatever the others want. "@V" may stand anywhere in the key.
        request.sumV = request.sumV || t.key.find("@V") != std::string::npos;
        // A directivity curve ("@LW", "@PIR") is computed only while asked for.
        for (DirectivityCurve c : allDirectivityCurves())
            request.directivity = request.directivity || t.key == directivityKey(c);
    }
    return request;
}

// The 'g' format drops trailing zeros and counts significant digits: 12.3456789 becomes "12.3457".
// From a million upwards it switches to an exponent.
QString optimisedValueText(double value) { return QString::number(value, 'g', 6); }

// Labels and values pair by index, and the shorter list ends the loop. The pointers returned still
// belong to the model.
std::vector<PartItem*> applyPartValues(SchematicModel& model, const QStringList& labels,
                                       const std::vector<double>& values)
{
    std::vector<PartItem*> changed;
    for (int j = 0; j < labels.size() && std::size_t(j) < values.size(); ++j) {
        // Only the first adjustable part with the label is changed. A label without such a part is
        // skipped, so the result can be shorter than labels.
        for (const auto& p : model.parts) {
            if (p->label != labels[j] || !isTweakable(p->kind))
                continue;
            p->setPrimaryValue(optimisedValueText(values[std::size_t(j)]));
            changed.push_back(p.get());
            break;
        }
    }
    // The model counts as modified once a part was set, even if the new text equals the old.
    if (!changed.empty())
        model.markModified();
    return changed;
}

} // namespace qb
