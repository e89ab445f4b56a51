// The component edit dialogs and the driver name prompt.

#include "desktop_support.h"

#include "Netlist.h"
#include "SchematicItems.h"
#include "PartDialog.h"
#include "SchematicEdits.h"

#include <QColor>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <string>

using namespace qb;
using qbtest::ModalAnswer;

namespace {

// Returns null when the dialog has no field of that name. This is how the tests tell whether there
// is a "value_2", which only the inductor's dialog has.
QLineEdit* edit(QWidget* dialog, const char* name) { return dialog->findChild<QLineEdit*>(name); }
QPushButton* okButton(QWidget* dialog)
{
    // Tests read whether this button is enabled to learn whether the dialog accepts its present
    // contents.
    return dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
}

QWidget* nextTabStop(QWidget* w)
{
    // The focus chain is a ring that also holds labels and other widgets that Tab skips. The step
    // comes before the test, so w itself is returned only if no other widget takes Tab.
    do
        w = w->nextInFocusChain();
    while (!(w->focusPolicy() & Qt::TabFocus));
    return w;
}

// Empty when the contents are accepted, but also when they are refused without a reason, so it
// does not replace a look at the OK button.
QString problem(QWidget* dialog) { return dialog->findChild<QLabel*>("lblProblem")->text(); }

// A refused field is recognised by the text colour in its palette.
bool isMarked(QLineEdit* field) { return field->palette().color(QPalette::Text) == QColor(0xb0, 0x00, 0x00); }

void retype(QLineEdit* field, const char* text)
{
    // The new text is typed key by key, so it passes through the field's validator, which
    // setText() would bypass.
    field->clear();
    QTest::keyClicks(field, QString::fromLatin1(text));
}

// Sets the default locale (the one fields read numbers in) for a while.
class LocaleScope {
public:
    // m_previous is initialised before this body runs, and a default constructed QLocale is the
    // current default. It therefore holds the old locale by the time the new one is set.
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_previous); }
    // A copy would put the old locale back when it ended, while the original scope was still in
    // use.
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

private:
    QLocale m_previous;
};

// Must follow the order of the kinds from Resistor on, since runEditor() picks the function by
// position.
bool (*const editors[])(QWidget*, PartItem&, bool, const std::set<QString>&) = {editResistor, editCapacitor,
                                                                                editInductor};

// Calls the edit function of the kind, which returns whether the dialog was accepted. Only
// Resistor, Capacitor and Inductor may be passed; another kind would index outside the table.
bool runEditor(ItemKind kind, QWidget& parent, PartItem& part, bool isNew, const std::set<QString>& labels)
{
    return editors[static_cast<int>(kind) - static_cast<int>(ItemKind::Resistor)](&parent, part, isNew, labels);
}

} // namespace

// The forms are laid out by Qt layouts (their sizes follow the font; see the layout tests):
// each value field sits beside its label.
TEST(PartDialogs, FormsHaveTheirNamesTextsAndLayout)
{
    const struct {
        ItemKind kind;
        const char* form;
        const char* title;
        const char* valueLabel;
    } cases[] = {
        {ItemKind::Resistor, "DlgEditRes", "Edit Resistor", "Resistance [ohm]:"},
        {ItemKind::Capacitor, "DlgEditCap", "Edit Capacitor", "Capacitance [uF]:"},
        {ItemKind::Inductor, "DlgEditInd", "Edit Inductor", "Inductance [mH]:"},
    };
    // Sitting beside means that the field starts to the right of the label's edge and that both
    // have their middle at the same height. No pixel sizes are fixed, as these change with the
    // font.
    const auto besideItsLabel = [](QLineEdit* field, QLabel* label) {
        EXPECT_GT(field->x(), label->geometry().right()) << label->text().toStdString();
        EXPECT_EQ(field->geometry().center().y(), label->geometry().center().y()) << label->text().toStdString();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        QWidget parent;
        PartDialog dialog(c.kind, &parent);
        EXPECT_EQ(dialog.objectName(), c.form);
        EXPECT_EQ(dialog.windowTitle(), c.title);
        ASSERT_NE(dialog.layout(), nullptr);
        // The dialog is not shown here, so the layout has to be told to place its widgets before
        // their geometry can be compared.
        dialog.layout()->activate();
        EXPECT_EQ(dialog.findChild<QLabel*>("label_3")->text(), "Label:");
        EXPECT_EQ(dialog.findChild<QLabel*>("label")->text(), c.valueLabel);
        besideItsLabel(edit(&dialog, "name"), dialog.findChild<QLabel*>("label_3"));
        besideItsLabel(edit(&dialog, "value"), dialog.findChild<QLabel*>("label"));
        EXPECT_EQ(edit(&dialog, "name")->maxLength(), 10);
        // Tab order: name, value, (value_2,) the buttons.
        QWidget* w = nextTabStop(edit(&dialog, "name"));
        EXPECT_EQ(w, edit(&dialog, "value"));
        if (c.kind == ItemKind::Inductor) {
            w = nextTabStop(w);
            EXPECT_EQ(w, edit(&dialog, "value_2"));
        }
        // Any button of the box will do, since their order depends on the platform's style.
        EXPECT_TRUE(dialog.findChild<QDialogButtonBox*>("buttonBox")->isAncestorOf(nextTabStop(w)));
    }
    QWidget parent;
    // Only the inductor has a second value, so its label and field are checked outside the loop.
    PartDialog inductor(ItemKind::Inductor, &parent);
    inductor.layout()->activate();
    EXPECT_EQ(inductor.findChild<QLabel*>("label_2")->text(), "DC resistance [ohm]:");
    besideItsLabel(edit(&inductor, "value_2"), inductor.findChild<QLabel*>("label_2"));
}

TEST(PartDialogs, NewModeProposesALabelAndFocusesTheEmptyValue)
{
    // Fixes how numbers are read, so that "4.7" does not depend on the locale of the machine.
    const LocaleScope c(QLocale::c());
    const struct {
        ItemKind kind;
        const char* label;
        const char* valueText;
    } cases[] = {{ItemKind::Capacitor, "C2", "4.7uF"}, {ItemKind::Inductor, "L1", "4.7mH/0ohm"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        QWidget parent;
        PartItem part(k.kind);
        // Set up before the editor is called, which returns only after this answer has closed the
        // dialog.
        ModalAnswer answer([](QWidget* w) {
            EXPECT_TRUE(edit(w, "value")->text().isEmpty());
            EXPECT_EQ(w->focusWidget(), edit(w, "value")); // the focus once the window is active
            // An empty value is refused without a reason to show; the DC resistance starts at 0.
            EXPECT_FALSE(okButton(w)->isEnabled());
            EXPECT_TRUE(problem(w).isEmpty());
            // The capacitor's dialog has no such field, and the lookup then gives null.
            if (QLineEdit* dcr = edit(w, "value_2")) {
                EXPECT_EQ(dcr->text(), "0");
            }
            QTest::keyClicks(edit(w, "value"), "4.7");
            okButton(w)->click();
        });
        // With C1 and R2 taken, the capacitor is offered C2, while the inductor, with no L label
        // in use, gets L1.
        ASSERT_TRUE(runEditor(k.kind, parent, part, true, {"C1", "R2"}));
        EXPECT_EQ(part.label, k.label);
        EXPECT_EQ(part.valueText, k.valueText);
    }
}

// A value the dialog refuses says why and what it would take: the unit is the field's, the
// range that of its quantity (0 always being exact).
TEST(PartDialogs, ValuesMustBeNumbersAtOrAbove0)
{
    const LocaleScope c(QLocale::c());
    // The limits are those of the quantity and not of the part: the inductor's DC resistance has
    // the same range as a resistor.
    const struct {
        ItemKind kind;
        const char* field;
        const char* other; // the dialog's other value field, if any
        const char* unit;
        const char* tooSmall; // the reason for 1e-9
        const char* tooLarge; // the reason for 1e12
    } fields[] = {
        {ItemKind::Resistor, "value", nullptr, "ohm", "Below 1e-06 ohm (0 is a short)", "Above 1e+09 ohm"},
        {ItemKind::Capacitor, "value", nullptr, "uF", "Below 1e-06 uF (0 is no capacitor)", "Above 1e+06 uF"},
        {ItemKind::Inductor, "value", "value_2", "mH", "Below 1e-06 mH (0 is a short)", "Above 1e+06 mH"},
        {ItemKind::Inductor, "value_2", "value", "ohm", "Below 1e-06 ohm (0 is a short)", "Above 1e+09 ohm"},
    };
    // The same texts go through each field. A minus sign is refused even before a zero, and a text
    // with a comma is told apart by its form: "4,7" reads as a decimal, "1,000" as a thousands
    // group.
    const struct {
        const char* text;
        const char* problem; // null: accepted; empty: refused, plainly enough without a reason; %1 the unit
    } cases[] = {
        {"4.7", nullptr},
        {"0", nullptr},
        {"1e3", nullptr},
        {".5", nullptr},
        {"", ""},
        {"-3", "Below 0"},
        {"-0", "Below 0"},
        {"2.2u", "Not a number: the value alone, in %1"},
        {"18u", "Not a number: the value alone, in %1"},
        {"4,7", "Not a number: write 4.7 with a point"},
        {"18,5", "Not a number: write 18.5 with a point"},
        {"1,000", "Not a number: no thousands separators"},
        {"4 7", "Not a number: type e.g. 4.7 or 1e-3, in %1"},
        {"inf", "Not a number: type e.g. 4.7 or 1e-3, in %1"},
        {"1e999", "Not a number: type e.g. 4.7 or 1e-3, in %1"},
        {"abc", "Not a number: type e.g. 4.7 or 1e-3, in %1"},
        {"1e-9", "small"},
        {"1e12", "large"},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(std::string(f.field) + " of kind " + std::to_string(static_cast<int>(f.kind)));
        QWidget parent;
        PartItem part(f.kind);
        // The part is edited, not new, so it needs a label of its own; an empty one would disable
        // OK whatever the value.
        part.label = "X1";
        ModalAnswer answer([&](QWidget* w) {
            QLineEdit* field = edit(w, f.field);
            // All texts are typed into one open dialog, so each verdict must also replace the one
            // left by the text before it.
            for (const auto& k : cases) {
                retype(field, k.text);
                EXPECT_EQ(okButton(w)->isEnabled(), k.problem == nullptr) << k.text;
                // The words "small" and "large" stand for the field's own reasons, and %1 becomes
                // its unit: "2.2u" in the capacitor's field must give "Not a number: the value
                // alone, in uF".
                const QString expected = !k.problem                      ? QString()
                    : QLatin1String(k.problem) == QLatin1String("small") ? QString::fromLatin1(f.tooSmall)
                    : QLatin1String(k.problem) == QLatin1String("large") ? QString::fromLatin1(f.tooLarge)
                    : QString::fromLatin1(k.problem).contains(QLatin1String("%1"))
                    ? QString::fromLatin1(k.problem).arg(QLatin1String(f.unit))
                    : QString::fromLatin1(k.problem);
                EXPECT_EQ(problem(w), expected) << k.text;
                // The refused field is marked, the other one not.
                EXPECT_EQ(isMarked(field), k.problem && *k.problem) << k.text;
                if (f.other) {
                    EXPECT_FALSE(isMarked(edit(w, f.other))) << k.text;
                }
                if (k.problem) { // Enter does not accept a refused value either
                    QTest::keyClick(field, Qt::Key_Return);
                    ASSERT_TRUE(w->isVisible()) << k.text;
                }
            }
            // Ends with an accepted value, and Enter must now close the dialog just as OK does.
            retype(field, ".5");
            QTest::keyClick(field, Qt::Key_Return);
        });
        ASSERT_TRUE(runEditor(f.kind, parent, part, false, {}));
        // "value_2" is kept in the part's resistance and the other fields in its main quantity.
        // The text is stored as typed, ".5" and not "0.5". The name is compared as a std::string,
        // as two plain pointers would compare addresses.
        EXPECT_EQ(f.field == std::string("value_2") ? part.resistance : primaryValue(part), ".5");
    }
}

TEST(PartDialogs, TheLocaleDecimalCommaIsStoredAsAPoint)
{
    // In this locale the comma is the decimal sign and the point separates groups, the reverse of
    // the C locale.
    const LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    QWidget parent;
    PartItem part(ItemKind::Inductor);
    part.label = "L1";
    ModalAnswer answer([](QWidget* w) {
        retype(edit(w, "value"), "1.000,5"); // group separators are refused
        EXPECT_FALSE(okButton(w)->isEnabled());
        EXPECT_EQ(problem(w), "Not a number: no thousands separators");
        retype(edit(w, "value"), "-0,5");
        EXPECT_EQ(problem(w), "Below 0");
        retype(edit(w, "value"), "4,7");
        retype(edit(w, "value_2"), "0.3"); // the point is read in every locale
        EXPECT_TRUE(problem(w).isEmpty());
        okButton(w)->click();
    });
    ASSERT_TRUE(editInductor(&parent, part, false, {}));
    EXPECT_EQ(part.inductance, "4.7");
    EXPECT_EQ(part.resistance, "0.3");
    EXPECT_EQ(part.valueText, "4.7mH/0.3ohm");
    Element e;
    // The stored text must be readable without the locale: 4.7 mH becomes 4.7e-3 H, and the DC
    // resistance stays in ohm.
    ASSERT_TRUE(describeElement(part, e));
    EXPECT_DOUBLE_EQ(e.L, 4.7e-3);
    EXPECT_DOUBLE_EQ(e.R, 0.3);
}

TEST(PartDialogs, EditModeShowsAndWritesBothInductorValues)
{
    QWidget parent;
    PartItem part(ItemKind::Inductor);
    part.label = "L4";
    part.inductance = "0.56";
    part.resistance = "0.3";
    ModalAnswer answer([](QWidget* w) {
        EXPECT_EQ(edit(w, "name")->text(), "L4");
        EXPECT_EQ(edit(w, "value")->text(), "0.56");
        // The present value comes selected, so that typing replaces it.
        EXPECT_EQ(edit(w, "value")->selectedText(), "0.56");
        EXPECT_EQ(edit(w, "value_2")->text(), "0.3");
        edit(w, "value")->setText("0.68");
        okButton(w)->click();
    });
    // The set holds the part's own label, as it would in a schematic. When editing, that must not
    // count as taken.
    ASSERT_TRUE(editInductor(&parent, part, false, {"L4"}));
    EXPECT_EQ(part.inductance, "0.68");
    EXPECT_EQ(part.resistance, "0.3");
    EXPECT_EQ(part.valueText, "0.68mH/0.3ohm");
}

TEST(PartDialogs, CancelLeavesThePartAsItWas)
{
    for (ItemKind kind : {ItemKind::Resistor, ItemKind::Capacitor, ItemKind::Inductor}) {
        QWidget parent;
        PartItem part(kind);
        part.label = "X1";
        ModalAnswer answer([](QWidget* w) {
            // Both fields are changed first, so a dialog that wrote to the part while typing would
            // be caught.
            edit(w, "name")->setText("Y1");
            edit(w, "value")->setText("99");
            w->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
        });
        EXPECT_FALSE(runEditor(kind, parent, part, false, {}));
        EXPECT_EQ(part.label, "X1");
        // All three quantities are checked for each kind; "0" is what a new part starts with.
        EXPECT_EQ(part.resistance, "0");
        EXPECT_EQ(part.capacitance, "0");
        EXPECT_EQ(part.inductance, "0");
    }
}

TEST(PartDialogs, TextsThatAProjectFileCannotHoldAreRefusedWhereTyped)
{
    QWidget parent;
    PartItem part(ItemKind::Resistor);
    ModalAnswer answer([](QWidget* w) {
        QLineEdit* name = edit(w, "name");
        QLineEdit* value = edit(w, "value");
        // The typed text has 40 characters, "1." and 38 zeros, and the field must stop taking them
        // at MaxItemText.
        QTest::keyClicks(value, "1." + QString(38, '0'));
        EXPECT_EQ(value->text().size(), MaxItemText);
        name->clear();
        EXPECT_FALSE(okButton(w)->isEnabled()); // a label must not be empty
        // The blank is dropped, which leaves 13 characters, and the field keeps the first ten.
        QTest::keyClicks(name, "Rx 12345678901");
        EXPECT_EQ(name->text(), "Rx12345678"); // no blanks, at most 10 characters
        EXPECT_TRUE(okButton(w)->isEnabled());
        okButton(w)->click();
    });
    ASSERT_TRUE(editResistor(&parent, part, true, {}));
    EXPECT_EQ(part.label, "Rx12345678");
    // Ties the field's limits to the rule for texts of items: what could be typed must also pass
    // that check.
    EXPECT_TRUE(isValidItemText(part.resistance));
}

TEST(DriverNamePrompt, ProposesAsksAgainWithTheReasonOrIsCancelled)
{
    QWidget parent;
    // One answer for each prompt expected, used in order: a name with a blank, a name already
    // taken, and a good one.
    ModalAnswer answers({
        [](QWidget* w) {
            auto* d = qobject_cast<QInputDialog*>(w);
            ASSERT_TRUE(d);
            EXPECT_EQ(d->windowTitle(), "New Driver");
            EXPECT_EQ(d->labelText(), "Driver name:");
            // D1 is in the set of taken names, so the proposal moves on to D2.
            EXPECT_EQ(d->textValue(), "D2");
            d->setTextValue("My Woofer");
            d->accept();
        },
        [](QWidget* w) {
            auto* d = qobject_cast<QInputDialog*>(w);
            ASSERT_TRUE(d);
            EXPECT_TRUE(d->labelText().contains("at most 31 characters, without blanks"));
            EXPECT_TRUE(d->labelText().endsWith("Driver name:"));
            // The refused name is offered again, so that it can be corrected instead of typed
            // anew.
            EXPECT_EQ(d->textValue(), "My Woofer");
            d->setTextValue("D1");
            d->accept();
        },
        [](QWidget* w) {
            // A name is the key of the driver's data: one taken is refused.
            auto* d = qobject_cast<QInputDialog*>(w);
            ASSERT_TRUE(d);
            EXPECT_TRUE(d->labelText().startsWith("D1 is taken")) << d->labelText().toStdString();
            d->setTextValue("Woofer");
            d->accept();
        },
    });
    EXPECT_EQ(askDriverName(&parent, {"D1"}), "Woofer");
    // Exactly three prompts: both refusals asked again, and the good name ended the series.
    EXPECT_EQ(answers.count(), 3u);

    // The first set of answers still exists here, but its timer stopped with the third answer, so
    // it does not interfere with this one.
    ModalAnswer cancel([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    // An empty name is how the caller learns that the prompt was cancelled.
    EXPECT_TRUE(askDriverName(&parent, {}).isEmpty());
}
