/*
 * Fills the dialog with the current plot limits and reads the edited ones back through its
 * getters. OK runs those getters through axisRangeProblem, so an accepted dialog holds limits that
 * passed the check; otherwise the reason appears in lblProblem and the dialog stays open.
 */
#include "AxisDialog.h"

#include "ui_AxisDialog.h"

#include "DialogValues.h"
#include "PlotAxes.h"
#include "TextFormat.h"

#include <algorithm>
#include <cmath>

namespace qb {

namespace {

// A magnitude limit for the spin boxes: the fraction dropped (toward zero).
int wholeUnits(double v) { return std::isnan(v) ? 0 : static_cast<int>(std::clamp(v, -1000.0, 1000.0)); }

} // namespace

AxisDialog::AxisDialog(QWidget* parent, double freqMin, double freqMax, double ampMin, double ampMax)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::AxisDialog>())
{
    m_ui->setupUi(this);
    for (const FrequencyTick& t : frequencyTable()) {
        if (!t.labelled)
            continue;
        m_ui->freq_min->addItem(printfText("%.0f", t.freq));
        m_ui->freq_max->addItem(printfText("%.0f", t.freq));
    }
    // Must follow the loop: the first item added to an empty combo box becomes its current text.
    // Limits are shown without decimals, so 22.4 appears as 22 and freqMin() then returns 22.
    m_ui->freq_min->setEditText(printfText("%.0f", freqMin));
    m_ui->freq_max->setEditText(printfText("%.0f", freqMax));
    // 99.9 shows as 99. The spin box bounds the result to its own range, so 350 ends up as 200.
    m_ui->amp_max->setValue(wholeUnits(ampMax));
    m_ui->amp_min->setValue(wholeUnits(ampMin));
    m_ui->lblProblem->hide();
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &AxisDialog::accept);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &AxisDialog::reject);
}

AxisDialog::~AxisDialog() = default;

double AxisDialog::freqMin() const { return numberOrZero(m_ui->freq_min->currentText()); }
double AxisDialog::freqMax() const { return numberOrZero(m_ui->freq_max->currentText()); }
double AxisDialog::ampMin() const { return m_ui->amp_min->value(); }
double AxisDialog::ampMax() const { return m_ui->amp_max->value(); }

void AxisDialog::accept()
{
    const QString problem = axisRangeProblem(freqMin(), freqMax(), ampMin(), ampMax());
    if (!problem.isEmpty()) {
        m_ui->lblProblem->setText(problem);
        m_ui->lblProblem->show();
        return;
    }
    QDialog::accept();
}

} // namespace qb
