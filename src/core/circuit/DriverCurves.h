#pragma once

#include "DriverPlacement.h"
#include "IrImportParams.h"
#include "ResponseStore.h"

#include <QColor>
#include <QStringList>
#include <optional>
#include <string>

namespace qb {

class DriverItem;
class Simulation;

// Copies of one driver's measured curves ("name@..." keys of the measurement and impedance
// stores): the data that the driver dialog and the deletion of a driver change, kept so that
// such a change can be taken back.
struct DriverCurves {
    std::string name;
    ResponseStore::Map measured;
    ResponseStore::Map impedance;
};

DriverCurves copyDriverCurves(const Simulation& sim, const std::string& name);

// The same curves for a copy of the driver called `name` (label in legends) drawn in colour.
DriverCurves renamedDriverCurves(const DriverCurves& curves, const std::string& name, const QString& label,
                                 const QColor& colour);

// Puts the copies back in place of whatever curves the driver has now; its results leave the
// result store, and the next recalculation with rebuild makes them again from the copies.
void restoreDriverCurves(Simulation& sim, const DriverCurves& curves);

// Whether two sets hold the same curves: keys, kinds, values, colours and source files.
bool sameCurves(const DriverCurves& a, const DriverCurves& b);

// What the driver dialog makes of a driver: its settings, and when its data changed, the files
// and the curves read from them (keys of the driver's name).
struct DriverEdit {
    char polarity = '+';
    int symbol = 0;
    DriverPlacement placement;
    std::optional<QColor> colour; // a new colour, for the driver and all its curves
    struct Data {
        IrImportParams params;
        QStringList hFiles;
        QStringList vFiles;
        QString impFile;
        ResponseStore::Map measured;
        ResponseStore::Map impedance;
    };
    std::optional<Data> data; // the driver's measured curves replaced by these
};

// The edit into the driver and, for its data, the simulation's stores: the driver's earlier
// curves (results too) leave them. The next recalculation with rebuild links the new ones.
void applyDriverEdit(DriverItem& driver, Simulation& sim, const DriverEdit& edit);

} // namespace qb
