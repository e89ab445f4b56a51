#pragma once

#include "DriverCurves.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QUndoStack;

namespace qb {

class SchematicModel;
class SchematicSnapshot;
class Simulation;

// The undo history of one schematic: each recorded edit becomes one step on an undo stack (not
// owned, the document's). A step keeps the schematic as it was before and after the edit, wire
// clean-up included, and for edits of a driver's data the driver's curves before and after, so
// undo and redo give back exactly what was there.
class EditHistory {
public:
    EditHistory(SchematicModel& model, Simulation& sim);
    ~EditHistory();
    EditHistory(const EditHistory&) = delete;
    EditHistory& operator=(const EditHistory&) = delete;

    // The stack that receives the steps; null records nothing. Starts the history anew.
    void setStack(QUndoStack* stack);
    QUndoStack* stack() const { return m_stack; }

    // The schematic as it is now starts the history: the stack is emptied (a new or loaded
    // project).
    void reset();

    // Records what changed since the last recorded state as one step called text. curvesBefore
    // holds the curves of the drivers whose data the edit may have changed, taken before it.
    // Returns false, recording nothing, when nothing that is saved or any of those curves changed.
    bool record(const QString& text, std::vector<DriverCurves> curvesBefore = {});

    // Called before a step is undone or redone (the editor ends what the mouse was doing) and
    // after the schematic and the curves took the step's state (the editor recalculates with
    // rebuild and repaints).
    std::function<void()> aboutToRestore;
    std::function<void()> restored;

private:
    class Step;
    struct State;

    std::shared_ptr<const State> currentState() const;
    void apply(const std::shared_ptr<const State>& state, const std::vector<DriverCurves>& curves);

    SchematicModel& m_model;
    Simulation& m_sim;
    QUndoStack* m_stack = nullptr;
    std::shared_ptr<const State> m_current; // the state the last step left (or the start)
};

} // namespace qb
