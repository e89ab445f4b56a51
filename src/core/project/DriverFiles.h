#pragma once

#include "MeasurementFiles.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace qb {

class DriverItem;

// Reads every response file of a driver for plane 'H' or 'V'; colour and name come from the
// driver. The angle is read from each path's file name; a name that gives none counts as 0
// degrees, with a note. A relative path that does not exist relative to the working directory
// is tried relative to fallbackDir (when not empty). Paths that cannot be read, or whose data
// miss the grid, and the notes are appended to `problems`.
void loadResponseFiles(const DriverItem& driver, const QStringList& paths, char plane, const ReadTarget& target,
                       std::vector<ReadProblem>* problems = nullptr, const QString& fallbackDir = QString());
void loadImpedanceFile(const DriverItem& driver, const QString& path, const ReadTarget& target,
                       std::vector<ReadProblem>* problems = nullptr, const QString& fallbackDir = QString());

} // namespace qb
