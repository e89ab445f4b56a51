#pragma once

#include "ItemKind.h"
#include "PartUnits.h"

#include <QDialog>
#include <QString>
#include <set>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace qb {

class PartItem;

// The edit dialog of one component kind (resistor, capacitor or inductor), built from its
// form (ResistorDialog, CapacitorDialog or InductorDialog). OK stays disabled while the label is empty or
// could not be stored in a project file (white space, more than 31 characters), and while a
// value is not a number at or above 0; the reason for a refused value is shown under the
// fields. Values may be typed with the locale's decimal mark and are stored with '.'.
class PartDialog : public QDialog {
    Q_OBJECT
public:
    PartDialog(ItemKind kind, QWidget* parent);

    // New mode proposes `proposedLabel` and empty values; edit mode shows the part's texts.
    // Runs modally; on OK writes label and values into the part and its element record.
    // True when accepted.
    bool run(PartItem& part, bool isNew, const QString& proposedLabel);

private:
    void updateOk();

    ItemKind m_kind;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_value = nullptr;
    QLineEdit* m_value2 = nullptr; // inductor only: DC resistance
    QLabel* m_problem = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};

// Why a value field's text (read in its validator's locale) cannot be taken as a value of the
// quantity, saying what would be (typedValueProblem); empty when it can, or when the field is
// empty (which needs no explanation, OK being disabled). Short: it has one line under the fields.
QString valueProblem(const QLineEdit& field, Quantity q);

// A refused value is written in the colour of the reason, which tells the fields apart.
void markRefused(QLineEdit& field, bool refused);

// Run the dialog of the part's kind. Each dialog is created on first use as a child of
// parent and reused afterwards. labels are the schematic's, for the proposed label.
bool editResistor(QWidget* parent, PartItem& part, bool isNew, const std::set<QString>& labels);
bool editCapacitor(QWidget* parent, PartItem& part, bool isNew, const std::set<QString>& labels);
bool editInductor(QWidget* parent, PartItem& part, bool isNew, const std::set<QString>& labels);

// The name prompt for a new driver ("New Driver", proposing the next automatic driver label).
// A name that could not be stored (white space, more than 31 characters) or that a part of the
// schematic has already (labels) is refused with the reason and asked for again. Empty when
// cancelled or left empty.
QString askDriverName(QWidget* parent, const std::set<QString>& labels);

} // namespace qb
