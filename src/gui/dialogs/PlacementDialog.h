#pragma once

#include "DriverPlacement.h"

#include <QDialog>
#include <QGroupBox>
#include <functional>
#include <vector>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace qb {

class Document;
class DriverItem;

// How the placement numbers are meant, for the dialogs that take them.
QString placementConventions();

// The placement of one driver as four typed fields (x, y, z in mm, delay in us), each checked as
// it is typed; the reason of the first field that cannot be used is shown under them.
class PlacementFields : public QGroupBox {
    Q_OBJECT
public:
    explicit PlacementFields(QWidget* parent = nullptr);

    void setPlacement(const DriverPlacement& p);
    // The typed placement; false when a field cannot be used.
    bool placement(DriverPlacement& out) const;
    bool isValid() const;
    QLineEdit* field(int i) const { return m_fields[i]; } // 0 x, 1 y, 2 z, 3 delay
    QLabel* reasonLabel() const { return m_reason; }

Q_SIGNALS:
    void validityChanged(bool valid);

private:
    void check();

    QLineEdit* m_fields[4] = {};
    QLabel* m_note = nullptr;
    QLabel* m_reason = nullptr;
    bool m_valid = true;
};

// One table of every driver's placement (label, x, y, z, delay) and the listening distance.
// Every change that can be used goes to the document at once and is solved, as a tweak is; a cell that cannot be used shows why and keeps its driver's last value, and
// OK waits until every cell can be used. Cancel restores what the dialog opened with.
class PlacementDialog : public QDialog {
    Q_OBJECT
public:
    // document is not owned and must outlive the dialog.
    PlacementDialog(QWidget* parent, Document& document);

    QTableWidget* table() const { return m_table; }
    QLineEdit* distanceField() const { return m_distance; }
    QLabel* reasonLabel() const { return m_reason; }
    QDialogButtonBox* buttons() const { return m_buttons; }
    // Whether the dialog changed anything (also after Cancel put it back).
    bool changed() const;

    void reject() override;

private:
    void cellChanged(int row, int column);
    void distanceEdited();
    void showProblems();

    Document& m_document;
    std::vector<DriverItem*> m_drivers;
    std::vector<DriverPlacement> m_initial;
    double m_initialDistance = 0.0;
    QTableWidget* m_table = nullptr;
    QLineEdit* m_distance = nullptr;
    QLabel* m_reason = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    bool m_filling = false;
};

// Runs the placement dialog for the drivers of the document; an accepted change is one undo
// step, "Placement". True when it was accepted with a change.
bool runPlacement(QWidget* parent, Document& document);

} // namespace qb
