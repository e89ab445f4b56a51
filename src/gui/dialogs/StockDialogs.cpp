/*
 * Asks for the figures of a stock filter or RLC section and returns the computed section. Each ask
 * function builds its form and passes runSectionDialog the number fields and a function that turns
 * their values into a section. sectionOf serves both the live check behind OK and the final
 * result, and the order of the fields fixes the index of each value.
 */
#include "StockDialogs.h"

#include "PositiveNumber.h"
#include "ui_ParallelRlcDialog.h"
#include "ui_SeriesRlcDialog.h"
#include "ui_FilterDialog.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <optional>
#include <vector>

namespace qb {

namespace {

using Compute = std::function<SectionTemplate(const std::vector<double>& values)>;

// The section the fields stand for, or an empty one while a field holds no positive number
// or the values would come out infinite or undefined.
SectionTemplate sectionOf(const std::vector<QLineEdit*>& fields, const Compute& compute)
{
    std::vector<double> values;
    for (const QLineEdit* field : fields) {
        const std::optional<double> v = parsePositiveNumber(field->text(), field->validator()->locale());
        if (!v)
            return {};
        values.push_back(*v);
    }
    SectionTemplate section = compute(values);
    return hasFiniteValues(section) ? section : SectionTemplate();
}

// Runs a stock dialog modally with OK enabled only while the fields give a usable section.
// `changed` (may be null) is a further input whose changes are watched.
SectionTemplate runSectionDialog(QDialog& dlg, QDialogButtonBox* buttons, const std::vector<QLineEdit*>& fields,
                                 const Compute& compute, QComboBox* changed = nullptr)
{
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    // Holds references to the parameters and to ok, so the inputs may change only while this
    // function runs.
    const auto update = [&] { ok->setEnabled(!sectionOf(fields, compute).empty()); };
    for (QLineEdit* field : fields) {
        field->setValidator(new PositiveNumberValidator(field));
        QObject::connect(field, &QLineEdit::textChanged, &dlg, update);
    }
    if (changed)
        QObject::connect(changed, qOverload<int>(&QComboBox::currentIndexChanged), &dlg, update);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    // Sets OK for the texts the form starts with, which no signal has reported.
    update();
    if (dlg.exec() != QDialog::Accepted)
        return {};
    // Computed anew from the fields; OK was enabled only because this same call gave a section.
    return sectionOf(fields, compute);
}

} // namespace

SectionTemplate askFilterSection(QWidget* parent, bool highPass)
{
    QDialog dlg(parent);
    Ui::FilterDialog ui;
    ui.setupUi(&dlg);
    dlg.setWindowTitle(highPass ? QStringLiteral("Stock High-Pass Filter") : QStringLiteral("Stock Low-Pass Filter"));
    // v follows the field list below: v[0] is f0 and v[1] is Rnom, while the templates take Rnom
    // first. The combo box's index is read on each call, so the box is passed along as a watched
    // input.
    const auto compute = [&](const std::vector<double>& v) {
        const int index = ui.filter->currentIndex();
        return highPass ? highPassTemplate(index, v[1], v[0]) : lowPassTemplate(index, v[1], v[0]);
    };
    return runSectionDialog(dlg, ui.buttonBox, {ui.f0, ui.Rnom}, compute, ui.filter);
}

SectionTemplate askSeriesRlc(QWidget* parent)
{
    QDialog dlg(parent);
    Ui::SeriesRlcDialog ui;
    ui.setupUi(&dlg);
    // v[0] is f0, v[1] is Q and v[2] is Rmin, in the order of the field list below.
    const auto compute = [](const std::vector<double>& v) { return seriesRlcTemplate(v[0], v[1], v[2]); };
    return runSectionDialog(dlg, ui.buttonBox, {ui.f0, ui.Q, ui.Rmin}, compute);
}

SectionTemplate askParallelRlc(QWidget* parent)
{
    QDialog dlg(parent);
    Ui::ParallelRlcDialog ui;
    ui.setupUi(&dlg);
    // The values come in the order of the field list below, here with Rmax as v[2].
    const auto compute = [](const std::vector<double>& v) { return parallelRlcTemplate(v[0], v[1], v[2]); };
    return runSectionDialog(dlg, ui.buttonBox, {ui.f0, ui.Q, ui.Rmax}, compute);
}

} // namespace qb
