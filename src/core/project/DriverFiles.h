#pragma once

#include "MeasurementFiles.h"
#include "Plane.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace qb {

class DriverItem;

// Reads every response file of a driver for the plane; colour and name come from the
// driver. The angle is read from each path's file name; a name that gives none counts as 0
// degrees, with a note. A relative path that does not exist relative to the working directory
// is tried relative to fallbackDir (when not empty). The problems of each file, named by the
// path it was opened under: a file that cannot be read is left out and the others are used, so
// for the batch they are warnings (of kind FileLayout for a file in another program's layout).
Result<> loadResponseFiles(const DriverItem& driver, const QStringList& paths, Plane plane, const ReadTarget& target,
                           const QString& fallbackDir = QString());
Result<> loadImpedanceFile(const DriverItem& driver, const QString& path, const ReadTarget& target,
                           const QString& fallbackDir = QString());

} // namespace qb
