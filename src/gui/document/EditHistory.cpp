/*
 * Turns each recorded edit into an undo step holding the whole schematic before and after it, plus
 * the curves of the drivers the caller names. An edit is made first and recorded afterwards:
 * record() compares the model as it now stands with the state kept from the last step and pushes a
 * step only on a difference. Undo and redo both end in apply(), which puts a state back and makes
 * it the one the next record() compares with. Neighbouring steps share a state, one's after being
 * the next one's before.
 */
#include "EditHistory.h"

#include "ProjectFile.h"
#include "SchematicModel.h"
#include "SchematicSnapshot.h"
#include "Simulation.h"

#include <QUndoCommand>
#include <QUndoStack>
#include <set>
#include <utility>

namespace qb {

// A schematic state: the copy that restores it and its saved text, which tells whether an edit
// changed anything.
struct EditHistory::State {
    explicit State(const SchematicModel& model)
        : schematic(model)
        , text(projectText(model))
    { }
    SchematicSnapshot schematic;
    QByteArray text;
};

class EditHistory::Step : public QUndoCommand {
public:
    Step(EditHistory& history, const QString& text, std::shared_ptr<const State> before,
         std::shared_ptr<const State> after, std::vector<DriverCurves> curvesBefore,
         std::vector<DriverCurves> curvesAfter)
        : QUndoCommand(text)
        , m_history(history)
        , m_before(std::move(before))
        , m_after(std::move(after))
        , m_curvesBefore(std::move(curvesBefore))
        , m_curvesAfter(std::move(curvesAfter))
    { }

    void undo() override { m_history.apply(m_before, m_curvesBefore); }

    void redo() override
    {
        // Pushing the step redoes it: the edit has been made already.
        if (m_pushed) {
            m_pushed = false;
            return;
        }
        m_history.apply(m_after, m_curvesAfter);
    }

private:
    EditHistory& m_history;
    std::shared_ptr<const State> m_before;
    std::shared_ptr<const State> m_after;
    std::vector<DriverCurves> m_curvesBefore;
    std::vector<DriverCurves> m_curvesAfter;
    bool m_pushed = true;
};

EditHistory::EditHistory(SchematicModel& model, Simulation& sim)
    : m_model(model)
    , m_sim(sim)
{ }

EditHistory::~EditHistory() = default;

void EditHistory::setStack(QUndoStack* stack)
{
    // With a null stack, record() returns false and keeps nothing.
    m_stack = stack;
    reset();
}

void EditHistory::reset()
{
    m_current = currentState();
    if (m_stack)
        m_stack->clear();
}

std::shared_ptr<const EditHistory::State> EditHistory::currentState() const
{
    return std::make_shared<const State>(m_model);
}

bool EditHistory::record(const QString& text, std::vector<DriverCurves> curvesBefore)
{
    if (!m_stack)
        return false;
    std::shared_ptr<const State> after = currentState();
    std::vector<DriverCurves> curvesAfter;
    bool curvesChanged = false;
    // Entry i of curvesAfter belongs to entry i of curvesBefore; one differing pair makes a step
    // even when the saved text is equal.
    for (const DriverCurves& before : curvesBefore) {
        curvesAfter.push_back(copyDriverCurves(m_sim, before.name));
        curvesChanged = curvesChanged || !sameCurves(before, curvesAfter.back());
    }
    if (!curvesChanged && after->text == m_current->text)
        return false;
    std::shared_ptr<const State> before = std::move(m_current);
    m_current = after;
    // The stack owns the step and calls its redo() within push().
    m_stack->push(
        new Step(*this, text, std::move(before), std::move(after), std::move(curvesBefore), std::move(curvesAfter)));
    return true;
}

void EditHistory::apply(const std::shared_ptr<const State>& state, const std::vector<DriverCurves>& curves)
{
    if (aboutToRestore)
        aboutToRestore();
    // Read before restoreTo() replaces the items: undoing a paste that brought driver W finds W
    // here but not in the restored state, so its curves go.
    const std::set<std::string> before = driverNames(m_model);
    state->schematic.restoreTo(m_model);
    // A driver that the step takes away takes its curves along, as deleting it does.
    const std::set<std::string> after = state->schematic.driverNames();
    for (const std::string& name : before) {
        if (!after.count(name))
            removeDriverCurves(m_sim, name);
    }
    for (const DriverCurves& c : curves)
        restoreDriverCurves(m_sim, c);
    // Set before restored() runs, so that a record() made from there compares with the restored
    // state.
    m_current = state;
    m_model.markModified();
    if (restored)
        restored();
}

} // namespace qb
