#pragma once

#include "Optimisation.h"

#include <QString>

namespace qb {

class SchematicModel;
class Simulation;

// Optimises the loaded and solved project (`projectPath` as given, its network active) with its
// set-up, prints the table and the costs and writes the result to `out`. Returns the exit status:
// 0 when it ran, 1 when the result cannot be written, 64 for a project without a usable set-up.
// `series` overrides the project's series when `seriesGiven`.
int optimiseProject(SchematicModel& model, Simulation& sim, const QString& projectPath, const QString& out,
                    OptimiseOptions options, bool seriesGiven);

} // namespace qb
