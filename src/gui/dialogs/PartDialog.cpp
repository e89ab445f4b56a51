/*
 * Edits the label and values of one part in a modal form, and prompts for the name of a new
 * driver. The three edit functions go through runDialog, which finds or creates the dialog of that
 * kind under the parent and calls run(). There the fields are filled, text changes pass through
 * updateOk() to settle OK and the reason shown, and the part is written after acceptance. A value
 * field needs its validator before its text is checked, since the validator's locale governs
 * reading and storing.
 */
#include "PartDialog.h"

#include "AutoLabel.h"
#include "SchematicItems.h"
#include "PositiveNumber.h"
#include "SchematicEdits.h"
#include "ui_CapacitorDialog.h"
#include "ui_InductorDialog.h"
#include "ui_ResistorDialog.h"

#include <QApplication>
#include <QColor>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace qb {

namespace {

// The name is the key by which runDialog finds a dialog again, so it has to equal the object name
// the form gives its dialog; a mismatch would add another child dialog at each call.
const char* formName(ItemKind kind)
{
    switch (kind) {
    case ItemKind::Capacitor: return "DlgEditCap";
    case ItemKind::Inductor: return "DlgEditInd";
    default: return "DlgEditRes";
    }
}

const QColor RefusedColor(0xb0, 0x00, 0x00);

// Texts of project-file tokens: no white space. Length limits come from the line edits.
QValidator* tokenValidator(QObject* parent)
{
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\S*")), parent);
}

// Two tests, because typedValueProblem gives no reason for an empty field: the number test is what
// keeps OK disabled there. The field must already have a validator, as its locale is read without
// a null test.
bool validValue(const QLineEdit& field, Quantity q)
{
    const QLocale locale = field.validator()->locale();
    return parseNumber(field.text(), NumberRange::NonNegative, locale).has_value()
        && typedValueProblem(field.text(), q, locale).isEmpty();
}

// The text a value field's number is stored as.
QString storedValue(const QLineEdit& field) { return storedNumberText(field.text(), field.validator()->locale()); }

bool runDialog(QWidget* parent, ItemKind kind, PartItem& part, bool isNew, const std::set<QString>& labels)
{
    auto* dialog = parent->findChild<PartDialog*>(QString::fromLatin1(formName(kind)), Qt::FindDirectChildrenOnly);
    if (!dialog)
        dialog = new PartDialog(kind, parent);
    return dialog->run(part, isNew, isNew ? nextLabel(labels, kind) : QString());
}

} // namespace

QString valueProblem(const QLineEdit& field, Quantity q)
{
    return typedValueProblem(field.text(), q, field.validator()->locale());
}

void markRefused(QLineEdit& field, bool refused)
{
    QPalette palette = field.palette();
    palette.setColor(QPalette::Text, refused ? RefusedColor : QApplication::palette(&field).color(QPalette::Text));
    field.setPalette(palette);
}

PartDialog::PartDialog(ItemKind kind, QWidget* parent)
    : QDialog(parent)
    , m_kind(kind)
{
    // The ui object is a local holding plain pointers: the widgets belong to the dialog after
    // setupUi() and outlive it. m_value2 stays null for the other two kinds, hence the null tests
    // on it.
    if (kind == ItemKind::Inductor) {
        Ui::InductorDialog ui;
        ui.setupUi(this);
        m_name = ui.name;
        m_value = ui.value;
        m_value2 = ui.value_2;
        m_problem = ui.lblProblem;
        m_buttons = ui.buttonBox;
    } else if (kind == ItemKind::Capacitor) {
        Ui::CapacitorDialog ui;
        ui.setupUi(this);
        m_name = ui.name;
        m_value = ui.value;
        m_problem = ui.lblProblem;
        m_buttons = ui.buttonBox;
    } else {
        Ui::ResistorDialog ui;
        ui.setupUi(this);
        m_name = ui.name;
        m_value = ui.value;
        m_problem = ui.lblProblem;
        m_buttons = ui.buttonBox;
    }
    setModal(true);
    m_name->setValidator(tokenValidator(m_name));
    for (QLineEdit* edit : {m_name, m_value, m_value2}) {
        if (!edit)
            continue;
        // Room for a value of 8 digits in the field's own font, which follows the desktop's.
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(8, QLatin1Char('0'))) + 12);
        if (edit != m_name) {
            edit->setValidator(new PositiveNumberValidator(edit, NumberRange::NonNegative));
            edit->setMaxLength(MaxItemText);
        }
        // textChanged also fires for setText(), so run() can pass through updateOk() several times
        // while filling, with old and new texts mixed.
        connect(edit, &QLineEdit::textChanged, this, &PartDialog::updateOk);
    }
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void PartDialog::updateOk()
{
    bool ok = isValidItemText(m_name->text());
    QString problem;
    for (QLineEdit* field : {m_value, m_value2}) {
        if (!field)
            continue;
        // The inductor's second field is its DC resistance.
        const Quantity q = field == m_value2 ? Quantity::Resistance : mainQuantity(m_kind);
        // An earlier bad field skips this test but not the marking below, so both fields get their
        // own colour while the label shows the first reason.
        ok = ok && validValue(*field, q);
        const QString reason = valueProblem(*field, q);
        markRefused(*field, !reason.isEmpty());
        if (problem.isEmpty())
            problem = reason;
    }
    m_problem->setText(problem);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(ok);
}

bool PartDialog::run(PartItem& part, bool isNew, const QString& proposedLabel)
{
    if (isNew) {
        m_name->setText(proposedLabel);
        m_value->clear();
        // A DC resistance is often not known or negligible: 0 until the user types one.
        if (m_value2)
            m_value2->setText(QStringLiteral("0"));
    } else {
        m_name->setText(part.label);
        m_value->setText(primaryValue(part));
        if (m_value2)
            m_value2->setText(part.resistance);
    }
    // setText() with the text already there emits nothing, so the state is settled here once the
    // fields are filled.
    updateOk();
    m_value->selectAll();
    m_value->setFocus();
    if (exec() != QDialog::Accepted)
        return false;

    part.setLabel(m_name->text());
    // The resistance goes in before the main value, so the refresh done by the last call finds it
    // up to date.
    if (m_value2)
        part.resistance = storedValue(*m_value2); // the inductor's DC resistance
    part.setPrimaryValue(storedValue(*m_value)); // also refreshes the value text
    return true;
}

bool editResistor(QWidget* parent, PartItem& part, bool isNew, const std::set<QString>& labels)
{
    return runDialog(parent, ItemKind::Resistor, part, isNew, labels);
}

bool editCapacitor(QWidget* parent, PartItem& part, bool isNew, const std::set<QString>& labels)
{
    return runDialog(parent, ItemKind::Capacitor, part, isNew, labels);
}

bool editInductor(QWidget* parent, PartItem& part, bool isNew, const std::set<QString>& labels)
{
    return runDialog(parent, ItemKind::Inductor, part, isNew, labels);
}

QString askDriverName(QWidget* parent, const std::set<QString>& labels)
{
    const QString prompt = QStringLiteral("Driver name:");
    QInputDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("New Driver"));
    dialog.setLabelText(prompt);
    dialog.setTextEchoMode(QLineEdit::Normal);
    dialog.setTextValue(nextLabel(labels, ItemKind::Driver));
    // The same dialog is shown again, so the refused name is still there to be corrected; the new
    // reason is put before the fixed prompt and replaces the previous one.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return QString();
        const QString name = dialog.textValue();
        // An empty name leaves the loop as Cancel does, so the caller sees one empty result for
        // both.
        if (name.isEmpty() || (isValidItemText(name) && !labels.count(name)))
            return name;
        // A driver's name is the key of its data: a second one would read the first one's.
        dialog.setLabelText(
            (labels.count(name)
                 ? QStringLiteral("%1 is taken: every part needs a name of its own.\n").arg(name)
                 : QStringLiteral("A driver name is one word of at most %1 characters, without blanks.\n")
                       .arg(MaxItemText))
            + prompt);
    }
}

} // namespace qb
