/*
 * Previews the import of an impulse response batch and lets the user set gates, smoothing, sample
 * rate and column format. Data takes one path: readBatch fills m_irStore from the file, process
 * turns it into the curves of m_outStore, and refreshViews shows them. A change to the file, its
 * format or the rate starts at the reading, a change to a gate or the smoothing at process. Gates
 * are held in m_params, in the time views and in the shared remembered gates, and these have to
 * agree. Tab 0 is horizontal, tab 1 vertical and tab 2 the impedance.
 */
#include "ImportDialog.h"

#include "ui_ImportDialog.h"

#include "Settings.h"
#include "Simulation.h"
#include "DataFileChooser.h"
#include "FormatDialog.h"
#include "IrBatch.h"
#include "PreviewRanges.h"
#include "ResponseView.h"
#include "ImpedanceView.h"
#include "PartDialog.h"
#include "PartUnits.h"
#include "PositiveNumber.h"
#include "TimeView.h"

#include <QApplication>
#include <QSettings>
#include <algorithm>
#include <array>
#include <cmath>

namespace qb {

namespace {

// The automatic gate, or 0 to 4 ms when the rate gives none.
Gate detectedGate(const ResponseStore& irStore, Plane plane, double sampleRate)
{
    const Result<Gate> gate = detectGate(irStore, plane, sampleRate);
    return gate.ok() ? gate.value : Gate{0.0, 4.0};
}

} // namespace

// One set of gates for the whole program run, so a new import starts with those used last. A
// negative start marks a plane that has no gate yet.
RememberedGates& rememberedGates()
{
    static RememberedGates gates;
    return gates;
}

ImportDialog::ImportDialog(QWidget* parent, const IrImportParams& input, const Simulation& sim)
    : QDialog(parent)
    , ui(std::make_unique<Ui::ImportDialog>())
    , m_sim(sim)
    , m_params(input)
{
    ui->setupUi(this);
    setWindowTitle(m_params.batchFile);
    // Response and impedance views get the computed curves, time views the impulse responses.
    // Later steps refill or clear these same two stores and never swap them for others.
    m_viewH = new ResponseView(ui->tab, m_sim, m_outStore, Plane::H);
    m_timeH = new TimeView(ui->tab, m_sim, m_irStore, Plane::H);
    m_viewV = new ResponseView(ui->tab_2, m_sim, m_outStore, Plane::V);
    m_timeV = new TimeView(ui->tab_2, m_sim, m_irStore, Plane::V);
    m_impView = new ImpedanceView(ui->tab_3, m_sim, m_outStore);
    for (PlotView* v : allViews())
        v->setOptions(previewOptions(true, false), false);
    ui->layout_hr->addWidget(m_viewH);
    ui->layout_hr->addWidget(m_timeH);
    ui->layout_vr->addWidget(m_viewV);
    ui->layout_vr->addWidget(m_timeV);
    ui->layout_imp->addWidget(m_impView);
    ui->lblProblem->hide();

    // Both edges report to one slot, which works out for itself which of them moved.
    for (TimeView* t : {m_timeH, m_timeV}) {
        connect(t, &TimeView::updateLeftGate, this, &ImportDialog::updateGate);
        connect(t, &TimeView::updateRightGate, this, &ImportDialog::updateGate);
    }
    connect(ui->btnZoomUp, &QPushButton::clicked, this, &ImportDialog::zoomIn);
    connect(ui->btnZoomDown, &QPushButton::clicked, this, &ImportDialog::zoomOut);
    connect(ui->tabWidget, &QTabWidget::currentChanged, this, &ImportDialog::changeTab);
    connect(ui->btnOpen, &QPushButton::clicked, this, &ImportDialog::openFile);
    connect(ui->btnFormat, &QPushButton::clicked, this, &ImportDialog::editFormat);
    connect(ui->btnZoomTime0, &QPushButton::clicked, this, &ImportDialog::zoomGate0);
    connect(ui->btnZoomTime1, &QPushButton::clicked, this, &ImportDialog::zoomGate1);
    connect(ui->btnZoomGate, &QPushButton::clicked, this, &ImportDialog::zoomGate);
    connect(ui->chkShowPhase, &QCheckBox::toggled, this, &ImportDialog::showPhase);

    // Only a first import takes the stored defaults; one made before keeps the parameters it was
    // made with. This has to precede the rate check and the reading, which both use the result.
    if (!m_params.imported) {
        QSettings store = settings::store();
        settings::readImportDefaults(store, m_params);
    }
    // A stored rate that is not usable would read nothing; the default keeps the dialog working.
    if (!isUsableSampleRate(m_params.sampleRate))
        m_params.sampleRate = 48000.0;
    // Read before the gates are settled, since detection works on the impulse responses in
    // m_irStore.
    readBatch();

    RememberedGates& g = rememberedGates();
    // An earlier import brings its own gates, which also become the remembered ones. Otherwise the
    // remembered gates apply, and detection runs only for a plane that has none.
    if (m_params.imported) {
        g = {m_params.gateStartH, m_params.gateEndH, m_params.gateStartV, m_params.gateEndV};
    } else {
        if (g.startH < 0.0) {
            const Gate d = detectedGate(m_irStore, Plane::H, m_params.sampleRate);
            g.startH = d.start;
            g.endH = d.end;
        }
        if (g.startV < 0.0) {
            const Gate d = detectedGate(m_irStore, Plane::V, m_params.sampleRate);
            g.startV = d.start;
            g.endV = d.end;
        }
    }
    // Also mends a stored gate that ends before it starts.
    applyGate(Plane::H, g.startH, g.endH, false);
    applyGate(Plane::V, g.startV, g.endV, false);

    ui->smoothing->setCurrentIndex(m_params.smoothingH);
    ui->sampleFreq->setEditText(QString::number(m_params.sampleRate, 'f', 0));

    process();
    refreshViews(false);
    // Has to come before updateFields, which reads the shown time range back from the views.
    setTimeRanges();
    updateFields();
    // Uses the display maxima of the impulse responses, so it follows process, which updates them.
    setTimeAmpRange(m_timeH, Plane::H);
    setTimeAmpRange(m_timeV, Plane::V);

    connect(ui->timeFrom, &QLineEdit::editingFinished, this, &ImportDialog::changeTimeRange);
    connect(ui->timeTo, &QLineEdit::editingFinished, this, &ImportDialog::changeTimeRange);
    connect(ui->gateFrom, &QLineEdit::editingFinished, this, &ImportDialog::setGate);
    connect(ui->gateTo, &QLineEdit::editingFinished, this, &ImportDialog::setGate);
    connect(ui->smoothing, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ImportDialog::setSmoothing);
    connect(ui->sampleFreq, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ImportDialog::setFs);
    // An edited rate counts when the field is left, not only when an item is picked.
    connect(ui->sampleFreq->lineEdit(), &QLineEdit::editingFinished, this, [this] { setFs(-1); });
}

ImportDialog::~ImportDialog()
{
    // The base destructor hides a dialog still shown, which confirms a field that has the focus:
    // its slot would then work on members already destroyed.
    for (QObject* field :
         {static_cast<QObject*>(ui->gateFrom), static_cast<QObject*>(ui->gateTo), static_cast<QObject*>(ui->timeFrom),
          static_cast<QObject*>(ui->timeTo), static_cast<QObject*>(ui->sampleFreq->lineEdit())})
        disconnect(field, nullptr, this, nullptr);
}

// One problem per line, with a refused field ahead of what the batch reading reported.
QString ImportDialog::problemText() const
{
    QStringList lines;
    if (!m_fieldProblem.isEmpty())
        lines << m_fieldProblem;
    for (const Problem& p : m_batchRead.problems)
        lines << p.text();
    return lines.join(QLatin1Char('\n'));
}

void ImportDialog::readBatch()
{
    m_batchRead = readIrBatch(m_workspace, m_params, m_irStore);
    // Ok takes only a file that was read: the project loader would not repeat another import.
    ui->pushButton->setEnabled(m_batchRead.ok() && m_fieldProblem.isEmpty());
    showProblem();
}

void ImportDialog::showProblem()
{
    ui->lblProblem->setText(problemText());
    ui->lblProblem->setVisible(!m_batchRead.problems.empty() || !m_fieldProblem.isEmpty());
}

void ImportDialog::process()
{
    // m_outStore is passed twice, so responses and impedance share one store, where refreshViews
    // looks up all three kinds of curve.
    processImpulseResponses(m_workspace, m_params, m_irStore, m_outStore, m_outStore, m_sim.grid());
    updateDisplay(m_outStore, m_sim.SPLref());
    updateDisplay(m_irStore, m_sim.SPLref());
}

void ImportDialog::reprocess()
{
    // Override cursors form a stack, so each set needs its restore; a return added in between
    // would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    process();
    refreshViews(true);
    QApplication::restoreOverrideCursor();
}

void ImportDialog::refreshViews(bool repaint)
{
    for (PlotView* v : allViews())
        v->updateCurves(repaint);
    const double mh = largestMaximum(m_outStore, CurveKind::MeasH, 100.0);
    // Both planes get the scale of the louder one, so that their plots can be compared. With a
    // largest maximum of 92 the range is 47 to 97.
    const double m = std::max(mh, largestMaximum(m_outStore, CurveKind::MeasV, mh));
    m_viewH->setAmpRange(m - 45.0, m + 5.0, repaint);
    m_viewV->setAmpRange(m - 45.0, m + 5.0, repaint);
    m_impView->setAmpRange(0.0, largestMaximum(m_outStore, CurveKind::MeasImpedance, 100.0) + 10.0, repaint);
}

void ImportDialog::setTimeRanges()
{
    const RememberedGates& g = rememberedGates();
    // Shows 1 ms before the gate, but nothing below 0, and 3 ms after it: a gate from 2.5 to 6
    // gives 1.5 to 9, and one starting at 0.4 is shown from 0.
    m_timeH->setTimeRange(g.startH < 1.0 ? 0.0 : g.startH - 1.0, g.endH + 3.0, true);
    m_timeV->setTimeRange(g.startV < 1.0 ? 0.0 : g.startV - 1.0, g.endV + 3.0, true);
}

// Scales a time view evenly around zero with a tenth to spare: a largest maximum of 0.5 gives
// -0.55 to 0.55.
void ImportDialog::setTimeAmpRange(TimeView* view, Plane plane)
{
    bool any = false;
    double m = 0.0;
    // Series that were not read have no display form; an all-zero series would give no range.
    for (const auto& kv : m_irStore.curves()) {
        if (kv.second.plane != plane || !kv.second.valid)
            continue;
        // The first series sets the maximum outright, so the starting 0 is never compared with
        // real data.
        m = any ? std::max(m, kv.second.display.maximum) : kv.second.display.maximum;
        any = true;
    }
    // Written as a negation so that a NaN maximum falls back to 1 as well.
    if (!any || !(m > 0.0))
        m = 1.0;
    view->setAmpRange(-1.1 * m, 1.1 * m, true);
}

void ImportDialog::updateFields()
{
    const int t = ui->tabWidget->currentIndex();
    ui->timeFrom->setEnabled(t == 0 || t == 1);
    ui->timeTo->setEnabled(t == 0 || t == 1);
    // The impedance has no time axis, so the fields keep the texts of the plane shown before.
    if (t != 0 && t != 1)
        return;
    const RememberedGates& g = rememberedGates();
    const TimeView* time = t == 0 ? m_timeH : m_timeV;
    ui->gateFrom->setText(QString::number(t == 0 ? g.startH : g.startV, 'f', 3));
    ui->gateTo->setText(QString::number(t == 0 ? g.endH : g.endV, 'f', 3));
    ui->timeFrom->setText(QString::number(time->timeMin(), 'g', 4));
    ui->timeTo->setText(QString::number(time->timeMax(), 'g', 4));
}

// Every tab but the first gives the vertical view, so a caller that must do nothing on the
// impedance tab has to check the index itself.
TimeView* ImportDialog::gateView() const { return ui->tabWidget->currentIndex() == 0 ? m_timeH : m_timeV; }

void ImportDialog::changeTab() { updateFields(); }

// Brings a gate into order and writes it to the remembered gates, m_params and the time view
// together. It does not recompute the curves; callers follow it with reprocess. startMoved says
// which edge the user changed, and that edge is the one that yields.
void ImportDialog::applyGate(Plane plane, double start, double end, bool startMoved)
{
    // "inf" and "nan" read as numbers; like other text that is no number they count as 0.
    start = std::isfinite(start) ? start : 0.0;
    end = std::isfinite(end) ? end : 0.0;
    // A gate that ends before it starts would select nothing: the plots would lose the curves.
    const double sample = 1000.0 / m_params.sampleRate;
    // The gate is kept at least one sample long, about 0.021 ms at 48000. With the end at 5, a
    // start moved to 6 becomes 4.979; with the start at 3, an end moved to 2 becomes 3.021.
    if (!(end - start >= sample)) {
        if (startMoved)
            start = end - sample;
        else
            end = start + sample;
    }
    RememberedGates& g = rememberedGates();
    if (plane == Plane::H) {
        g.startH = m_params.gateStartH = start;
        g.endH = m_params.gateEndH = end;
        m_timeH->setGateTimes(start, end, true);
    } else {
        g.startV = m_params.gateStartV = start;
        g.endV = m_params.gateEndV = end;
        m_timeV->setGateTimes(start, end, true);
    }
    updateFields();
}

void ImportDialog::updateGate()
{
    const int t = ui->tabWidget->currentIndex();
    if (t != 0 && t != 1)
        return;
    const RememberedGates& g = rememberedGates();
    const TimeView* time = t == 0 ? m_timeH : m_timeV;
    // The view already holds the new gate and the remembered one is still the old, so comparing
    // the starts tells which edge was dragged. After applyGate the two would be equal.
    applyGate(t == 0 ? Plane::H : Plane::V, time->gateStart(), time->gateEnd(),
              time->gateStart() != (t == 0 ? g.startH : g.startV));
    reprocess();
}

bool ImportDialog::checkFields()
{
    // Typed times are read as the part dialogs read values: what is no number is refused with
    // the reason, stays marked until corrected and holds Ok back; nothing is taken from it.
    const struct {
        QLineEdit* field;
        const char* name;
    } fields[] = {
        {ui->gateFrom, "Gate start"}, {ui->gateTo, "Gate end"}, {ui->timeFrom, "Time from"}, {ui->timeTo, "Time to"}};
    m_fieldProblem.clear();
    // Runs through all the fields even after a problem, so that each refused one is marked and
    // each corrected one loses its mark. Only the first problem is put into words.
    for (const auto& f : fields) {
        const QString why = typedNumberProblem(f.field->text(), QStringLiteral("ms"), f.field->locale());
        markRefused(*f.field, !why.isEmpty());
        if (!why.isEmpty() && m_fieldProblem.isEmpty())
            m_fieldProblem = tr("%1: %2").arg(tr(f.name), why);
    }
    // The same condition as in readBatch, so that neither a corrected field nor a new reading
    // enables Ok while the other still holds it back.
    ui->pushButton->setEnabled(m_batchRead.ok() && m_fieldProblem.isEmpty());
    showProblem();
    return m_fieldProblem.isEmpty();
}

void ImportDialog::setGate()
{
    const int t = ui->tabWidget->currentIndex();
    if ((t != 0 && t != 1) || !checkFields())
        return;
    const QLocale locale = ui->gateFrom->locale();
    // Dereferenced without a test: checkFields has just accepted the text of both fields.
    const double from = *parseNumber(ui->gateFrom->text(), locale);
    const double to = *parseNumber(ui->gateTo->text(), locale);
    // The field that sent the signal is the edge that yields. Called directly there is no sender,
    // and the end is moved.
    applyGate(t == 0 ? Plane::H : Plane::V, from, to, sender() == ui->gateFrom);
    reprocess();
}

void ImportDialog::changeTimeRange()
{
    const int t = ui->tabWidget->currentIndex();
    if ((t != 0 && t != 1) || !checkFields())
        return;
    const QLocale locale = ui->timeFrom->locale();
    // Changes only what is shown; the gate and the curves stay, so nothing is recomputed.
    gateView()->setTimeRange(*parseNumber(ui->timeFrom->text(), locale), *parseNumber(ui->timeTo->text(), locale),
                             true);
}

void ImportDialog::zoomIn()
{
    if (ui->tabWidget->currentIndex() != 2)
        gateView()->zoomAmp(1.6);
}

void ImportDialog::zoomOut()
{
    // The reciprocal of the factor in zoomIn, as 1.6 * 0.625 = 1, so one step out undoes one step
    // in.
    if (ui->tabWidget->currentIndex() != 2)
        gateView()->zoomAmp(0.625);
}

void ImportDialog::zoomGate0()
{
    const RememberedGates& g = rememberedGates();
    const double s = ui->tabWidget->currentIndex() == 0 ? g.startH : g.startV;
    // A window of 1 ms centred on the gate's start: a start of 2.5 shows 2 to 3. updateFields then
    // puts the new range into the time fields.
    gateView()->setTimeRange(s - 0.5, s + 0.5, true);
    updateFields();
}

void ImportDialog::zoomGate1()
{
    const RememberedGates& g = rememberedGates();
    const double e = ui->tabWidget->currentIndex() == 0 ? g.endH : g.endV;
    gateView()->setTimeRange(e - 0.5, e + 0.5, true);
    updateFields();
}

void ImportDialog::zoomGate()
{
    const RememberedGates& g = rememberedGates();
    const bool h = ui->tabWidget->currentIndex() == 0;
    // Fits the time axis exactly to the gate, with no margin on either side.
    gateView()->setTimeRange(h ? g.startH : g.startV, h ? g.endH : g.endV, true);
    updateFields();
}

void ImportDialog::setSmoothing(int index)
{
    if (index == m_params.smoothingH)
        return;
    // One combo box serves both planes, so the two settings are changed together.
    m_params.smoothingH = index;
    m_params.smoothingV = index;
    reprocess();
}

// Ignores the index and reads the text, so that a picked item and a typed rate are handled alike.
void ImportDialog::setFs(int)
{
    bool ok = false;
    const double x = ui->sampleFreq->currentText().toDouble(&ok);
    if (!ok || !isUsableSampleRate(x)) {
        // Not a rate: keep the previous one and show it again.
        ui->sampleFreq->setEditText(QString::number(m_params.sampleRate, 'f', 0));
        return;
    }
    // Leaving the field reports the rate even when it is unchanged; without this return the file
    // would be read and the gates detected anew each time.
    if (x == m_params.sampleRate)
        return;
    m_params.sampleRate = x;
    readBatch();
    RememberedGates& g = rememberedGates();
    // Times depend on the rate: sample 480 lies at 10 ms at 48000 but at 5 ms at 96000. The old
    // gates would select other samples, so both planes are detected again, replacing gates set by
    // hand.
    const Gate h = detectedGate(m_irStore, Plane::H, x);
    const Gate v = detectedGate(m_irStore, Plane::V, x);
    g = {h.start, h.end, v.start, v.end};
    m_params.gateStartH = h.start;
    m_params.gateEndH = h.end;
    m_params.gateStartV = v.start;
    m_params.gateEndV = v.end;
    m_timeH->setGateTimes(h.start, h.end, true);
    m_timeV->setGateTimes(v.start, v.end, true);
    setTimeRanges();
    reprocess();
}

void ImportDialog::openFile()
{
    const QStringList chosen = relativeToWorkingDir(
        dataFileChooser().openFileNames(this, tr("Select data file"), QStringLiteral("IR Batch File (*.txt)")));
    if (chosen.isEmpty())
        return;
    m_params.batchFile = chosen.first();
    // Emptied before the reading so that no curve of the previous file stays in the plots, even if
    // the new file cannot be read. The gates are kept.
    m_irStore.clear();
    m_outStore.clear();
    readBatch();
    process();
    refreshViews(true);
}

void ImportDialog::editFormat()
{
    FormatDialog editor(this, m_params.format, m_params.separator);
    if (editor.exec() != QDialog::Accepted)
        return;
    // The editor worked on a copy, so cancelling has changed nothing up to here. With other column
    // types the same file yields other curves, so both stores are emptied and the file is read
    // again.
    m_params.format = editor.format();
    m_params.separator = editor.separator();
    m_irStore.clear();
    m_outStore.clear();
    readBatch();
    process();
    refreshViews(true);
}

void ImportDialog::showPhase(bool on)
{
    // Phase is a matter of drawing only: the flag goes straight into the views' state and a
    // repaint is enough, without reprocess.
    m_viewH->state().hostPhase = on;
    m_viewV->state().hostPhase = on;
    m_viewH->update();
    m_viewV->update();
    update();
}

// A view missing here would get neither the preview options nor refreshed curves. The constructor
// may call this only once all five exist.
std::array<PlotView*, 5> ImportDialog::allViews() const { return {m_viewH, m_viewV, m_timeH, m_timeV, m_impView}; }

} // namespace qb
