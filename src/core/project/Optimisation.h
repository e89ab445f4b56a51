#pragma once

#include "RecalcRequest.h"

// A project's optimiser set-up turned into a fitting problem, run, and its result applied: what
// the command line and the main window's dialog share.

#include "ESeries.h"
#include "Optimiser.h"
#include "OptimiseSetup.h"
#include "PartFit.h"
#include "Problem.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qb {

class SchematicModel;
class Simulation;

// "none", "E6", "E12", "E24" and back; false for another text.
bool seriesFromText(const QString& text, ESeries& series);
QString seriesText(ESeries series);

// The unit of a part's optimised value: "ohm", "uF" or "mH".
QString valueUnit(const PartItem& part);

// Chooses the parts and targets of `setup` on `fit`, whose simulation holds the project's netlist.
// Target files are read onto the simulation's grid (a grid point beyond a file's range is no
// target). An error for a set-up without a part or without a target or floor, a label that names
// no resistor, capacitor or inductor of the network, a curve key the results do not hold, or a
// target file that cannot be read.
Result<> setUpFit(PartFit& fit, const OptimiseSetup& setup);

// What a recalculation must compute for the set-up's targets, and no more: the horizontal sums
// and the impedance always, the vertical sums for a vertical curve, the directivity for one of
// its curves.
RecalcRequest targetsRequest(const OptimiseSetup& setup);

struct OptimiseOptions {
    bool search = false; // a global search from many starts before rounding, else one refinement
    std::uint64_t seed = 1;
    ESeries series = ESeries::None;
};

// The curves a run fits, one entry per target in set-up order, in dB at every point of the
// simulation's grid: the curve at the values the run started from, at the best values (so far,
// or the result), and what the target wants of it, NaN outside its band or where its file gives
// no level (a slope's line at the level that fits the best curve).
struct FitCurves {
    std::vector<double> grid;
    std::vector<std::string> keys;
    std::vector<std::vector<double>> before;
    std::vector<std::vector<double>> best;
    std::vector<std::vector<double>> target;

    bool empty() const { return keys.empty(); }
};

// The curves of `fit`'s targets with `values` set and solved (they stay set); `before` copied in.
// Empty best and target levels for values that give no active network.
FitCurves fitCurves(PartFit& fit, const std::vector<double>& values, const std::vector<std::vector<double>>& before);

// What a run reports while it works: a copy, so that it can travel to another thread.
struct OptimiseProgress {
    double bestCost = 0.0;
    long evaluations = 0;
    std::vector<double> best; // the best values so far
    FitCurves curves; // at those values
};

// A control for runOptimisation whose progress goes to `report` with the curves at the best values
// so far: the first at once (a short run still shows its progress), then at most one per
// `intervalMs`, and none while the best values stay the same. The curves are solved on `fit`'s
// simulation between the optimiser's evaluations, so `report` is called from the thread that runs
// the optimisation. The curves before are those at `fit`'s values when this is called.
OptimiserControl reportingControl(PartFit& fit, const std::atomic<bool>* cancel,
                                  std::function<void(OptimiseProgress)> report, int intervalMs = 100);

struct OptimiseOutcome {
    std::vector<double> before; // the values the run started from
    std::vector<double> optimum; // the refinement's or the search's best
    std::vector<double> rounded; // rounded to the series (the optimum for None)
    double beforeCost = 0.0;
    double optimumCost = 0.0;
    double roundedCost = 0.0;
    long evaluations = 0;
    bool cancelled = false; // stopped early: the best found so far
    bool evaluable = false; // false when the starting values give no active network
    FitCurves curves; // before the run and at the rounded values
};

// Refines (or searches) from the current values, then rounds. On return the elements hold the
// rounded values and the network is solved with them (the parts' texts are untouched).
OptimiseOutcome runOptimisation(PartFit& fit, const OptimiseOptions& options, const OptimiserControl& control = {});

// The value text a part gets for a value: six significant digits, so that a series value reads
// as it is written ("4.7", "0.33").
QString optimisedValueText(double value);

// Sets the primary value text (an inductor's inductance: its DC resistance stays) of each part
// named, in the model; returns the parts changed. The one place an optimisation's result enters
// the schematic, so that an edit command can wrap it.
std::vector<PartItem*> applyPartValues(SchematicModel& model, const QStringList& labels,
                                       const std::vector<double>& values);

} // namespace qb
