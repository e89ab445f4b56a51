#include "Document.h"

#include "Netlist.h"
#include "Optimisation.h"
#include "SchematicEdits.h"
#include "SchematicItems.h"
#include "Selection.h"
#include "WireCleanup.h"

#include <unordered_set>

namespace qb {

Document::Document(const SimSettings& settings, QObject* parent)
    : QObject(parent)
    , m_sim(settings)
    , m_history(m_model, m_sim)
{
    m_sim.ensureTotals();
    // Undo and redo replace the items; whoever holds pointers to them lets go first.
    m_history.aboutToRestore = [this] { Q_EMIT aboutToReplaceItems(); };
    m_history.restored = [this] { historyRestored(); };
    m_history.setStack(&m_undoStack);
    connect(&m_undoStack, &QUndoStack::cleanChanged, this, &Document::modifiedChanged);
}

Document::~Document() { m_history.setStack(nullptr); }

RecalcHooks Document::hooks()
{
    return RecalcHooks{[this](bool active, bool rebuild) { Q_EMIT recalculated(active, rebuild); },
                       [this](Plane plane) { Q_EMIT mapStale(plane); }};
}

Result<> Document::solveFor(const RecalcRequest& request, bool rebuild)
{
    m_lastRequest = request;
    return qb::recalculate(m_model, m_sim, rebuild, request, hooks());
}

Result<> Document::solve(bool rebuild, bool live)
{
    RecalcRequest request = m_viewRequest;
    request.live = live && !rebuild;
    return solveFor(request, rebuild);
}

Result<> Document::refresh(Solve how) { return solve(false, how == Solve::DragStep); }

Result<> Document::recalculate(const RecalcRequest& request)
{
    RecalcRequest r = request;
    if (!r.workers)
        r.workers = m_viewRequest.workers;
    return solveFor(r, false);
}

void Document::markModified()
{
    m_model.markModified();
    Q_EMIT modifiedChanged();
}

void Document::cleanUpWires()
{
    Selection* selection = m_selection;
    if (!selection) {
        qb::cleanUpWires(m_model);
        return;
    }
    // The clean-up replaces split and joined wires and the junction markers: those selected are
    // selected again by where they lie. Selected items that the schematic does not hold yet
    // (being placed) are left as they are.
    std::unordered_set<const SchematicItem*> held;
    for (const auto& w : m_model.wires)
        held.insert(w.get());
    for (const auto& j : m_model.junctions)
        held.insert(j.get());
    SelectedWires selected;
    selected.takeFrom(*selection, [&held](const SchematicItem& item) { return held.count(&item) != 0; });
    qb::cleanUpWires(m_model);
    selected.restoreTo(m_model, *selection);
}

void Document::historyRestored()
{
    // The restored schematic is as the clean-up left it: the netlist is extracted anew, no
    // wire changes.
    solve(true, false);
    Q_EMIT schematicChanged();
    Q_EMIT modifiedChanged();
}

bool Document::recordStep(const QString& text, std::vector<DriverCurves> curvesBefore)
{
    if (!m_history.record(text, std::move(curvesBefore)))
        return false;
    markModified();
    return true;
}

void Document::setPartValue(PartItem& part, const QString& text, Solve how)
{
    part.setPrimaryValue(text);
    updateElementValues(m_sim.netlist, part);
    if (how != Solve::Later)
        refresh(how);
    Q_EMIT schematicChanged(); // the value shown beside the part
}

void Document::setPartTexts(PartItem& part, const PartItem& edited, const QString& step)
{
    part.label = edited.label;
    part.resistance = edited.resistance;
    part.capacitance = edited.capacitance;
    part.inductance = edited.inductance;
    part.valueText = edited.valueText;
    // A new value is solved at once; a new label reaches the netlist with the next rebuild.
    updateElementValues(m_sim.netlist, part);
    markModified();
    refresh();
    recordStep(step);
    Q_EMIT schematicChanged();
}

void Document::scalePartValue(PartItem& part, double factor, const QString& step)
{
    part.scaleValue(factor);
    updateElementValues(m_sim.netlist, part);
    if (part.kind == ItemKind::Resistor)
        markModified();
    refresh();
    recordStep(step);
    Q_EMIT schematicChanged();
}

void Document::applyOptimised(const OptimiseSetup& setup, const QStringList& labels, const std::vector<double>& values,
                              const QString& step, const QString& setupStep)
{
    setOptimiseSetup(setup, setupStep);
    for (PartItem* part : applyPartValues(m_model, labels, values))
        updateElementValues(m_sim.netlist, *part);
    markModified();
    refresh();
    recordStep(step);
    Q_EMIT schematicChanged();
}

void Document::setOptimiseSetup(const OptimiseSetup& setup, const QString& step)
{
    m_model.optimise = setup;
    recordStep(step);
}

void Document::applyEdit(SchematicEdit edit)
{
    if (edit.modified)
        markModified();
    for (const DriverCurves& curves : edit.curvesAdded) {
        edit.curvesBefore.push_back(copyDriverCurves(m_sim, curves.name));
        restoreDriverCurves(m_sim, curves);
    }
    const bool rebuild = edit.scope == EditScope::Shape;
    if (rebuild)
        cleanUpWires();
    solve(rebuild, false);
    if (!edit.step.isEmpty())
        recordStep(edit.step, std::move(edit.curvesBefore));
}

int Document::deleteItems(const std::vector<SchematicItem*>& items) { return removeItems(items, false); }

int Document::cutItems(const std::vector<SchematicItem*>& items) { return removeItems(items, true); }

int Document::removeItems(const std::vector<SchematicItem*>& items, bool cut)
{
    // The data of deleted drivers leaves the stores: the step keeps it.
    std::vector<DriverCurves> curves;
    for (const SchematicItem* item : items) {
        if (item->kind == ItemKind::Driver)
            curves.push_back(copyDriverCurves(m_sim, static_cast<const DriverItem&>(*item).name8()));
    }
    int deleted = 0;
    for (SchematicItem* item : items) {
        std::string orphanedDriver;
        if (!deleteItem(m_model, item, &orphanedDriver))
            continue;
        if (!orphanedDriver.empty())
            removeDriverCurves(m_sim, orphanedDriver);
        ++deleted;
    }
    if (deleted)
        markModified();
    cleanUpWires();
    solve(true, false);
    if (deleted)
        recordStep(cut ? (deleted == 1 ? tr("Cut 1 item") : tr("Cut %1 items").arg(deleted))
                       : (deleted == 1 ? tr("Delete 1 item") : tr("Delete %1 items").arg(deleted)),
                   std::move(curves));
    Q_EMIT schematicChanged();
    return deleted;
}

void Document::setDriverData(DriverItem& driver, const DriverEdit& edit, const QString& step)
{
    // The step holds the driver's data before and after the dialog.
    std::vector<DriverCurves> curves;
    curves.push_back(copyDriverCurves(m_sim, driver.name8()));
    applyDriverEdit(driver, m_sim, edit);
    markModified();
    cleanUpWires();
    solve(true, false);
    recordStep(step, std::move(curves));
    Q_EMIT schematicChanged();
}

void Document::setPlacement(DriverItem& driver, const DriverPlacement& placement, Solve how)
{
    if (driver.placement == placement)
        return;
    driver.placement = placement;
    if (how != Solve::Later)
        refresh(how);
}

void Document::setListeningDistance(double metres, Solve how)
{
    if (m_model.listeningDistance == metres)
        return;
    m_model.listeningDistance = metres;
    if (how != Solve::Later)
        refresh(how);
}

void Document::newProject()
{
    Q_EMIT aboutToReplaceItems();
    m_sim.clearAllStores(false);
    m_model.clear();
    createInitialSchematic(m_model);
    m_path.clear();
    m_stamp = FileStamp();
    Q_EMIT recalculated(false, true);
    m_history.reset();
    m_undoStack.setClean();
    Q_EMIT schematicChanged();
    Q_EMIT modifiedChanged();
}

Result<LoadReport> Document::load(ProjectSource& source)
{
    Q_EMIT aboutToReplaceItems();
    m_sim.clearAllStores(false);
    m_model.clear();
    Q_EMIT recalculated(false, true);
    Result<LoadReport> loaded = loadProject(m_model, m_sim, source);
    // An inactive network shows in the status bar and the plots, not here.
    cleanUpWires();
    solve(true, false);
    // The schematic now shows what the file gave: nothing to save, nothing to undo.
    m_path = source.path();
    m_stamp = fileStamp(m_path);
    m_history.reset();
    m_undoStack.setClean();
    // What was left out of the file would be lost by the next save: the project has changed.
    if (loaded.value.partial)
        m_undoStack.resetClean();
    Q_EMIT schematicChanged();
    Q_EMIT modifiedChanged();
    return loaded;
}

bool Document::changedOnDisk() const
{
    const FileStamp now = fileStamp(m_path);
    return !m_path.isEmpty() && m_stamp.exists && now.exists && now != m_stamp;
}

Result<> Document::save(const QString& path)
{
    const Result<> saved = saveProject(m_model, path);
    if (saved.ok()) {
        m_path = path;
        m_stamp = fileStamp(path);
        m_undoStack.setClean();
        Q_EMIT modifiedChanged();
    }
    return saved;
}

} // namespace qb
