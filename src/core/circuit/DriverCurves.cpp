/*
 * Copies, renames, compares and replaces one driver's curves in the simulation's stores, finding
 * them by the key prefix made of the driver's name and '@'. Restoring a copy and applying an edit
 * with new data both go through replaceCurves, which also drops the driver's results. Copies hold
 * their curves by value, so they outlast later changes to the stores.
 */
#include "DriverCurves.h"

#include "SchematicItems.h"
#include "Simulation.h"

#include <vector>

namespace qb {

namespace {

void copyPrefix(const ResponseStore& from, ResponseStore::Map& to, const std::string& prefix)
{
    const ResponseStore::Map& curves = from.curves();
    // The map is sorted by key, so the matching keys form one run starting at lower_bound, and the
    // first key without the prefix ends it.
    for (auto it = curves.lower_bound(prefix); it != curves.end() && it->first.compare(0, prefix.size(), prefix) == 0;
         ++it) {
        if (it->second.kind != CurveKind::None)
            to.emplace(it->first, it->second);
    }
}

void erasePrefix(ResponseStore& store, const std::string& prefix)
{
    // Keys are gathered first and erased afterwards, so the store does not change while forPrefix
    // walks it.
    std::vector<std::string> doomed;
    store.forPrefix(prefix, [&doomed](const std::string& key, const ResponseCurve& c) {
        if (c.kind != CurveKind::None)
            doomed.push_back(key);
    });
    for (const std::string& key : doomed)
        store.erase(key);
}

bool sameMaps(const ResponseStore::Map& a, const ResponseStore::Map& b)
{
    // Equal sizes let the loop below advance both iterators together and test only one of them for
    // the end.
    if (a.size() != b.size())
        return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        const ResponseCurve& x = i->second;
        const ResponseCurve& y = j->second;
        if (i->first != j->first || x.kind != y.kind || x.valid != y.valid || x.values != y.values
            || x.colour != y.colour || x.sourcePath != y.sourcePath || x.name != y.name)
            return false;
    }
    return true;
}

// The driver's curves (keys of prefix) in the stores replaced by these; its results leave too.
void replaceCurves(Simulation& sim, const std::string& prefix, const ResponseStore::Map& measured,
                   const ResponseStore::Map& impedance)
{
    erasePrefix(sim.measurementStore, prefix);
    erasePrefix(sim.resultStore, prefix);
    erasePrefix(sim.impedanceStore, prefix);
    for (const auto& [key, curve] : measured)
        sim.measurementStore.curves()[key] = curve;
    for (const auto& [key, curve] : impedance)
        sim.impedanceStore.curves()[key] = curve;
    // Runs after both the erasing and the inserting, so that the angle sets are built from the
    // final measurement keys.
    rebuildAngleSets(sim.measurementStore);
}

} // namespace

DriverCurves copyDriverCurves(const Simulation& sim, const std::string& name)
{
    DriverCurves out;
    out.name = name;
    // The '@' ends the name, so driver "W1" does not pick up "W10@H0".
    const std::string prefix = name + '@';
    copyPrefix(sim.measurementStore, out.measured, prefix);
    copyPrefix(sim.impedanceStore, out.impedance, prefix);
    return out;
}

DriverCurves renamedDriverCurves(const DriverCurves& curves, const std::string& name, const QString& label,
                                 const QColor& colour)
{
    DriverCurves out;
    out.name = name;
    // Everything after the old name is kept: from "W1" to "W2", cut is 2 and "W1@H10" becomes
    // "W2@H10". Each key must therefore begin with curves.name.
    const std::size_t cut = curves.name.size();
    const auto rename = [&](const ResponseStore::Map& from, ResponseStore::Map& to) {
        for (const auto& [key, curve] : from) {
            ResponseCurve& c = to[name + key.substr(cut)];
            c = curve;
            c.name = label;
            c.colour = colour;
        }
    };
    rename(curves.measured, out.measured);
    rename(curves.impedance, out.impedance);
    return out;
}

void restoreDriverCurves(Simulation& sim, const DriverCurves& curves)
{
    // Empty copies are valid here: the driver then simply loses its curves.
    replaceCurves(sim, curves.name + '@', curves.measured, curves.impedance);
}

bool sameCurves(const DriverCurves& a, const DriverCurves& b)
{
    return a.name == b.name && sameMaps(a.measured, b.measured) && sameMaps(a.impedance, b.impedance);
}

void applyDriverEdit(DriverItem& driver, Simulation& sim, const DriverEdit& edit)
{
    const std::string prefix = driver.name8() + '@';
    if (edit.data) {
        const DriverEdit::Data& d = *edit.data;
        replaceCurves(sim, prefix, d.measured, d.impedance);
        driver.params = d.params;
        driver.hFiles = d.hFiles;
        driver.vFiles = d.vFiles;
        driver.impFile = d.impFile;
    }
    // These three are assigned even without new data, so the edit must carry the current settings
    // too.
    driver.polarity = edit.polarity;
    driver.placement = edit.placement;
    driver.symbol = edit.symbol;
    // Comes after the data is replaced, so that the new colour also reaches the curves just
    // inserted.
    if (edit.colour) {
        const QColor colour = *edit.colour;
        driver.setColor(colour);
        for (ResponseStore* s : {&sim.measurementStore, &sim.resultStore, &sim.impedanceStore})
            s->forPrefix(prefix, [colour](const std::string&, ResponseCurve& c) { c.colour = colour; });
    }
}

} // namespace qb
