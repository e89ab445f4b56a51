/*
 * Edits the bounds and target curves for varying part values, runs the optimisation on a worker
 * thread and hands the rounded values to a callback. The widgets hold the set-up: setup() reads
 * them into an OptimiseSetup, which start() checks before it launches a run. The worker loads its
 * own copy of the project and posts progress and outcome back as queued calls, so the widgets are
 * touched on the window's thread alone. A non-null m_thread marks a run in progress, and a
 * non-empty m_rounded marks a result that can be applied. The rows of m_parts, m_labels, m_values
 * and the result vectors share one order, so one index serves them all.
 */
#include "OptimiseDialog.h"

#include "Directivity.h"
#include "FitCurvesView.h"
#include "Optimisation.h"
#include "PartFit.h"
#include "PartUnits.h"
#include "ProjectFile.h"
#include "Recalc.h"
#include "SchematicItems.h"
#include "SchematicModel.h"
#include "Simulation.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace qb {

// Filled by the worker and passed to the window's thread through a shared pointer. When error is
// set the optimiser was not run and result holds just its defaults, so test error first.
struct OptimiseDialog::Outcome {
    QString error;
    OptimiseOutcome result;
};

namespace {

// The order must match the header labels given to m_targets; TColumns comes last and so equals the
// number of columns.
enum TargetColumn { TKey, TFrom, TTo, TWeight, TBand, TShape, TValue, TColumns };

// Six significant digits with a decimal point whatever the system locale, which is what
// readNumber() parses. A bound of 1.23456789 is shown as 1.23457 and is read back as that.
QString number(double v) { return QString::number(v, 'g', 6); }

// Clears just the editable flag, so the cell can still be selected. setup() reads labels and units
// back out of such cells, which relies on the user being unable to change them.
QTableWidgetItem* fixedItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

QString cellText(const QTableWidget& table, int row, int column)
{
    // A table cell without an item gives null here; it then reads as empty text.
    const QTableWidgetItem* item = table.item(row, column);
    return item ? item->text().trimmed() : QString();
}

// The number in a cell, else false with what was wrong with it, the cell named by `where`.
bool readNumber(const QTableWidget& table, int row, int column, double& out, const QString& where, const QString& unit,
                QString& why)
{
    const QString text = cellText(table, row, column);
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    // Text that parses to an infinity or NaN is refused as well. On failure `out` keeps its
    // earlier value, so the caller's default stays in the set-up.
    if (ok && std::isfinite(v)) {
        out = v;
        return true;
    }
    const QString problem = typedNumberProblem(text, unit, QLocale::c());
    // The three-argument arg() replaces its markers in one pass, so a typed '%3' is shown as typed
    // and not filled in.
    if (why.isEmpty())
        why = QStringLiteral("%1 '%2': %3")
                  .arg(where, text, problem.isEmpty() ? QStringLiteral("out of range") : problem);
    return false;
}

// Keeps the earliest message: later calls change nothing once `why` has text, so checks can run on
// in screen order without testing for an earlier failure.
void firstProblem(QString& why, const QString& problem)
{
    if (why.isEmpty())
        why = problem;
}

// Gives 0 for a part that has no element in the netlist; the constructor then leaves that part
// out.
double partValue(const Simulation& sim, const PartItem& part)
{
    const Element* e = sim.netlist.elementOf(part);
    return e ? mainValue(*e, part.kind) : 0.0;
}

} // namespace

// Builds the rows from the selected parts, or from the stored set-up's parts when nothing is
// selected. The model and simulation are held by reference and must outlive the dialog.
OptimiseDialog::OptimiseDialog(const SchematicModel& model, const Simulation& sim, const QStringList& selected,
                               ApplyFunction apply, QWidget* parent, KeepFunction keep)
    : QDialog(parent)
    , m_model(model)
    , m_sim(sim)
    , m_apply(std::move(apply))
    , m_keep(std::move(keep))
{
    setWindowTitle(tr("Optimise"));
    const OptimiseSetup& stored = model.optimise;
    QStringList labels = selected;
    if (labels.isEmpty()) {
        for (const OptimisePart& p : stored.parts)
            labels << p.label;
    }

    m_parts = new QTableWidget(0, 4, this);
    m_parts->setObjectName(QStringLiteral("parts"));
    m_parts->setHorizontalHeaderLabels({tr("Part"), tr("Value"), tr("Minimum"), tr("Maximum")});
    for (const QString& label : labels) {
        const PartItem* part = nullptr;
        // The loop has no early exit, so with duplicate labels the last tweakable part wins.
        for (const auto& p : model.parts) {
            if (p->label == label && isTweakable(p->kind))
                part = p.get();
        }
        const double value = part ? partValue(sim, *part) : 0.0;
        // Written as a negated comparison so that NaN is dropped along with zero and negative
        // values. Bounds derived from such a value could not pass the check for positive bounds in
        // setup().
        if (!part || !(value > 0.0))
            continue;
        // The default range spans two octaves either way, so a value of 8 gives 2 to 32. Bounds
        // stored for the same label replace it below.
        double lo = value / 4.0, hi = value * 4.0;
        for (const OptimisePart& p : stored.parts) {
            if (p.label == label) {
                lo = p.minimum;
                hi = p.maximum;
            }
        }
        const int row = m_parts->rowCount();
        m_parts->insertRow(row);
        m_parts->setItem(row, 0, fixedItem(label));
        // setup() and applyResult() take the unit as everything after the first space of this
        // cell, so the number must come first and contain no space.
        m_parts->setItem(row, 1, fixedItem(number(value) + QLatin1Char(' ') + valueUnit(*part)));
        m_parts->setItem(row, 2, new QTableWidgetItem(number(lo)));
        m_parts->setItem(row, 3, new QTableWidgetItem(number(hi)));
        m_labels << label;
        m_values.push_back(value);
    }

    m_targets = new QTableWidget(0, TColumns, this);
    m_targets->setObjectName(QStringLiteral("targets"));
    m_targets->setHorizontalHeaderLabels(
        {tr("Curve"), tr("From Hz"), tr("To Hz"), tr("Weight"), tr("Dead band dB"), tr("Shape"), tr("dB/oct or file")});
    for (const OptimiseTarget& t : stored.targets)
        addTargetRow(t);
    // With no stored targets the table starts with one slope target, so the user has a row to
    // edit. It enters the project's set-up only if it is applied or if something was changed
    // before closing.
    if (stored.targets.empty()) {
        OptimiseTarget t;
        t.key = "@H0";
        t.fmin = 200.0;
        t.fmax = 10000.0;
        t.slope = true;
        addTargetRow(t);
    }
    auto* addTarget = new QPushButton(tr("Add target"), this);
    addTarget->setObjectName(QStringLiteral("addTarget"));
    auto* removeTarget = new QPushButton(tr("Remove target"), this);
    removeTarget->setObjectName(QStringLiteral("removeTarget"));
    connect(addTarget, &QPushButton::clicked, this, [this] {
        OptimiseTarget t;
        t.key = "@H0";
        t.fmin = 200.0;
        t.fmax = 10000.0;
        t.slope = true;
        addTargetRow(t);
    });
    connect(removeTarget, &QPushButton::clicked, this, &OptimiseDialog::removeTargetRow);

    m_floorOhm = new QDoubleSpinBox(this);
    m_floorOhm->setObjectName(QStringLiteral("floorOhm"));
    // The range is set before the value because a spin box clamps to its current range, whose
    // default top is 99.99.
    m_floorOhm->setRange(0.0, 100.0);
    m_floorOhm->setDecimals(2);
    // The special text appears at the minimum, so 0 ohm is shown as "none".
    m_floorOhm->setSpecialValueText(tr("none"));
    m_floorOhm->setValue(stored.floorOhm);
    m_floorWeight = new QDoubleSpinBox(this);
    m_floorWeight->setObjectName(QStringLiteral("floorWeight"));
    m_floorWeight->setRange(0.0, 1e6);
    m_floorWeight->setValue(stored.floorWeight);
    m_series = new QComboBox(this);
    m_series->setObjectName(QStringLiteral("series"));
    m_series->addItems({QStringLiteral("none"), QStringLiteral("E6"), QStringLiteral("E12"), QStringLiteral("E24")});
    // A set-up without a series starts at E12. Text that matches no entry leaves this non-editable
    // box on its first one, "none".
    m_series->setCurrentText(stored.series.isEmpty() ? QStringLiteral("E12") : stored.series);

    m_refine = new QPushButton(tr("Refine"), this);
    m_refine->setObjectName(QStringLiteral("refine"));
    m_search = new QPushButton(tr("Search"), this);
    m_search->setObjectName(QStringLiteral("search"));
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_applyButton = new QPushButton(tr("Apply"), this);
    m_applyButton->setObjectName(QStringLiteral("apply"));
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("close"));
    connect(m_refine, &QPushButton::clicked, this, [this] { start(false); });
    connect(m_search, &QPushButton::clicked, this, [this] { start(true); });
    connect(m_cancel, &QPushButton::clicked, this, &OptimiseDialog::cancel);
    connect(m_applyButton, &QPushButton::clicked, this, &OptimiseDialog::applyResult);
    // reject() is virtual, so this connection reaches the override below, as do Escape and the
    // window's close button.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    // A long message wraps in the space the window has rather than widening it.
    m_status->setWordWrap(true);
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_preview = new QTableWidget(0, 5, this);
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setHorizontalHeaderLabels({tr("Part"), tr("Before"), tr("Optimum"), tr("Rounded"), tr("Change %")});
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_curves = new FitCurvesView(this, m_sim);
    m_curves->setMinimumSize(420, 260);
    m_curves->setObjectName(QStringLiteral("curves"));
    for (QTableWidget* t : {m_parts, m_targets, m_preview}) {
        t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        t->horizontalHeader()->setStretchLastSection(true);
        t->verticalHeader()->hide();
        t->setMinimumHeight(110);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Parts varied (values in ohm, uF, mH):"), this));
    layout->addWidget(m_parts);
    layout->addWidget(new QLabel(tr("Targets:"), this));
    layout->addWidget(m_targets);
    auto* targetButtons = new QHBoxLayout;
    targetButtons->addWidget(addTarget);
    targetButtons->addWidget(removeTarget);
    targetButtons->addStretch();
    layout->addLayout(targetButtons);
    auto* form = new QFormLayout;
    auto* floorRow = new QHBoxLayout;
    floorRow->addWidget(m_floorOhm);
    floorRow->addWidget(new QLabel(tr("ohm, weight"), this));
    floorRow->addWidget(m_floorWeight);
    form->addRow(tr("Impedance floor:"), floorRow);
    form->addRow(tr("Round to series:"), m_series);
    layout->addLayout(form);
    auto* runButtons = new QHBoxLayout;
    runButtons->addWidget(m_refine);
    runButtons->addWidget(m_search);
    runButtons->addWidget(m_cancel);
    runButtons->addWidget(m_status, 1);
    layout->addLayout(runButtons);
    layout->addWidget(m_preview);
    layout->addWidget(m_curves, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_applyButton);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    updateButtons();
    // Taken last, once the fields are filled, because the widgets round what they show. Comparing
    // with this snapshot rather than the stored set-up means that rounding alone does not count as
    // an edit in reject().
    m_opened = setup();
}

OptimiseDialog::~OptimiseDialog()
{
    // The worker's code uses `this`, so the object may not go before the thread has ended. Calls
    // still queued for the dialog are discarded along with it.
    if (m_thread) {
        m_cancelFlag->store(true);
        m_thread->wait();
    }
}

void OptimiseDialog::addTargetRow(const OptimiseTarget& t)
{
    const int row = m_targets->rowCount();
    m_targets->insertRow(row);
    m_targets->setItem(row, TKey, new QTableWidgetItem(QString::fromStdString(t.key)));
    m_targets->setItem(row, TFrom, new QTableWidgetItem(number(t.fmin)));
    m_targets->setItem(row, TTo, new QTableWidgetItem(number(t.fmax)));
    m_targets->setItem(row, TWeight, new QTableWidgetItem(number(t.weight)));
    m_targets->setItem(row, TBand, new QTableWidgetItem(number(t.deadBand)));
    auto* shape = new QComboBox(m_targets);
    shape->addItems({QStringLiteral("slope"), QStringLiteral("file")});
    shape->setCurrentIndex(t.slope ? 0 : 1);
    m_targets->setCellWidget(row, TShape, shape);
    // One column serves both shapes: it holds the slope in dB per octave or the file name.
    // Changing the shape box leaves the text alone, and setup() interprets it by the shape chosen
    // at that time.
    m_targets->setItem(row, TValue, new QTableWidgetItem(t.slope ? number(t.slopeDb) : t.file));
}

void OptimiseDialog::removeTargetRow()
{
    const int row = m_targets->currentRow();
    if (row >= 0)
        m_targets->removeRow(row);
}

// Always returns a set-up, even an incomplete one, so callers must look at the messages.
// `cellProblem` reports just faulty cells, while `problem` also reports a set-up with nothing to
// vary or nothing to aim at. This lets reject() keep a set-up that is well formed but not yet
// runnable.
OptimiseSetup OptimiseDialog::setup(QString* problem, QString* cellProblem) const
{
    OptimiseSetup s;
    // The first problem found, in the order of the fields on screen.
    QString why;
    for (int r = 0; r < m_parts->rowCount(); ++r) {
        OptimisePart p;
        p.label = m_parts->item(r, 0)->text();
        const QString unit = m_parts->item(r, 1)->text().section(QLatin1Char(' '), 1);
        // The maximum is not read if the minimum fails, and the comparison below runs only when
        // both were read.
        const bool numbers = readNumber(*m_parts, r, 2, p.minimum, tr("%1 minimum").arg(p.label), unit, why)
            && readNumber(*m_parts, r, 3, p.maximum, tr("%1 maximum").arg(p.label), unit, why);
        // Equal bounds are accepted: 5 to 5 passes, while 10 to 5 and 0 to 5 do not.
        if (numbers && (!(p.minimum > 0.0) || p.minimum > p.maximum))
            firstProblem(why, tr("The bounds of %1 need two positive numbers, the minimum first.").arg(p.label));
        s.parts.push_back(p);
    }
    for (int r = 0; r < m_targets->rowCount(); ++r) {
        OptimiseTarget t;
        const QString target = tr("Target %1").arg(r + 1);
        t.key = cellText(*m_targets, r, TKey).toStdString();
        if (t.key.empty() || t.key.find_first_of(" \t") != std::string::npos)
            firstProblem(why, tr("%1 needs a curve without spaces, e.g. @H0 or Woofer@NetResp@H0.").arg(target));
        const auto* shape = qobject_cast<const QComboBox*>(m_targets->cellWidget(r, TShape));
        // Index 0 is "slope", as filled in by addTargetRow(); a row without a shape box counts as
        // a slope too.
        t.slope = !shape || shape->currentIndex() == 0;
        const bool band = readNumber(*m_targets, r, TFrom, t.fmin, tr("%1, from").arg(target), tr("Hz"), why)
            && readNumber(*m_targets, r, TTo, t.fmax, tr("%1, to").arg(target), tr("Hz"), why);
        // Unlike the part bounds, the band needs some width: 200 to 200 Hz is refused.
        if (band && !(t.fmin > 0.0 && t.fmin < t.fmax))
            firstProblem(why, tr("%1 needs a band from a lower to a higher frequency above 0 Hz.").arg(target));
        if (readNumber(*m_targets, r, TWeight, t.weight, tr("%1, weight").arg(target), QString(), why)
            && t.weight < 0.0)
            firstProblem(why, tr("%1, weight: 0 or more.").arg(target));
        if (readNumber(*m_targets, r, TBand, t.deadBand, tr("%1, dead band").arg(target), tr("dB"), why)
            && t.deadBand < 0.0)
            firstProblem(why, tr("%1, dead band: 0 dB or more.").arg(target));
        if (t.slope)
            readNumber(*m_targets, r, TValue, t.slopeDb, tr("%1, slope").arg(target), tr("dB/oct"), why);
        else if ((t.file = cellText(*m_targets, r, TValue)).isEmpty())
            firstProblem(why, tr("%1 needs a target file.").arg(target));
        s.targets.push_back(t);
    }
    s.floorOhm = m_floorOhm->value();
    s.floorWeight = m_floorWeight->value();
    s.series = m_series->currentText();
    // Copied out before the two checks below add to `why`; moving it after them would make
    // reject() treat an empty selection as a faulty cell.
    if (cellProblem)
        *cellProblem = why;
    if (s.parts.empty())
        firstProblem(why, tr("Select the resistors, capacitors and inductors to vary before opening this dialog."));
    else if (s.targets.empty() && !s.hasFloor())
        firstProblem(why, tr("Add a target or an impedance floor."));
    if (problem)
        *problem = why;
    return s;
}

bool OptimiseDialog::running() const { return m_thread != nullptr; }

void OptimiseDialog::updateButtons()
{
    // Apply depends on m_rounded, which start() clears, so it stays disabled after a run that ends
    // without a result.
    const bool busy = running();
    m_refine->setEnabled(!busy && !m_labels.isEmpty());
    m_search->setEnabled(!busy && !m_labels.isEmpty());
    m_cancel->setEnabled(busy);
    m_applyButton->setEnabled(!busy && !m_rounded.empty());
}

// Launches a run and returns at once; `search` is passed on as the optimiser's search option. The
// early exits for a bad set-up or a failed copy also emit finished(), so a listener is not left
// waiting for a run that did not start.
void OptimiseDialog::start(bool search)
{
    if (running())
        return;
    QString problem;
    const OptimiseSetup s = setup(&problem);
    if (!problem.isEmpty()) {
        m_status->setText(problem);
        Q_EMIT finished();
        return;
    }
    // The run's own copy: the project as it stands, read back into a model and simulation of
    // the worker's.
    auto folder = std::make_shared<QTemporaryDir>();
    const QString copy = folder->filePath(QStringLiteral("optimise.xvr"));
    // An invalid temporary folder is caught before anything is saved. The worker's lambda shares
    // ownership of the folder, since its last owner removes it from disk and the file must still
    // be there when the worker loads it.
    if (!folder->isValid() || !saveProject(m_model, copy).ok()) {
        m_status->setText(tr("The project could not be copied for the run."));
        Q_EMIT finished();
        return;
    }
    ESeries series = ESeries::None;
    seriesFromText(s.series, series);
    const SimSettings settings = m_sim.settings();
    // A fresh flag for this run, so an earlier cancel cannot stop it. The lambda holds its own
    // reference because the optimiser control gets a raw pointer to the flag.
    m_cancelFlag = std::make_shared<std::atomic<bool>>(false);
    const std::shared_ptr<std::atomic<bool>> cancelFlag = m_cancelFlag;
    m_rounded.clear();
    // The fields stay editable during a run, so the set-up that was run is kept for applyResult()
    // to pass on with its result.
    m_runSetup = s;
    m_status->setText(tr("Running..."));
    m_curves->clearCurves();

    m_thread = QThread::create([this, folder, copy, s, series, search, settings, cancelFlag] {
        auto out = std::make_shared<Outcome>();
        Simulation sim(settings);
        sim.ensureTotals();
        SchematicModel model;
        const RecalcRequest request = targetsRequest(s);
        const Result<LoadReport> loaded = loadProject(model, sim, copy);
        if (loaded.ok())
            recalculate(model, sim, true, request);
        PartFit fit(model, sim, request);
        Result<> ready;
        if (!loaded.ok() || !sim.solver.networkActive)
            out->error = tr("The network is inactive.");
        else if (!(ready = setUpFit(fit, s)).ok())
            out->error = ready.firstError()->text();
        if (out->error.isEmpty()) {
            // The report is a copy: it crosses to the window's thread by value.
            const OptimiserControl control = reportingControl(fit, cancelFlag.get(), [this](OptimiseProgress p) {
                QMetaObject::invokeMethod(
                    this, [this, p = std::move(p)] { showProgress(p); }, Qt::QueuedConnection);
            });
            OptimiseOptions options;
            options.search = search;
            options.series = series;
            out->result = runOptimisation(fit, options, control);
        }
        // Posted after the progress reports from the same thread, so it is delivered after them.
        // It is posted on failure too, since showOutcome() is what ends the running state.
        QMetaObject::invokeMethod(
            this, [this, out] { showOutcome(out); }, Qt::QueuedConnection);
    });
    // The deletion is queued behind the outcome call, so m_thread still points to a live object
    // when showOutcome() waits on it.
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    m_thread->start();
    updateButtons();
}

// Just raises the flag and does not wait; the buttons stay in their running state until
// showOutcome() arrives.
void OptimiseDialog::cancel()
{
    if (m_cancelFlag)
        m_cancelFlag->store(true);
}

void OptimiseDialog::showProgress(const OptimiseProgress& progress)
{
    // Once showOutcome() has cleared m_thread, a late report must not overwrite the final preview.
    if (!running())
        return;
    const std::vector<double>& best = progress.best;
    m_status->setText(tr("Running... best cost %1").arg(number(progress.bestCost)));
    m_preview->setRowCount(int(best.size()));
    // Guards against more values than there are labels. The "before" figures come from m_values,
    // which are those read at opening or last applied.
    for (int r = 0; r < int(best.size()) && r < m_labels.size(); ++r) {
        m_preview->setItem(r, 0, new QTableWidgetItem(m_labels[r]));
        m_preview->setItem(r, 1, new QTableWidgetItem(number(m_values[std::size_t(r)])));
        m_preview->setItem(r, 2, new QTableWidgetItem(number(best[std::size_t(r)])));
    }
    if (!progress.curves.empty())
        m_curves->setCurves(progress.curves);
}

void OptimiseDialog::showOutcome(const std::shared_ptr<Outcome>& out)
{
    // The outcome is posted from inside the worker's function, so the thread may still be
    // finishing. The pointer is cleared before updateButtons(), which would otherwise still see a
    // run.
    m_thread->wait();
    m_thread = nullptr;
    if (!out->error.isEmpty()) {
        m_status->setText(out->error);
    } else if (!out->result.evaluable) {
        m_status->setText(tr("The targets cannot be evaluated at the current values."));
    } else {
        const OptimiseOutcome& r = out->result;
        // A cancelled run with an evaluable result comes through here too, so its best values can
        // be applied like those of a full run.
        m_rounded = r.rounded;
        m_preview->setRowCount(int(r.rounded.size()));
        for (int row = 0; row < int(r.rounded.size()); ++row) {
            const auto j = std::size_t(row);
            m_preview->setItem(row, 0, new QTableWidgetItem(m_labels[row]));
            m_preview->setItem(row, 1, new QTableWidgetItem(number(r.before[j])));
            m_preview->setItem(row, 2, new QTableWidgetItem(number(r.optimum[j])));
            m_preview->setItem(row, 3, new QTableWidgetItem(number(r.rounded[j])));
            // The change compares the rounded value, not the optimum, with the starting one: 10
            // rounded to 12 gives (12 / 10 - 1) * 100 = 20.0.
            m_preview->setItem(
                row, 4, new QTableWidgetItem(QString::number((r.rounded[j] / r.before[j] - 1.0) * 100.0, 'f', 1)));
        }
        m_status->setText(tr("%1cost %2 before, %3 at the optimum, %4 rounded")
                              .arg(r.cancelled ? tr("Cancelled, best kept: ") : QString(), number(r.beforeCost),
                                   number(r.optimumCost), number(r.roundedCost)));
        m_curves->setCurves(r.curves);
    }
    updateButtons();
    Q_EMIT finished();
}

// Closing asks a run to stop without waiting for it; the destructor does the waiting. With a
// faulty cell the user either stays or closes without the edits being kept. Otherwise the set-up
// goes to m_keep, provided that it differs from the one at opening.
void OptimiseDialog::reject()
{
    if (running())
        cancel();
    QString cellProblem;
    const OptimiseSetup s = setup(nullptr, &cellProblem);
    if (!cellProblem.isEmpty()) {
        m_status->setText(cellProblem);
        const auto answer = QMessageBox::question(this, tr("Optimise"),
                                                  tr("%1\n\nClose and leave the set-up as it was?").arg(cellProblem),
                                                  QMessageBox::Close | QMessageBox::Cancel, QMessageBox::Cancel);
        if (answer != QMessageBox::Close)
            return;
    } else if (m_keep && s != m_opened) {
        m_keep(s);
    }
    QDialog::reject();
}

void OptimiseDialog::applyResult()
{
    // m_apply is optional; without it the result stays in place and nothing is changed.
    if (running() || m_rounded.empty() || !m_apply)
        return;
    m_apply(m_runSetup, m_labels, m_rounded);
    // The applied values become the new "before" values, and the value cells follow with their
    // units kept: "8 ohm" becomes "8.2 ohm". The bounds are left as typed.
    m_values = m_rounded;
    for (int r = 0; r < m_parts->rowCount() && std::size_t(r) < m_values.size(); ++r)
        m_parts->item(r, 1)->setText(
            number(m_values[std::size_t(r)])
            + m_parts->item(r, 1)->text().section(QLatin1Char(' '), 1).prepend(QLatin1Char(' ')));
    // Emptied only after its last use above; this disables Apply, so the same result cannot be
    // applied twice.
    m_rounded.clear();
    updateButtons();
}

} // namespace qb
