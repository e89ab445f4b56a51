/*
 * Asks for the name and values of schematic parts and writes them to the part only after the
 * dialog is accepted. The edit functions share runDialog, which keeps one dialog per kind as a
 * direct child of the parent and uses it again; PartDialog::run loads the fields, waits for the
 * user and stores the texts. Driver names come from a separate input dialog that repeats until the
 * name is acceptable, empty or cancelled.
 */
#include "PartDialogs.h"

#include "AutoLabel.h"
#include "CanvasItems.h"
#include "SchematicEdits.h"
#include "ui_DlgEditCap.h"
#include "ui_DlgEditInd.h"
#include "ui_DlgEditRes.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace qb {

namespace {

// These must match the object names of the dialogs, because runDialog finds an existing dialog by
// them; with a mismatch each call would create another one.
const char* formName(int kind)
{
    switch (kind) {
    case KindCapacitor: return "DlgEditCap";
    case KindInductor: return "DlgEditInd";
    default: return "DlgEditRes";
    }
}

// Texts of project-file tokens: no white space. Length limits come from the line edits.
QValidator* tokenValidator(QObject* parent)
{
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\S*")), parent);
}

bool validValue(const QString& text) { return text.isEmpty() || isValidItemText(text); }

bool runDialog(QWidget* parent, int kind, CanvasPart& part, bool isNew, const std::set<QString>& labels)
{
    auto* dialog = parent->findChild<PartDialog*>(QString::fromLatin1(formName(kind)), Qt::FindDirectChildrenOnly);
    if (!dialog)
        dialog = new PartDialog(kind, parent);
    // A label is proposed only for a new part; an existing part shows its own.
    return dialog->run(part, isNew, isNew ? nextLabel(labels, kind) : QString());
}

} // namespace

PartDialog::PartDialog(int kind, QWidget* parent) : QDialog(parent), m_kind(kind)
{
    if (kind == KindInductor) {
        // The Ui object only holds pointers to widgets that belong to this dialog, so it may go
        // out of scope once they are copied.
        Ui::DlgEditInd ui;
        ui.setupUi(this);
        m_name = ui.name;
        m_value = ui.value;
        m_value2 = ui.value_2;
        m_buttons = ui.buttonBox;
    } else if (kind == KindCapacitor) {
        Ui::DlgEditCap ui;
        ui.setupUi(this);
        m_name = ui.name;
        m_value = ui.value;
        m_buttons = ui.buttonBox;
    } else {
        Ui::DlgEditRes ui;
        ui.setupUi(this);
        m_name = ui.name;
        m_value = ui.value;
        m_buttons = ui.buttonBox;
    }
    setModal(true);
    for (QLineEdit* edit : {m_name, m_value, m_value2}) {
        // Only the inductor form sets m_value2; for the other kinds it is null.
        if (!edit)
            continue;
        edit->setValidator(tokenValidator(edit));
        if (edit != m_name)
            edit->setMaxLength(MaxItemText);
        connect(edit, &QLineEdit::textChanged, this, &PartDialog::updateOk);
    }
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Values may be left empty, while the name has to pass isValidItemText in any case.
void PartDialog::updateOk()
{
    bool ok = isValidItemText(m_name->text()) && validValue(m_value->text());
    if (m_value2)
        ok = ok && validValue(m_value2->text());
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(ok);
}

bool PartDialog::run(CanvasPart& part, bool isNew, const QString& proposedLabel)
{
    // The dialog still holds the texts of its last use, so both branches set each field.
    if (isNew) {
        m_name->setText(proposedLabel);
        m_value->clear();
        if (m_value2)
            m_value2->clear();
    } else {
        m_name->setText(part.label);
        m_value->setText(primaryValue(part));
        if (m_value2)
            m_value2->setText(part.resistance);
    }
    // textChanged is not emitted when a text stays the same, so the OK button is updated
    // explicitly.
    updateOk();
    m_value->selectAll();
    m_value->setFocus();
    if (exec() != QDialog::Accepted)
        return false;

    // setPrimaryValue comes last, so that its refresh happens after the other fields are set.
    part.setLabel(m_name->text());
    if (m_value2)
        part.resistance = m_value2->text(); // the inductor's DC resistance
    part.setPrimaryValue(m_value->text());   // also refreshes the value text and the element
    return true;
}

bool editResistor(QWidget* parent, CanvasPart& part, bool isNew, const std::set<QString>& labels)
{
    return runDialog(parent, KindResistor, part, isNew, labels);
}

bool editCapacitor(QWidget* parent, CanvasPart& part, bool isNew, const std::set<QString>& labels)
{
    return runDialog(parent, KindCapacitor, part, isNew, labels);
}

bool editInductor(QWidget* parent, CanvasPart& part, bool isNew, const std::set<QString>& labels)
{
    return runDialog(parent, KindInductor, part, isNew, labels);
}

QString askDriverName(QWidget* parent, const std::set<QString>& labels)
{
    const QString prompt = QStringLiteral("Driver name:");
    QInputDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("New Driver"));
    dialog.setLabelText(prompt);
    dialog.setTextEchoMode(QLineEdit::Normal);
    dialog.setTextValue(nextLabel(labels, KindDriver));
    // The same dialog is shown again, so a refused text stays there for correction: "left woofer"
    // has a blank and returns with the rule above the prompt.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return QString();
        const QString name = dialog.textValue();
        // An empty name is returned just like a cancel, and addDriver treats both as no driver.
        if (name.isEmpty() || isValidItemText(name))
            return name;
        dialog.setLabelText(QStringLiteral("A driver name is one word of at most %1 characters, without blanks.\n")
                                .arg(MaxItemText)
                            + prompt);
    }
}

} // namespace qb
