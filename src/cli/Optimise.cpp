/*
 * Runs the optimiser on a loaded project for the command line and reports the outcome. The set-up
 * comes from the model, and a PartFit over model and simulation carries it into the run. Results
 * go to standard output, problems to standard error. The project is saved only after a run that
 * could be evaluated, and with the rounded values, not the exact optimum.
 */
#include "Optimise.h"

#include "ProjectFile.h"
#include "SchematicItems.h"
#include "SchematicModel.h"
#include "Simulation.h"

#include <QByteArray>
#include <cstdio>

namespace qb {

namespace {

// Six significant digits, with an exponent where that is shorter: 12.34567 becomes 12.3457. The
// returned array lives until the end of the calling statement, long enough for constData() inside
// a printf.
QByteArray cell(double v) { return QByteArray::number(v, 'g', 6); }

} // namespace

int optimiseProject(SchematicModel& model, Simulation& sim, const QString& projectPath, const QString& out,
                    OptimiseOptions options, bool seriesGiven)
{
    const OptimiseSetup& setup = model.optimise;
    // Only a project lacking both parts and targets is turned away here; one with just one of them
    // goes on to setUpFit.
    if (setup.parts.empty() && setup.targets.empty()) {
        std::fprintf(stderr,
                     "quillborne-cli: %s has no optimiser set-up (X optimise-part and X optimise-target lines)\n",
                     projectPath.toLocal8Bit().constData());
        return 64;
    }
    if (!seriesGiven && !setup.series.isEmpty())
        seriesFromText(setup.series, options.series);

    // Only what the targets read, at every evaluation.
    PartFit fit(model, sim, targetsRequest(setup));
    const Result<> ready = setUpFit(fit, setup);
    // Printed even when the set-up is usable, so remarks that do not stop the run are shown too.
    for (const Problem& p : ready.problems)
        std::fprintf(stderr, "quillborne-cli: %s\n", p.text().toLocal8Bit().constData());
    if (!ready.ok())
        return 64;

    const OptimiseOutcome outcome = runOptimisation(fit, options);
    if (!outcome.evaluable) {
        std::fprintf(stderr, "quillborne-cli: the set-up cannot be evaluated at the project's values\n");
        return 2;
    }

    std::printf("%-10s %-4s %12s %12s %12s %9s\n", "part", "unit", "before", "optimum", "rounded", "change %");
    QStringList labels;
    for (std::size_t j = 0; j < fit.parts().size(); ++j) {
        const PartItem& p = *fit.parts()[j];
        labels << p.label;
        // Compares the rounded value, not the optimum, with the old one: 10 before and 12 rounded
        // gives 20.00.
        const double change = (outcome.rounded[j] / outcome.before[j] - 1.0) * 100.0;
        std::printf("%-10s %-4s %12s %12s %12s %9s\n", p.label.toLocal8Bit().constData(),
                    valueUnit(p).toLatin1().constData(), cell(outcome.before[j]).constData(),
                    cell(outcome.optimum[j]).constData(), cell(outcome.rounded[j]).constData(),
                    QByteArray::number(change, 'f', 2).constData());
    }
    std::printf("series %s, %ld cost evaluations\n", seriesText(options.series).toLatin1().constData(),
                outcome.evaluations);
    std::printf("cost before %s, optimum %s, final %s\n", cell(outcome.beforeCost).constData(),
                cell(outcome.optimumCost).constData(), cell(outcome.roundedCost).constData());

    applyPartValues(model, labels, outcome.rounded);
    const Result<> saved = saveProject(model, out);
    if (!saved.ok()) {
        std::fprintf(stderr, "quillborne-cli: %s\n", saved.firstError()->text().toLocal8Bit().constData());
        return 1;
    }
    std::printf("written to %s\n", out.toLocal8Bit().constData());
    return 0;
}

} // namespace qb
