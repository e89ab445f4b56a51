// The component edit dialogs and the driver name prompt.

#include "desktop_support.h"

#include "schematic/CanvasItems.h"
#include "schematic/PartDialogs.h"

#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace qb;
using qbtest::ModalAnswer;

namespace {

// Looks a field up by object name. The result is null when there is no such field, and the tests
// use it unchecked, so renaming a field in a form means renaming it here.
QLineEdit* edit(QWidget* dialog, const char* name) { return dialog->findChild<QLineEdit*>(name); }
QPushButton* okButton(QWidget* dialog)
{
    return dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
}

// Follows the focus chain past labels and other widgets that Tab does not stop at. The chain is a
// ring, so the loop ends as long as one widget in it accepts Tab.
QWidget* nextTabStop(QWidget* w)
{
    do
        w = w->nextInFocusChain();
    while (!(w->focusPolicy() & Qt::TabFocus));
    return w;
}

// The order must match the part kinds, because runEditor() uses the distance from KindResistor as
// the index.
bool (*const editors[])(QWidget*, CanvasPart&, bool, const std::set<QString>&) = {editResistor, editCapacitor,
                                                                                   editInductor};

// Accepts only the resistor, capacitor and inductor kinds, which must have consecutive values;
// another kind would index outside the table.
bool runEditor(int kind, QWidget& parent, CanvasPart& part, bool isNew, const std::set<QString>& labels)
{
    return editors[kind - KindResistor](&parent, part, isNew, labels);
}

} // namespace

TEST(PartDialogs, FormsHaveTheirNamesTextsAndGeometry)
{
    // One row for each form, with the texts and pixel geometry it must keep.
    const struct {
        int kind;
        const char* form;
        const char* title;
        QSize size;
        const char* valueLabel;
        QRect valueGeometry;
    } cases[] = {
        {KindResistor, "DlgEditRes", "Edit Resistor", QSize(178, 128), "Resistance [ohm]:", QRect(110, 50, 51, 20)},
        {KindCapacitor, "DlgEditCap", "Edit Capacitor", QSize(178, 126), "Capacitance [uF]:", QRect(110, 50, 51, 20)},
        {KindInductor, "DlgEditInd", "Edit Inductor", QSize(181, 166), "Inductance [mH]:", QRect(120, 60, 51, 20)},
    };
    for (const auto& c : cases) {
        // Adds the form's name to each failure message, as all rows run through the same checks.
        SCOPED_TRACE(c.form);
        QWidget parent;
        // Declared after its parent, so it is destroyed first and the parent does not try to
        // delete an object on the stack.
        PartDialog dialog(c.kind, &parent);
        EXPECT_EQ(dialog.objectName(), c.form);
        EXPECT_EQ(dialog.windowTitle(), c.title);
        EXPECT_EQ(dialog.size(), c.size);
        EXPECT_EQ(dialog.findChild<QLabel*>("label_3")->text(), "Label:");
        EXPECT_EQ(dialog.findChild<QLabel*>("label")->text(), c.valueLabel);
        EXPECT_EQ(edit(&dialog, "value")->geometry(), c.valueGeometry);
        EXPECT_EQ(edit(&dialog, "name")->maxLength(), 10);
        // Tab order: name, value, (value_2,) the buttons.
        QWidget* w = nextTabStop(edit(&dialog, "name"));
        EXPECT_EQ(w, edit(&dialog, "value"));
        // Only the inductor has a second value, which puts one more stop before the buttons.
        if (c.kind == KindInductor) {
            w = nextTabStop(w);
            EXPECT_EQ(w, edit(&dialog, "value_2"));
        }
        // Which button comes first is left open; it only has to belong to the button box.
        EXPECT_TRUE(dialog.findChild<QDialogButtonBox*>("buttonBox")->isAncestorOf(nextTabStop(w)));
    }
    QWidget parent;
    PartDialog inductor(KindInductor, &parent);
    EXPECT_EQ(inductor.findChild<QLabel*>("label_2")->text(), "DC resistance [ohm]:");
    EXPECT_EQ(edit(&inductor, "value_2")->geometry(), QRect(120, 90, 51, 20));
}

TEST(PartDialogs, NewModeProposesALabelAndFocusesTheEmptyValue)
{
    QWidget parent;
    CanvasPart part(KindCapacitor);
    // Has to exist before the editor is called, since that call does not return until the dialog
    // is closed.
    ModalAnswer answer([](QWidget* w) {
        // C1 is taken, so the proposal is C2; the R2 in the set does not stand in its way.
        EXPECT_EQ(edit(w, "name")->text(), "C2");
        EXPECT_TRUE(edit(w, "value")->text().isEmpty());
        EXPECT_EQ(w->focusWidget(), edit(w, "value")); // the focus once the window is active
        okButton(w)->click();
    });
    ASSERT_TRUE(editCapacitor(&parent, part, true, {"C1", "R2"}));
    EXPECT_EQ(part.label, "C2");
    EXPECT_EQ(part.valueText, "uF"); // an empty value stays empty and counts as 0
}

TEST(PartDialogs, EditModeShowsAndWritesBothInductorValues)
{
    QWidget parent;
    CanvasPart part(KindInductor);
    part.label = "L4";
    part.inductance = "0.56";
    part.resistance = "0.3";
    ModalAnswer answer([](QWidget* w) {
        EXPECT_EQ(edit(w, "name")->text(), "L4");
        EXPECT_EQ(edit(w, "value")->text(), "0.56");
        // The old value comes up selected, so typing replaces it.
        EXPECT_EQ(edit(w, "value")->selectedText(), "0.56");
        EXPECT_EQ(edit(w, "value_2")->text(), "0.3");
        // Changes one of the two values only; the checks below show that the other passes through
        // the dialog unchanged.
        edit(w, "value")->setText("0.68");
        okButton(w)->click();
    });
    // The set holds the part's own label, which must not count as a clash when the part is edited.
    ASSERT_TRUE(editInductor(&parent, part, false, {"L4"}));
    EXPECT_EQ(part.inductance, "0.68");
    EXPECT_EQ(part.resistance, "0.3");
    // The text on the canvas is rebuilt from both values, each with its unit.
    EXPECT_EQ(part.valueText, "0.68mH/0.3ohm");
}

TEST(PartDialogs, CancelLeavesThePartAsItWas)
{
    for (int kind : {KindResistor, KindCapacitor, KindInductor}) {
        QWidget parent;
        CanvasPart part(kind);
        part.label = "X1";
        // Fills in both fields before cancelling, so the test would notice an editor that writes
        // to the part too early.
        ModalAnswer answer([](QWidget* w) {
            edit(w, "name")->setText("Y1");
            edit(w, "value")->setText("99");
            w->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
        });
        EXPECT_FALSE(runEditor(kind, parent, part, false, {}));
        EXPECT_EQ(part.label, "X1");
        // All three values are compared with their initial text, including those the dialog of
        // this kind does not show.
        EXPECT_EQ(part.resistance, "0");
        EXPECT_EQ(part.capacitance, "0");
        EXPECT_EQ(part.inductance, "0");
    }
}

TEST(PartDialogs, TextsThatAProjectFileCannotHoldAreRefusedWhereTyped)
{
    QWidget parent;
    CanvasPart part(KindResistor);
    ModalAnswer answer([](QWidget* w) {
        QLineEdit* name = edit(w, "name");
        QLineEdit* value = edit(w, "value");
        name->clear();
        EXPECT_FALSE(okButton(w)->isEnabled()); // a label must not be empty
        // Types key by key, so the field filters its input as it does for a user; setText() would
        // bypass a validator. Of the 14 characters the blank is dropped and the first 10 others
        // are kept.
        QTest::keyClicks(name, "Rx 12345678901");
        EXPECT_EQ(name->text(), "Rx12345678"); // no blanks, at most 10 characters
        EXPECT_TRUE(okButton(w)->isEnabled());
        QTest::keyClicks(value, "4 7");
        EXPECT_EQ(value->text(), "47");
        value->clear();
        // Forty digits are more than the limit, so the field must stop at MaxItemText.
        QTest::keyClicks(value, QString(40, '1'));
        EXPECT_EQ(value->text().size(), MaxItemText);
        okButton(w)->click();
    });
    ASSERT_TRUE(editResistor(&parent, part, true, {}));
    EXPECT_EQ(part.label, "Rx12345678");
    // Whatever the field let through must also pass the check for texts in a project file.
    EXPECT_TRUE(isValidItemText(part.resistance));
}

TEST(DriverNamePrompt, ProposesAsksAgainWithTheReasonOrIsCancelled)
{
    QWidget parent;
    // One answer for each prompt, in order. The first name contains a blank and is refused, which
    // opens the prompt a second time.
    ModalAnswer answers({
        [](QWidget* w) {
            auto* d = qobject_cast<QInputDialog*>(w);
            // On failure this leaves only the lambda, not the whole test.
            ASSERT_TRUE(d);
            EXPECT_EQ(d->windowTitle(), "New Driver");
            EXPECT_EQ(d->labelText(), "Driver name:");
            EXPECT_EQ(d->textValue(), "D2");
            d->setTextValue("My Woofer");
            d->accept();
        },
        [](QWidget* w) {
            auto* d = qobject_cast<QInputDialog*>(w);
            ASSERT_TRUE(d);
            EXPECT_TRUE(d->labelText().contains("at most 31 characters, without blanks"));
            EXPECT_TRUE(d->labelText().endsWith("Driver name:"));
            // The refused name is offered again, so the user can correct it instead of retyping
            // it.
            EXPECT_EQ(d->textValue(), "My Woofer");
            d->setTextValue("Woofer");
            d->accept();
        },
    });
    EXPECT_EQ(askDriverName(&parent, {"D1"}), "Woofer");
    // Exactly two prompts were answered: the refused one and the accepted one.
    EXPECT_EQ(answers.count(), 2u);

    // Cancelling gives an empty name, which is how the caller recognizes it.
    ModalAnswer cancel([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    EXPECT_TRUE(askDriverName(&parent, {}).isEmpty());
}
