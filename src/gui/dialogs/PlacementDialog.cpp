/*
 * Takes driver placements as typed numbers, in two widgets that share the parsing and range tests
 * of fieldProblem(). PlacementFields holds one placement and leaves the document alone: its owner
 * reads it with placement() and can follow validityChanged. PlacementDialog works on the live
 * document: a usable cell or distance is written at once, a refused one is coloured and blocks OK.
 * The values found at opening are kept by row, which lets reject() put them back and changed()
 * compare. runPlacement() records an accepted session as one step.
 */
#include "PlacementDialog.h"

#include "Document.h"

#include "Placement.h"
#include "SchematicModel.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qb {

namespace {

// The order x, y, z, delay is shared by the field indices, the table columns (column 1 is index 0)
// and the initialisers of DriverPlacement; changing it in one place would put numbers into the
// wrong member.
const char* const FieldNames[4] = {"x", "y", "z", "delay"};

// Ten significant digits hide binary noise: 0.1 + 0.2 shows as 0.3. QString::number ignores the
// locale and writes a point.
QString numberText(double v) { return QString::number(v, 'g', 10); }

// Why a typed value of field i (0 x, 1 y, 2 z, 3 delay) cannot be used; empty when it can.
QString fieldProblem(int i, const QString& text, double& value)
{
    // value can be set even when a reason is returned, as for a number out of range, so callers
    // use it only with an empty result.
    if (!placementNumber(text, value))
        return QStringLiteral("%1: not a number").arg(QLatin1String(FieldNames[i]));
    const QString why = i < 3 ? offsetProblem(value) : delayProblem(value);
    return why.isEmpty() ? QString() : QStringLiteral("%1: %2").arg(QLatin1String(FieldNames[i]), why);
}

QString distanceProblem(const QString& text, double& value)
{
    if (!placementNumber(text, value))
        return QStringLiteral("Listening distance: not a number");
    const QString why = listeningDistanceProblem(value);
    return why.isEmpty() ? QString() : QStringLiteral("Listening distance: ") + why;
}

QLabel* newReasonLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor(170, 0, 0));
    label->setPalette(p);
    return label;
}

const QColor RefusedCell(255, 210, 210);

} // namespace

QString placementConventions()
{
    return QStringLiteral(
        "Millimetres from the reference point of the on-axis listening direction: x to the right as "
        "the listener on axis sees it, y up, z towards the listener (in front of the reference plane: "
        "z > 0). Delay in microseconds, positive = the driver's sound leaves later. A positive "
        "horizontal angle moves the listener towards +x, a positive vertical angle moves it up.");
}

PlacementFields::PlacementFields(QWidget* parent)
    : QGroupBox(tr("Placement"), parent)
{
    auto* form = new QFormLayout(this);
    const char* const labels[4] = {"x (mm):", "y (mm):", "z (mm):", "Delay (us):"};
    const char* const names[4] = {"placementX", "placementY", "placementZ", "placementDelay"};
    for (int i = 0; i < 4; ++i) {
        // The zero is set before the signal is connected, so check() does not run before the
        // labels it uses exist.
        m_fields[i] = new QLineEdit(QStringLiteral("0"), this);
        m_fields[i]->setObjectName(QLatin1String(names[i]));
        form->addRow(tr(labels[i]), m_fields[i]);
        connect(m_fields[i], &QLineEdit::textChanged, this, &PlacementFields::check);
    }
    // One line under the fields: the conventions in short, or why a field cannot be used.
    m_note = new QLabel(tr("x right, y up, z towards the listener; delay > 0: later"), this);
    m_reason = newReasonLabel(this);
    m_reason->hide();
    auto* line = new QVBoxLayout;
    line->addWidget(m_note);
    line->addWidget(m_reason);
    form->addRow(line);
    setToolTip(placementConventions());
}

void PlacementFields::setPlacement(const DriverPlacement& p)
{
    const double v[4] = {p.x, p.y, p.z, p.delay};
    for (int i = 0; i < 4; ++i)
        m_fields[i]->setText(numberText(v[i]));
    // setText() emits no signal for a text that stays the same, and calls made during the loop saw
    // a mix of old and new fields.
    check();
}

bool PlacementFields::placement(DriverPlacement& out) const
{
    double v[4] = {};
    // out is written after the four fields have passed, so a refusal leaves the caller's placement
    // as it was.
    for (int i = 0; i < 4; ++i)
        if (!fieldProblem(i, m_fields[i]->text(), v[i]).isEmpty())
            return false;
    out = DriverPlacement{v[0], v[1], v[2], v[3]};
    return true;
}

bool PlacementFields::isValid() const { return m_valid; }

void PlacementFields::check()
{
    QString first;
    for (int i = 0; i < 4; ++i) {
        double v = 0.0;
        const QString why = fieldProblem(i, m_fields[i]->text(), v);
        // Each field is coloured for itself, while the label keeps the first reason in the order x
        // to delay.
        QPalette p = m_fields[i]->palette();
        p.setColor(QPalette::Base, why.isEmpty() ? palette().color(QPalette::Base) : RefusedCell);
        m_fields[i]->setPalette(p);
        if (first.isEmpty())
            first = why;
    }
    m_reason->setText(first);
    const bool valid = first.isEmpty();
    m_reason->setVisible(!valid);
    m_note->setVisible(valid);
    // Sent on a change of state, not on each keystroke: going from a usable to a refused text
    // sends false once, and further refused texts send nothing.
    if (valid != m_valid) {
        m_valid = valid;
        Q_EMIT validityChanged(valid);
    }
}

PlacementDialog::PlacementDialog(QWidget* parent, Document& document)
    : QDialog(parent)
    , m_document(document)
{
    const SchematicModel& model = document.model();
    setWindowTitle(tr("Driver Placement"));
    // m_drivers, m_initial and the table rows run in step by index. The pointers belong to the
    // model, so its drivers must stay in place while the dialog is open.
    for (const auto& part : model.parts) {
        if (part->kind != ItemKind::Driver)
            continue;
        auto* d = static_cast<DriverItem*>(part.get());
        m_drivers.push_back(d);
        m_initial.push_back(d->placement);
    }
    m_initialDistance = model.listeningDistance;

    auto* layout = new QVBoxLayout(this);
    m_table = new QTableWidget(int(m_drivers.size()), 5, this);
    m_table->setObjectName(QStringLiteral("placementTable"));
    m_table->setHorizontalHeaderLabels({tr("Driver"), tr("x (mm)"), tr("y (mm)"), tr("z (mm)"), tr("Delay (us)")});
    m_table->verticalHeader()->setVisible(false);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_filling = true;
    for (int row = 0; row < int(m_drivers.size()); ++row) {
        const DriverPlacement& p = m_drivers[row]->placement;
        auto* label = new QTableWidgetItem(m_drivers[row]->label);
        label->setFlags(Qt::ItemIsEnabled);
        m_table->setItem(row, 0, label);
        const double v[4] = {p.x, p.y, p.z, p.delay};
        for (int i = 0; i < 4; ++i)
            m_table->setItem(row, i + 1, new QTableWidgetItem(numberText(v[i])));
    }
    m_filling = false;
    connect(m_table, &QTableWidget::cellChanged, this, &PlacementDialog::cellChanged);
    layout->addWidget(m_table);

    auto* form = new QFormLayout;
    m_distance = new QLineEdit(numberText(model.listeningDistance), this);
    m_distance->setObjectName(QStringLiteral("listeningDistance"));
    m_distance->setToolTip(tr("0 for far away, or from 0.1 m to 100 m"));
    connect(m_distance, &QLineEdit::textEdited, this, &PlacementDialog::distanceEdited);
    form->addRow(tr("Listening distance (m, 0 = far field):"), m_distance);
    layout->addLayout(form);

    m_reason = newReasonLabel(this);
    layout->addWidget(m_reason);
    auto* note = new QLabel(placementConventions(), this);
    note->setWordWrap(true);
    layout->addWidget(note);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(m_buttons);
    // Room for every driver's row, up to a dozen before the table scrolls.
    const int rows = int(std::min<std::size_t>(std::max<std::size_t>(m_drivers.size(), 1), 12));
    m_table->setMinimumHeight(m_table->horizontalHeader()->sizeHint().height()
                              + rows * m_table->verticalHeader()->defaultSectionSize() + 2 * m_table->frameWidth() + 2);
    resize(600, sizeHint().height());
}

// Compares the document's present values with those kept at opening, so a number changed and then
// typed back counts as no change.
bool PlacementDialog::changed() const
{
    if (m_document.model().listeningDistance != m_initialDistance)
        return true;
    for (std::size_t i = 0; i < m_drivers.size(); ++i)
        if (m_drivers[i]->placement != m_initial[i])
            return true;
    return false;
}

void PlacementDialog::cellChanged(int row, int column)
{
    if (m_filling || column < 1 || row < 0 || row >= int(m_drivers.size()))
        return;
    QTableWidgetItem* item = m_table->item(row, column);
    double v = 0.0;
    const QString why = fieldProblem(column - 1, item->text(), v);
    m_filling = true; // colouring the cell changes it again
    item->setBackground(why.isEmpty() ? QBrush() : QBrush(RefusedCell));
    item->setToolTip(why);
    m_filling = false;
    if (why.isEmpty()) {
        // The number goes into a copy of the driver's placement: with column 4, field[3] points at
        // the delay. The other three members keep what the document holds, even where their own
        // cells show a refused text.
        DriverPlacement p = m_drivers[row]->placement;
        double* field[4] = {&p.x, &p.y, &p.z, &p.delay};
        *field[column - 1] = v;
        m_document.setPlacement(*m_drivers[row], p);
    }
    showProblems();
}

void PlacementDialog::distanceEdited()
{
    double v = 0.0;
    const QString why = distanceProblem(m_distance->text(), v);
    QPalette p = m_distance->palette();
    p.setColor(QPalette::Base, why.isEmpty() ? palette().color(QPalette::Base) : RefusedCell);
    m_distance->setPalette(p);
    if (why.isEmpty())
        m_document.setListeningDistance(v);
    showProblems();
}

void PlacementDialog::showProblems()
{
    QString first;
    // The whole table is searched, not just the edited cell, since another one may still be
    // refused after this one is corrected. Rows go first, the distance last, and the search ends
    // at the first reason.
    for (int row = 0; row < m_table->rowCount() && first.isEmpty(); ++row) {
        for (int column = 1; column < 5 && first.isEmpty(); ++column) {
            double v = 0.0;
            const QString why = fieldProblem(column - 1, m_table->item(row, column)->text(), v);
            if (!why.isEmpty())
                first = m_drivers[row]->label + QStringLiteral(", ") + why;
        }
    }
    if (first.isEmpty()) {
        double v = 0.0;
        first = distanceProblem(m_distance->text(), v);
    }
    m_reason->setText(first);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(first.isEmpty());
}

void PlacementDialog::reject()
{
    // Asked before the values are put back; afterwards the comparison would find no difference and
    // the refresh below would be skipped.
    const bool any = changed();
    // Solve::Later leaves the solving to the one refresh() after the loop, instead of a solve for
    // each driver.
    for (std::size_t i = 0; i < m_drivers.size(); ++i)
        m_document.setPlacement(*m_drivers[i], m_initial[i], Solve::Later);
    m_document.setListeningDistance(m_initialDistance, Solve::Later);
    if (any)
        m_document.refresh();
    QDialog::reject();
}

bool runPlacement(QWidget* parent, Document& document)
{
    PlacementDialog dlg(parent, document);
    dlg.setWindowModality(Qt::WindowModal);
    // OK with the opening values back in place ends as Cancel does: false, and no step recorded.
    if (dlg.exec() != QDialog::Accepted || !dlg.changed())
        return false;
    // The whole table session is one step, as a tweak session is.
    document.recordStep(dlg.tr("Placement"));
    return true;
}

} // namespace qb
