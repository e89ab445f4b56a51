#pragma once

#include "DriverCurves.h"
#include "EditHistory.h"
#include "FileWriting.h"
#include "ProjectFile.h"
#include "Recalc.h"
#include "SchematicModel.h"
#include "Simulation.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUndoStack>
#include <vector>

namespace qb {

class DriverItem;
class PartItem;
class Selection;
struct OptimiseSetup;

// When a change is solved: now, now as a step of a drag (RecalcRequest::live: the solve may
// follow the one moving value), or at the caller's next refresh() (steps that arrive faster
// than they can be shown, coalesced by the caller).
enum class Solve { Now, DragStep, Later };

// How far a change of the schematic reaches: its shape (wires cleaned up, the netlist built
// anew) or only values of the elements it has.
enum class EditScope { Shape, Values };

// A change the editor made to the items in hand (see Document::itemsInHand), handed to the
// document to be solved and recorded.
struct SchematicEdit {
    // The undo step's name; empty records nothing (nothing saved changed, or the caller
    // records a longer session later).
    QString step;
    EditScope scope = EditScope::Shape;
    // Counts as an unsaved change of the project.
    bool modified = true;
    // The curves of drivers whose data the change may have replaced, taken before it.
    std::vector<DriverCurves> curvesBefore;
    // The data of drivers the change brings (pasted ones), put into the stores.
    std::vector<DriverCurves> curvesAdded;
};

// The project being edited: the schematic, the simulation of it, the undo history, the file
// it was read from and the project's extension data (placements, listening distance, the
// optimiser's set-up). Every change enters through one of its verbs, each of which solves
// the network again for the views (the request set with setViewRequest) and, where the change
// is a step of its own, records it on the undo stack. Views and dialogs read the model and
// the simulation through the const accessors.
//
// What the views must repaint is told by the signals; nothing here knows a window.
class Document : public QObject {
    Q_OBJECT
public:
    // An empty schematic (the editor starts a new project on it: newProject).
    explicit Document(const SimSettings& settings = SimSettings(), QObject* parent = nullptr);
    ~Document() override;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    const SchematicModel& model() const { return m_model; }
    const Simulation& simulation() const { return m_sim; }
    // The items themselves, for the editor's gestures only (moving, placing, turning, drawing
    // a wire, which change the items as the mouse goes): every gesture ends in applyEdit,
    // which solves and records it. Nothing else writes through it.
    SchematicModel& itemsInHand() { return m_model; }
    // The editor's selection (not owned; null for none): every wire clean-up, which replaces
    // split and joined wires and the junction markers, selects them again by where they lie.
    void keepSelected(Selection* selection) { m_selection = selection; }

    // ---- what is computed

    // What the open views need from every recalculation a change starts (the main window sets
    // it as windows open, close or change mode). Its workers are used for every request.
    void setViewRequest(const RecalcRequest& request) { m_viewRequest = request; }
    const RecalcRequest& viewRequest() const { return m_viewRequest; }
    // Solves the network again for the views; a drag's step when `how` is Solve::DragStep.
    Result<> refresh(Solve how = Solve::Now);
    // Solves for a request of the caller's (an export asks for every curve), the views'
    // curves with it, and tells the views.
    Result<> recalculate(const RecalcRequest& request);
    // What the last recalculation was asked for (tests see whether it was a drag's step).
    const RecalcRequest& lastRequest() const { return m_lastRequest; }

    // ---- the verbs

    // The main value of a resistor, capacitor or inductor (RecalcRequest: no rebuild); nothing
    // is recorded (a tweak session records itself when it ends).
    void setPartValue(PartItem& part, const QString& text, Solve how);
    // Label and value texts of a part from edited (the part dialog's copy): one step.
    void setPartTexts(PartItem& part, const PartItem& edited, const QString& step);
    // The main value of one part scaled by factor (the plus key): one step.
    void scalePartValue(PartItem& part, double factor, const QString& step);
    // The values of the labelled parts (optimiser) after the set-up they came from: the set-up
    // is its own step (setupStep) when it changed, so that undoing the values keeps it.
    void applyOptimised(const OptimiseSetup& setup, const QStringList& labels, const std::vector<double>& values,
                        const QString& step, const QString& setupStep);
    // The optimiser's set-up alone (targets, bounds, series): one step when it changed.
    void setOptimiseSetup(const OptimiseSetup& setup, const QString& step);
    // A change of the items in hand: solved, then recorded as edit.step.
    void applyEdit(SchematicEdit edit);
    // Removes the items the schematic holds (others are passed over) with the curves of
    // drivers no other part names; one step named by the count. The number removed.
    int deleteItems(const std::vector<SchematicItem*>& items);
    // The same named "Cut 3 items".
    int cutItems(const std::vector<SchematicItem*>& items);
    // What the driver dialog gives for driver: one step, with its curves before and after.
    void setDriverData(DriverItem& driver, const DriverEdit& edit, const QString& step);
    // A driver's placement, or the listening distance; nothing is recorded (the placement
    // table records its session when it ends). Nothing is solved when nothing changed.
    void setPlacement(DriverItem& driver, const DriverPlacement& placement, Solve how = Solve::Now);
    void setListeningDistance(double metres, Solve how = Solve::Now);
    // Records the changes made since the last step as one step called text, an unsaved change;
    // false when nothing that is saved, nor any of the curves in curvesBefore, changed.
    bool recordStep(const QString& text, std::vector<DriverCurves> curvesBefore = {});

    // ---- the file

    const QString& path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }
    // Whether the project differs from the file: undoing back to the saved state counts as
    // unmodified.
    bool isModified() const { return !m_undoStack.isClean(); }
    QUndoStack& undoStack() { return m_undoStack; }
    // An empty schematic with the initial source and ground; nothing to undo, nothing unsaved.
    void newProject();
    // Replaces the project by the opened source's (its path becomes the document's), solves it
    // and starts the history from it.
    Result<LoadReport> load(ProjectSource& source);
    // Writes the project to path; on success the document is unmodified and path its file.
    Result<> save(const QString& path);
    // Whether the project's file changed on disk since it was opened or saved here (another
    // program, or another window of this one, saved it).
    bool changedOnDisk() const;

Q_SIGNALS:
    // A recalculation ended; active false when the network could not be solved (the
    // simulation's solver says why). rebuild: the netlist was built anew.
    void recalculated(bool active, bool rebuild);
    // The polar map of the plane must be made again (only when the request asks for one).
    void mapStale(Plane plane);
    // The items are about to be replaced (undo, redo, new, load): pointers to them are stale.
    void aboutToReplaceItems();
    // The schematic now holds other items, or other values: repaint it.
    void schematicChanged();
    // The unsaved state may have changed.
    void modifiedChanged();

private:
    Result<> solve(bool rebuild, bool live);
    int removeItems(const std::vector<SchematicItem*>& items, bool cut);
    Result<> solveFor(const RecalcRequest& request, bool rebuild);
    void markModified();
    // The wire clean-up, keeping the selected wires and markers selected.
    void cleanUpWires();
    void historyRestored();
    RecalcHooks hooks();

    SchematicModel m_model;
    Simulation m_sim;
    QUndoStack m_undoStack;
    EditHistory m_history;
    QString m_path;
    FileStamp m_stamp; // of the file when it was opened or saved last
    RecalcRequest m_viewRequest;
    RecalcRequest m_lastRequest;
    Selection* m_selection = nullptr;
};

} // namespace qb
