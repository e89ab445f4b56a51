/*
 * Lets the user edit copies of the chart and polar map options. The constructor fills the form
 * from the two structures, updateEnabled keeps the value fields in step with their switches, and
 * chartOptions and mapOptions build new structures from the form. Nothing is written back from
 * here: the caller reads both results after the dialog was accepted and applies them itself.
 */
#include "ResponseOptionsDialog.h"

#include "ui_ResponseOptionsDialog.h"

#include "DialogValues.h"

namespace qb {

// setupUi creates the widgets, so it has to run before any of them is filled or connected.
ResponseOptionsDialog::ResponseOptionsDialog(QWidget* parent, const FrOptions& chart, const MapOptions& map)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::ResponseOptionsDialog>())
{
    Ui::ResponseOptionsDialog& ui = *m_ui;
    ui.setupUi(this);

    ui.chkUsePolColors->setChecked(chart.usePolColors);
    ui.chkOffsetPol->setChecked(chart.offsetPol);
    ui.polOffset->setText(optionText(chart.polOffset));
    ui.chkHidePhase->setChecked(chart.hidePhase);
    ui.hidePhaseTreshold->setText(optionText(chart.hidePhaseLevel));
    ui.chkTotalPhase->setChecked(chart.totalPhase);

    // Both radio buttons are set, and exactly one of the two calls passes true. An exclusive
    // button cannot be switched off on its own, so the call with true is the one that decides.
    ui.btnFixedMap->setChecked(!map.autoScale);
    ui.btnAutoMap->setChecked(map.autoScale);
    ui.maxFixed->setText(optionText(map.maxFixed));
    ui.minFixed->setText(optionText(map.minFixed));
    ui.refSPL->setText(optionText(map.refSPL));
    ui.autoRange->setText(optionText(map.autoRange));
    ui.chkDrawContours->setChecked(map.drawContours);
    ui.countourStep->setText(optionText(map.contourStep));
    ui.chkDrawGrid->setChecked(map.drawGrid);
    ui.layout->setCurrentIndex(map.layout);

    // These switches control the enabled state of other fields. The remaining check boxes have no
    // dependent field and need no connection.
    QAbstractButton* const switches[] = {ui.chkOffsetPol, ui.chkHidePhase, ui.chkDrawContours, ui.btnFixedMap,
                                         ui.btnAutoMap};
    for (QAbstractButton* b : switches)
        connect(b, &QAbstractButton::toggled, this, &ResponseOptionsDialog::updateEnabled);
    // The signals were connected after the values were set, so the initial state has to be applied
    // by hand.
    updateEnabled();
    connect(ui.buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui.buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Defined here, where the generated form class is complete; the header only declares it, and
// unique_ptr cannot delete an incomplete type.
ResponseOptionsDialog::~ResponseOptionsDialog() = default;

// Recomputes every dependent field from the current switches instead of tracking which one
// changed. Moving from one radio button to the other can therefore call it twice with no harm.
void ResponseOptionsDialog::updateEnabled()
{
    Ui::ResponseOptionsDialog& ui = *m_ui;
    ui.polOffset->setEnabled(ui.chkOffsetPol->isChecked());
    ui.hidePhaseTreshold->setEnabled(ui.chkHidePhase->isChecked());
    ui.countourStep->setEnabled(ui.chkDrawContours->isChecked());
    const bool fixed = ui.btnFixedMap->isChecked();
    ui.maxFixed->setEnabled(fixed);
    ui.minFixed->setEnabled(fixed);
    ui.refSPL->setEnabled(fixed);
    ui.autoRange->setEnabled(ui.btnAutoMap->isChecked());
}

// Fields are read even while disabled, so a phase offset of 20 survives switching the offset off
// and is there when it is switched on again.
FrOptions ResponseOptionsDialog::chartOptions() const
{
    const Ui::ResponseOptionsDialog& ui = *m_ui;
    FrOptions o;
    o.usePolColors = ui.chkUsePolColors->isChecked();
    o.offsetPol = ui.chkOffsetPol->isChecked();
    o.polOffset = numberOrZero(ui.polOffset->text());
    o.hidePhase = ui.chkHidePhase->isChecked();
    o.hidePhaseLevel = numberOrZero(ui.hidePhaseTreshold->text());
    o.totalPhase = ui.chkTotalPhase->isChecked();
    return o;
}

MapOptions ResponseOptionsDialog::mapOptions() const
{
    const Ui::ResponseOptionsDialog& ui = *m_ui;
    MapOptions o;
    // The automatic button alone carries the choice; the fixed one is its opposite and is not
    // read.
    o.autoScale = ui.btnAutoMap->isChecked();
    o.maxFixed = numberOrZero(ui.maxFixed->text());
    o.minFixed = numberOrZero(ui.minFixed->text());
    o.refSPL = numberOrZero(ui.refSPL->text());
    o.autoRange = numberOrZero(ui.autoRange->text());
    o.drawContours = ui.chkDrawContours->isChecked();
    o.contourStep = numberOrZero(ui.countourStep->text());
    o.drawGrid = ui.chkDrawGrid->isChecked();
    // Layout is stored as a position in the form's list, here and in the constructor, so
    // reordering the entries would change the meaning of existing values.
    o.layout = ui.layout->currentIndex();
    return o;
}

} // namespace qb
