#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class AxisDialog;
}

namespace qb {

// The "Axis Ranges" dialog: frequency limits in editable lists of the labelled axis
// frequencies, magnitude limits in whole units from -200 to 200. OK refuses limits that
// cannot be drawn (a minimum frequency at or below 0 or not below the maximum, equal magnitude
// limits), says why and stays open.
class AxisDialog : public QDialog {
    Q_OBJECT

public:
    AxisDialog(QWidget* parent, double freqMin, double freqMax, double ampMin, double ampMax);
    ~AxisDialog() override;

    // The values entered; text that is not a number reads as 0.
    double freqMin() const;
    double freqMax() const;
    double ampMin() const;
    double ampMax() const;

public Q_SLOTS:
    void accept() override;

private:
    std::unique_ptr<Ui::AxisDialog> m_ui;
};

} // namespace qb
