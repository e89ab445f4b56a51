#pragma once

#include "ESeries.h"
#include "OptimiseSetup.h"

#include <QDialog>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QThread;

namespace qb {

class SchematicModel;
class Simulation;
class FitCurvesView;
struct OptimiseProgress;

// "Optimise...": part values varied towards targets on the result curves, then rounded to a
// series. The parts are the selected resistors, capacitors and inductors (else those of the
// project's set-up), each between bounds that default to a quarter and four times its value.
// A run works on its own copy of the project and simulation in a worker thread, so the window
// stays live; Cancel keeps the best values found so far. Apply hands the set-up and the rounded
// values to `apply`, the one place they enter the project; closing hands the set-up as the
// fields give it to `keep`, so that targets and bounds stay with the project without a run.
class OptimiseDialog : public QDialog {
    Q_OBJECT
public:
    using ApplyFunction =
        std::function<void(const OptimiseSetup& setup, const QStringList& labels, const std::vector<double>& values)>;

    using KeepFunction = std::function<void(const OptimiseSetup& setup)>;

    OptimiseDialog(const SchematicModel& model, const Simulation& sim, const QStringList& selected, ApplyFunction apply,
                   QWidget* parent = nullptr, KeepFunction keep = nullptr);
    ~OptimiseDialog() override;

    // The set-up as the dialog's fields give it; `problem` says what is wrong when it is unusable
    // for a run, `cellProblem` only what is wrong in a cell (naming it), which also stops the
    // set-up from being kept.
    OptimiseSetup setup(QString* problem = nullptr, QString* cellProblem = nullptr) const;
    bool running() const;

    // Starts a refinement or a search (seed 1) as the buttons do.
    void start(bool search);
    void cancel();
    void applyResult();
    // Close, Esc and the title bar: the set-up is kept; one with a bad cell only after asking.
    void reject() override;

Q_SIGNALS:
    // A run ended (also when cancelled or when it could not start its problem).
    void finished();

private:
    struct Outcome;
    void addTargetRow(const OptimiseTarget& t);
    void removeTargetRow();
    void showProgress(const OptimiseProgress& progress);
    void showOutcome(const std::shared_ptr<Outcome>& outcome);
    void updateButtons();

    const SchematicModel& m_model;
    const Simulation& m_sim;
    ApplyFunction m_apply;
    KeepFunction m_keep;
    QStringList m_labels;
    std::vector<double> m_values; // the current values of the parts

    QTableWidget* m_parts = nullptr;
    QTableWidget* m_targets = nullptr;
    QDoubleSpinBox* m_floorOhm = nullptr;
    QDoubleSpinBox* m_floorWeight = nullptr;
    QComboBox* m_series = nullptr;
    QPushButton* m_refine = nullptr;
    QPushButton* m_search = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_applyButton = nullptr;
    QLabel* m_status = nullptr;
    QTableWidget* m_preview = nullptr;
    FitCurvesView* m_curves = nullptr; // the targets' curves: before, best so far, target

    QThread* m_thread = nullptr;
    std::shared_ptr<std::atomic<bool>> m_cancelFlag;
    std::vector<double> m_rounded; // the result to apply; empty before a run ended
    OptimiseSetup m_runSetup; // the set-up of that run
    OptimiseSetup m_opened; // as the fields first gave it: kept on close only when changed
};

} // namespace qb
