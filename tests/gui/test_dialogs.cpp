#include "Document.h"
#include "Netlist.h"
#include "SchematicItems.h"
#include "StockDialogs.h"
#include "TweakDialog.h"
#include "dialog_helpers.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace qb;
using qbtest::child;
using qbtest::whenShown;

namespace {

// Gives null when the dialog has no button box or the box lacks that button.
QPushButton* button(QDialog& dlg, QDialogButtonBox::StandardButton which)
{
    auto* box = dlg.findChild<QDialogButtonBox*>();
    return box ? box->button(which) : nullptr;
}

// Key clicks insert into the existing text, so the field is emptied first. The new text arrives as
// key events, as if a user typed it.
void retype(QLineEdit* edit, const char* text)
{
    edit->clear();
    QTest::keyClicks(edit, QString::fromLatin1(text));
}

} // namespace

TEST(StockDialogs, FilterOkOnlyForPositiveNumbers)
{
    whenShown([](QDialog& dlg) {
        EXPECT_EQ(dlg.windowTitle().toStdString(), "Stock Low-Pass Filter");
        // Laid out: at least as large as the form was drawn, larger when the font asks for it.
        EXPECT_GE(dlg.width(), 431);
        EXPECT_GE(dlg.height(), 124);
        QLineEdit* f0 = child<QLineEdit>(dlg, "f0");
        QLineEdit* rnom = child<QLineEdit>(dlg, "Rnom");
        QPushButton* ok = button(dlg, QDialogButtonBox::Ok);
        ASSERT_TRUE(f0 && rnom && ok);
        EXPECT_FALSE(ok->isEnabled()) << "empty fields";
        struct Case {
            const char* f0;
            const char* rnom;
            bool enabled;
        } cases[] = {
            {"3000", "", false},
            {"", "8", false},
            {"0", "8", false},
            {"3000", "0", false},
            {"-3000", "8", false},
            {"3000", "-8", false},
            {"abc", "8", false},
            {"3000", "8ohm", false},
            {"3000", "1e999", false},
            {"3000", "8", true},
            {"3e3", "8.0", true},
            {"3000", "4.7", true},
            // Positive, but the inductance R / f would be infinite.
            {"1e-300", "1e300", false},
        };
        for (const Case& k : cases) {
            retype(f0, k.f0);
            retype(rnom, k.rnom);
            EXPECT_EQ(ok->isEnabled(), k.enabled) << "f0 '" << k.f0 << "', Rnom '" << k.rnom << "'";
        }
        // Enter while OK is disabled does not accept.
        retype(rnom, "0");
        QTest::keyClick(rnom, Qt::Key_Return);
        EXPECT_TRUE(dlg.isVisible());
    });
    EXPECT_TRUE(askFilterSection(nullptr, false).empty());
}

// Accepts the dialog in two ways: a click on OK for the low-pass, Return in a field for the
// high-pass.
TEST(StockDialogs, FilterReturnsTheChosenSection)
{
    whenShown([](QDialog& dlg) {
        auto* filter = child<QComboBox>(dlg, "filter");
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(filter->count(), 6);
        EXPECT_EQ(filter->currentIndex(), 0);
        // One step down from entry 0 selects entry 1, whose name is checked before the numbers are
        // typed.
        QTest::keyClick(filter, Qt::Key_Down);
        EXPECT_EQ(filter->currentText().toStdString(), "2nd order Butterworth");
        QTest::keyClicks(child<QLineEdit>(dlg, "f0"), "3000");
        QTest::keyClicks(child<QLineEdit>(dlg, "Rnom"), "8");
        QTest::mouseClick(button(dlg, QDialogButtonBox::Ok), Qt::LeftButton);
    });
    const SectionTemplate lp = askFilterSection(nullptr, false);
    // The size is asserted first because the lines below index into the result.
    ASSERT_EQ(lp.size(), 5u);
    // With 8 and 3000 this is 225.1 * 8 / 3000, about 0.600; the capacitance below is 112500 /
    // 24000 = 4.6875.
    EXPECT_DOUBLE_EQ(lp[0].l, 225.1 * 8 / 3000);
    EXPECT_DOUBLE_EQ(lp[1].c, 112500 / (8.0 * 3000));

    whenShown([](QDialog& dlg) {
        EXPECT_EQ(dlg.windowTitle().toStdString(), "Stock High-Pass Filter");
        QTest::keyClicks(child<QLineEdit>(dlg, "f0"), "3000");
        QTest::keyClicks(child<QLineEdit>(dlg, "Rnom"), "8");
        QTest::keyClick(child<QLineEdit>(dlg, "Rnom"), Qt::Key_Return);
    });
    // The filter choice was left at its first entry, which yields a single capacitor of 159000 /
    // 24000 = 6.625.
    const SectionTemplate hp = askFilterSection(nullptr, true);
    ASSERT_EQ(hp.size(), 1u);
    EXPECT_EQ(hp[0].kind, ItemKind::Capacitor);
    EXPECT_DOUBLE_EQ(hp[0].c, 159000 / (8.0 * 3000));
}

// The fields hold valid numbers when Cancel is clicked, so the empty result comes from cancelling
// and not from bad input.
TEST(StockDialogs, CancelReturnsNothing)
{
    whenShown([](QDialog& dlg) {
        QTest::keyClicks(child<QLineEdit>(dlg, "f0"), "1000");
        QTest::keyClicks(child<QLineEdit>(dlg, "Q"), "1");
        QTest::keyClicks(child<QLineEdit>(dlg, "Rmin"), "8");
        QTest::mouseClick(button(dlg, QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    EXPECT_TRUE(askSeriesRlc(nullptr).empty());
}

TEST(StockDialogs, RlcOkOnlyForPositiveNumbers)
{
    struct Dialog {
        std::function<SectionTemplate()> ask;
        const char* title;
        const char* resistance;
        SectionTemplate expected;
    } dialogs[] = {
        {[] { return askSeriesRlc(nullptr); }, "Series RLC", "Rmin", seriesRlcTemplate(1000, 1, 8)},
        {[] { return askParallelRlc(nullptr); }, "Paralel RLC", "Rmax", parallelRlcTemplate(1000, 1, 8)},
    };
    for (const Dialog& d : dialogs) {
        whenShown([&d](QDialog& dlg) {
            EXPECT_EQ(dlg.windowTitle().toStdString(), d.title);
            EXPECT_GE(dlg.width(), 298);
            EXPECT_GE(dlg.height(), 100);
            QLineEdit* f0 = child<QLineEdit>(dlg, "f0");
            QLineEdit* q = child<QLineEdit>(dlg, "Q");
            QLineEdit* r = child<QLineEdit>(dlg, d.resistance);
            QPushButton* ok = button(dlg, QDialogButtonBox::Ok);
            ASSERT_TRUE(f0 && q && r && ok);
            EXPECT_FALSE(ok->isEnabled());
            struct Case {
                const char* f0;
                const char* q;
                const char* r;
                bool enabled;
            } cases[] = {
                {"1000", "0", "8", false}, {"1000", "1", "", false},   {"0", "1", "8", false},
                {"1000", "x", "8", false}, {"1000", "-1", "8", false}, {"1e3", "1", "8", true},
            };
            for (const Case& k : cases) {
                retype(f0, k.f0);
                retype(q, k.q);
                retype(r, k.r);
                EXPECT_EQ(ok->isEnabled(), k.enabled) << d.title << ": " << k.f0 << " " << k.q << " " << k.r;
            }
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        const SectionTemplate t = d.ask();
        ASSERT_EQ(t.size(), d.expected.size()) << d.title;
        for (std::size_t i = 0; i < t.size(); ++i) {
            EXPECT_EQ(t[i].kind, d.expected[i].kind);
            EXPECT_EQ(t[i].r, d.expected[i].r);
            EXPECT_EQ(t[i].l, d.expected[i].l);
            EXPECT_EQ(t[i].c, d.expected[i].c);
        }
    }
}

TEST(StockDialogs, AcceptsTheLocaleDecimalComma)
{
    // Set before the dialog is made, so that its parsing sees the German locale. The test types
    // one number with a comma and one with a point, and both must be understood.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    whenShown([](QDialog& dlg) {
        QTest::keyClicks(child<QLineEdit>(dlg, "f0"), "1000");
        QTest::keyClicks(child<QLineEdit>(dlg, "Q"), "0,5");
        QTest::keyClicks(child<QLineEdit>(dlg, "Rmax"), "8.2");
        QTest::mouseClick(button(dlg, QDialogButtonBox::Ok), Qt::LeftButton);
    });
    const SectionTemplate t = askParallelRlc(nullptr);
    // Put back before the first ASSERT, which could leave the test and hand the German locale to
    // the tests that follow.
    QLocale::setDefault(QLocale::c());
    ASSERT_EQ(t.size(), 11u);
    EXPECT_DOUBLE_EQ(t[0].r, 8.2);
    // The comma was read as 0.5: 8200 / (0.5 * 6.2832 * 1000) is about 2.61. Read as 5 it would be
    // a tenth of that.
    EXPECT_DOUBLE_EQ(t[1].l, 1000 * 8.2 / (0.5 * 6.283185307179586 * 1000));
}

namespace {

// A resistor, capacitor and inductor (and a driver that is passed over) in a document, linked
// to the elements its netlist made of them. Every recalculation the document runs is counted,
// with whether it was a drag's step.
struct Parts {
    Document doc;
    PartItem* resistor = addPart(ItemKind::Resistor, "R1");
    PartItem* capacitor = addPart(ItemKind::Capacitor, "C1");
    PartItem* inductor = addPart(ItemKind::Inductor, "L1");
    PartItem* driver = addPart(ItemKind::Driver, "Woofer");
    bool built = build();
    const Element& resistorElement = *doc.simulation().netlist.elementOf(*resistor);
    const Element& capacitorElement = *doc.simulation().netlist.elementOf(*capacitor);
    const Element& inductorElement = *doc.simulation().netlist.elementOf(*inductor);
    int recalcs = 0;
    std::vector<bool> live; // of every recalculation

    Parts()
    {
        QObject::connect(&doc, &Document::recalculated, [this] {
            ++recalcs;
            live.push_back(doc.lastRequest().live);
        });
    }

    PartItem* addPart(ItemKind kind, const char* label)
    {
        std::unique_ptr<PartItem> p =
            kind == ItemKind::Driver ? std::make_unique<DriverItem>() : std::make_unique<PartItem>(kind);
        p->label = QString::fromLatin1(label);
        p->row = 20;
        p->col = 4 + 5 * int(doc.model().parts.size());
        return doc.itemsInHand().addPart(std::move(p));
    }
    // The values, then the netlist made of them.
    bool build()
    {
        resistor->resistance = "10";
        capacitor->capacitance = "4.7";
        inductor->inductance = "0.56";
        inductor->resistance = "0.3";
        for (PartItem* p : {resistor, capacitor, inductor})
            p->updateValueText();
        SchematicEdit edit;
        edit.modified = false;
        doc.applyEdit(edit);
        return true;
    }

    std::vector<PartItem*> all() const { return {driver, resistor, capacitor, inductor}; }
};

// Finds the row by the order of the sliders among the dialog's children, so it relies on rows
// being created from top to bottom. A row that does not exist records a failure and gives null.
QSlider* sliderOfRow(QDialog& dlg, int row)
{
    const auto sliders = dlg.findChildren<QSlider*>(QStringLiteral("slider"));
    EXPECT_GT(sliders.size(), row);
    return sliders.value(row);
}

QLineEdit* valueField(QDialog& dlg, int row)
{
    const auto values = dlg.findChildren<QLineEdit*>(QStringLiteral("value"));
    EXPECT_GT(values.size(), row);
    return values.value(row);
}

// Types text into a row's value field and takes it with Return.
void typeValue(QDialog& dlg, int row, const QString& text)
{
    QLineEdit* field = valueField(dlg, row);
    field->setFocus();
    // Selecting and deleting by key makes the change a user edit, which setting the text from code
    // would not be. With an empty text the field simply stays empty before Return.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// Unlike valueField it records no failure for a missing row; the empty string shows up in the
// caller's comparison.
QString valueOfRow(QDialog& dlg, int row)
{
    const auto values = dlg.findChildren<QLineEdit*>(QStringLiteral("value"));
    return row < values.size() ? values[row]->text() : QString();
}

} // namespace

TEST(TweakDialog, RowsForResistorsCapacitorsAndInductors)
{
    Parts parts;
    QWidget window;
    window.show();
    whenShown([&](QDialog& dlg) {
        EXPECT_EQ(dlg.windowTitle().toStdString(), "Tweak");
        EXPECT_EQ(dlg.windowModality(), Qt::WindowModal);
        EXPECT_EQ(dlg.parentWidget(), &window);
        EXPECT_EQ(dlg.size(), dlg.sizeHint()) << "as large as its rows ask";
        QStringList names, values;
        for (QLineEdit* e : dlg.findChildren<QLineEdit*>(QStringLiteral("name")))
            names << e->text();
        for (int row = 0; row < 3; ++row)
            values << valueOfRow(dlg, row);
        EXPECT_EQ(names, QStringList({"R1", "C1", "L1"}));
        EXPECT_EQ(values, QStringList({"10", "4.7", "0.56"}));
    });
    runTweak(&window, parts.doc, parts.all());
    EXPECT_EQ(parts.recalcs, 1) << "Cancel recalculates once";
}

TEST(TweakDialog, SliderMovesWriteRoundedValues)
{
    Parts parts;
    whenShown([&](QDialog& dlg) {
        QSlider* slider = sliderOfRow(dlg, 0);
        ASSERT_NE(slider, nullptr);
        // 25 steps: two page steps and five single steps, one recalculation each.
        QTest::keyClick(slider, Qt::Key_PageUp);
        QTest::keyClick(slider, Qt::Key_PageUp);
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(slider, Qt::Key_Right);
        EXPECT_EQ(slider->value(), 25);
        EXPECT_EQ(parts.recalcs, 7);
        EXPECT_EQ(valueOfRow(dlg, 0).toStdString(), "12");
        EXPECT_EQ(parts.resistor->resistance.toStdString(), "12");
        EXPECT_EQ(parts.resistor->valueText.toStdString(), "12ohm");
        EXPECT_EQ(parts.resistorElement.R, 12.0);

        QTest::keyClick(slider, Qt::Key_Home);
        EXPECT_EQ(parts.resistor->resistance.toStdString(), "2");
        QTest::keyClick(slider, Qt::Key_End);
        EXPECT_EQ(parts.resistor->resistance.toStdString(), "18");

        QSlider* cap = sliderOfRow(dlg, 1);
        QTest::keyClick(cap, Qt::Key_Right);
        EXPECT_EQ(valueOfRow(dlg, 1).toStdString(), "4.74");
        EXPECT_EQ(parts.capacitor->valueText.toStdString(), "4.74uF");

        QSlider* coil = sliderOfRow(dlg, 2);
        QTest::keyClick(coil, Qt::Key_PageDown);
        EXPECT_EQ(parts.inductor->valueText.toStdString(), "0.515mH/0.3ohm");
        EXPECT_DOUBLE_EQ(parts.inductorElement.L, 0.515e-3);
        EXPECT_DOUBLE_EQ(parts.inductorElement.R, 0.3);

        QTest::mouseClick(button(dlg, QDialogButtonBox::Ok), Qt::LeftButton);
    });
    runTweak(nullptr, parts.doc, parts.all());
    EXPECT_EQ(parts.recalcs, 7 + 2 + 1 + 1) << "OK adds no recalculation";
    EXPECT_EQ(parts.resistor->resistance.toStdString(), "18");
    EXPECT_EQ(parts.capacitor->capacitance.toStdString(), "4.74");
    EXPECT_EQ(parts.inductor->inductance.toStdString(), "0.515");
}

namespace {

// A mouse event straight to the widget, without running the event loop.
void sendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons held)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(TweakDialog, DragStepsBeforeTheLastIsShownReplaceIt)
{
    Parts parts;
    whenShown([&](QDialog& dlg) {
        QSlider* slider = sliderOfRow(dlg, 1);
        ASSERT_NE(slider, nullptr);
        // Position 0 is the middle of the range, so the handle sits in the slider's middle.
        const QPoint handle = slider->rect().center();
        sendMouse(slider, QEvent::MouseButtonPress, handle, Qt::LeftButton);
        ASSERT_TRUE(slider->isSliderDown());
        QStringList shown;
        for (int dx : {8, 16, 24, 32}) {
            sendMouse(slider, QEvent::MouseMove, handle + QPoint(dx, 0), Qt::LeftButton);
            shown << valueOfRow(dlg, 1);
        }
        EXPECT_EQ(shown.removeDuplicates(), 0) << "every move is a new value";
        EXPECT_EQ(parts.recalcs, 0) << "nothing computed before the event loop ran";
        EXPECT_EQ(parts.capacitor->capacitance, shown.last()) << "the element holds the latest value";
        QCoreApplication::processEvents();
        EXPECT_EQ(parts.recalcs, 1) << "four steps, one recalculation";
        QCoreApplication::processEvents();
        EXPECT_EQ(parts.recalcs, 1);

        // Steps still pending when the button is released: the released value is computed at once.
        sendMouse(slider, QEvent::MouseMove, handle + QPoint(48, 0), Qt::LeftButton);
        sendMouse(slider, QEvent::MouseMove, handle + QPoint(64, 0), Qt::LeftButton);
        sendMouse(slider, QEvent::MouseButtonRelease, handle + QPoint(64, 0), Qt::NoButton);
        EXPECT_FALSE(slider->isSliderDown());
        EXPECT_EQ(parts.recalcs, 2);
        EXPECT_GT(slider->value(), 0);
        EXPECT_EQ(parts.capacitor->capacitance, valueOfRow(dlg, 1));
        QCoreApplication::processEvents();
        EXPECT_EQ(parts.recalcs, 2) << "nothing left over after the release";
        EXPECT_EQ(parts.live, std::vector<bool>({true, false})) << "the released value is no drag step";

        // Released after its last step was shown: that value is computed once more, in full.
        const QPoint at = slider->rect().center() + QPoint(64, 0);
        sendMouse(slider, QEvent::MouseButtonPress, at, Qt::LeftButton);
        EXPECT_TRUE(slider->isSliderDown());
        sendMouse(slider, QEvent::MouseMove, at + QPoint(8, 0), Qt::LeftButton);
        QCoreApplication::processEvents();
        sendMouse(slider, QEvent::MouseButtonRelease, at + QPoint(8, 0), Qt::NoButton);
        EXPECT_EQ(parts.live, std::vector<bool>({true, false, true, false}));

        // A pending step when OK is pressed is computed before the dialog closes.
        sendMouse(slider, QEvent::MouseButtonPress, at + QPoint(8, 0), Qt::LeftButton);
        EXPECT_TRUE(slider->isSliderDown());
        sendMouse(slider, QEvent::MouseMove, at - QPoint(24, 0), Qt::LeftButton);
        EXPECT_EQ(parts.recalcs, 4);
        QTest::mouseClick(button(dlg, QDialogButtonBox::Ok), Qt::LeftButton);
    });
    runTweak(nullptr, parts.doc, parts.all());
    EXPECT_EQ(parts.recalcs, 5);
    EXPECT_FALSE(parts.live.back());
    EXPECT_DOUBLE_EQ(parts.capacitorElement.C, valueNumber(parts.capacitor->capacitance) * 1e-6);
}

TEST(TweakDialog, ResetMakesTheCurrentValueTheReference)
{
    Parts parts;
    whenShown([&](QDialog& dlg) {
        QSlider* slider = sliderOfRow(dlg, 0);
        ASSERT_NE(slider, nullptr);
        slider->setValue(25);
        EXPECT_EQ(valueOfRow(dlg, 0).toStdString(), "12");
        const int before = parts.recalcs;
        auto* reset = dlg.findChildren<QToolButton*>(QStringLiteral("btn")).value(0);
        ASSERT_NE(reset, nullptr);
        QTest::mouseClick(reset, Qt::LeftButton);
        EXPECT_EQ(slider->value(), 0);
        EXPECT_EQ(valueOfRow(dlg, 0).toStdString(), "12");
        EXPECT_EQ(parts.recalcs, before + 1) << "the slider's return writes the value once more";
        slider->setValue(25);
        EXPECT_EQ(valueOfRow(dlg, 0).toStdString(), "14.4");
        // At 0 already, a reset moves nothing and recalculates nothing.
        slider->setValue(0);
        const int atZero = parts.recalcs;
        QTest::mouseClick(reset, Qt::LeftButton);
        EXPECT_EQ(parts.recalcs, atZero);
        QTest::mouseClick(button(dlg, QDialogButtonBox::Ok), Qt::LeftButton);
    });
    runTweak(nullptr, parts.doc, parts.all());
    EXPECT_EQ(parts.resistor->resistance.toStdString(), "12");
}

TEST(TweakDialog, CancelRestoresTheExactTexts)
{
    Parts parts;
    parts.resistor->resistance = "10.00";
    parts.capacitor->capacitance = "n/a";
    parts.capacitor->updateValueText();
    whenShown([&](QDialog& dlg) {
        for (int row = 0; row < 3; ++row)
            sliderOfRow(dlg, row)->setValue(40);
        EXPECT_EQ(parts.resistor->resistance.toStdString(), "13.2");
        // Not a number: counts as 0 and stays 0.
        EXPECT_EQ(parts.capacitor->capacitance.toStdString(), "0");
        EXPECT_EQ(parts.inductor->inductance.toStdString(), "0.739");
        QTest::mouseClick(button(dlg, QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    runTweak(nullptr, parts.doc, parts.all());
    EXPECT_EQ(parts.recalcs, 3 + 1);
    EXPECT_EQ(parts.resistor->resistance.toStdString(), "10.00");
    EXPECT_EQ(parts.capacitor->capacitance.toStdString(), "n/a");
    EXPECT_EQ(parts.capacitor->valueText.toStdString(), "n/auF");
    EXPECT_EQ(parts.inductor->valueText.toStdString(), "0.56mH/0.3ohm");
    EXPECT_EQ(parts.resistorElement.R, 10.0);
    EXPECT_EQ(parts.capacitorElement.C, 0.0);
    EXPECT_DOUBLE_EQ(parts.inductorElement.L, 0.56e-3);
}

TEST(TweakDialog, NoDialogWithoutTweakableParts)
{
    Parts parts;
    bool opened = false;
    QTimer::singleShot(0, [&] {
        if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = true;
            dlg->reject();
        }
    });
    runTweak(nullptr, parts.doc, {parts.driver});
    runTweak(nullptr, parts.doc, {});
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened);
    EXPECT_EQ(parts.recalcs, 0);
}

// A typed value is taken exactly; the slider moves to the nearest position, or, beyond its span,
// the value becomes its middle. Return takes the value and leaves the dialog open.
TEST(TweakDialog, TypedValuesMoveTheSlider)
{
    Parts parts;
    whenShown([&](QDialog& dlg) {
        QSlider* slider = sliderOfRow(dlg, 0);
        ASSERT_NE(slider, nullptr);
        const struct {
            const char* typed;
            int position;
            double resistance;
        } cases[] = {
            {"12", 25, 12.0},   {"12.345", 29, 12.345}, // nearest position; the value stays as typed
            {"2", -100, 2.0},   {"100", 0, 100.0}, // beyond 2 ... 18: the new middle
            {"140", 50, 140.0}, {"0", 0, 0.0}, // beyond as well; 0 is the middle of every span around 0
        };
        int recalcs = parts.recalcs;
        for (const auto& k : cases) {
            typeValue(dlg, 0, QString::fromLatin1(k.typed));
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_EQ(slider->value(), k.position) << k.typed;
            EXPECT_EQ(parts.resistor->resistance.toStdString(), k.typed);
            EXPECT_EQ(parts.resistorElement.R, k.resistance) << k.typed;
            EXPECT_EQ(parts.recalcs, ++recalcs) << "one recalculation per typed value, " << k.typed;
        }
        // Leaving the field without an edit takes nothing again.
        valueField(dlg, 0)->setFocus();
        sliderOfRow(dlg, 1)->setFocus();
        EXPECT_EQ(parts.recalcs, recalcs);
        // The slider goes on around the typed value.
        typeValue(dlg, 0, QStringLiteral("12"));
        EXPECT_EQ(slider->value(), 0);
        QTest::keyClick(slider, Qt::Key_End);
        EXPECT_EQ(valueOfRow(dlg, 0).toStdString(), "21.6");
        QTest::mouseClick(button(dlg, QDialogButtonBox::Ok), Qt::LeftButton);
    });
    runTweak(nullptr, parts.doc, parts.all());
    EXPECT_EQ(parts.resistor->resistance.toStdString(), "21.6");
}

// Refused as in the part dialogs: marked, with the reason under the rows, OK disabled, the part
// and the slider untouched; a valid value ends it.
TEST(TweakDialog, InvalidTypedValuesAreRefused)
{
    Parts parts;
    whenShown([&](QDialog& dlg) {
        auto* problem = child<QLabel>(dlg, "lblProblem");
        QPushButton* ok = button(dlg, QDialogButtonBox::Ok);
        QSlider* slider = sliderOfRow(dlg, 1);
        ASSERT_TRUE(problem && ok && slider);
        const QColor normal = valueField(dlg, 1)->palette().color(QPalette::Text);
        const struct {
            const char* typed;
            const char* reason;
        } cases[] = {{"abc", "Not a number: type e.g. 4.7 or 1e-3, in uF"},
                     {"-1", "Below 0"},
                     {"", ""},
                     {"1e999", "Not a number: type e.g. 4.7 or 1e-3, in uF"},
                     {"2e6", "Above 1e+06 uF"},
                     {"18u", "Not a number: the value alone, in uF"}};
        const int recalcs = parts.recalcs;
        for (const auto& k : cases) {
            typeValue(dlg, 1, QString::fromLatin1(k.typed));
            EXPECT_EQ(problem->text().toStdString(), k.reason) << k.typed;
            EXPECT_FALSE(ok->isEnabled()) << k.typed;
            EXPECT_EQ(valueField(dlg, 1)->palette().color(QPalette::Text) != normal, *k.reason != 0) << k.typed;
            EXPECT_EQ(parts.capacitor->capacitance.toStdString(), "4.7");
            EXPECT_EQ(slider->value(), 0);
            EXPECT_TRUE(dlg.isVisible()) << "Return with a refused value closes nothing";
        }
        EXPECT_EQ(parts.recalcs, recalcs);
        typeValue(dlg, 1, QStringLiteral("5.6"));
        EXPECT_TRUE(problem->text().isEmpty());
        EXPECT_TRUE(ok->isEnabled());
        EXPECT_EQ(valueField(dlg, 1)->palette().color(QPalette::Text), normal);
        EXPECT_EQ(parts.capacitor->capacitance.toStdString(), "5.6");
        // A slider move replaces a refused text, which ends the refusal too.
        typeValue(dlg, 1, QStringLiteral("x"));
        EXPECT_FALSE(ok->isEnabled());
        QTest::keyClick(slider, Qt::Key_Right);
        EXPECT_TRUE(ok->isEnabled());
        EXPECT_TRUE(problem->text().isEmpty());
    });
    runTweak(nullptr, parts.doc, parts.all());
    EXPECT_EQ(parts.capacitor->capacitance.toStdString(), "4.7") << "cancelled";
}

// Another span keeps the value, which becomes the slider's middle; the slider then reaches the
// new span's ends.
TEST(TweakDialog, ChangingTheRangeKeepsTheValue)
{
    Parts parts;
    whenShown([&](QDialog& dlg) {
        QSlider* slider = sliderOfRow(dlg, 0);
        auto* range = dlg.findChildren<QComboBox*>(QStringLiteral("range")).value(0);
        ASSERT_TRUE(slider && range);
        EXPECT_EQ(range->currentText(), QString::fromUtf8("\u00d70.2 \u2026 \u00d71.8"));
        slider->setValue(25); // 12
        const struct {
            int range;
            const char* low;
            const char* high;
        } cases[] = {{4, "1.2", "120"}, {3, "6", "24"}, {0, "10.8", "13.2"}, {1, "6", "18"}, {2, "2.4", "21.6"}};
        for (const auto& k : cases) {
            const int recalcs = parts.recalcs;
            range->setFocus();
            while (range->currentIndex() != k.range)
                QTest::keyClick(range, range->currentIndex() < k.range ? Qt::Key_Down : Qt::Key_Up);
            EXPECT_EQ(slider->value(), 0) << range->currentText().toStdString();
            EXPECT_EQ(valueOfRow(dlg, 0).toStdString(), "12");
            EXPECT_EQ(parts.resistor->resistance.toStdString(), "12");
            QTest::keyClick(slider, Qt::Key_Home);
            EXPECT_EQ(valueOfRow(dlg, 0).toStdString(), k.low) << range->currentText().toStdString();
            QTest::keyClick(slider, Qt::Key_End);
            EXPECT_EQ(valueOfRow(dlg, 0).toStdString(), k.high) << range->currentText().toStdString();
            typeValue(dlg, 0, QStringLiteral("12"));
            EXPECT_GT(parts.recalcs, recalcs);
        }
        QTest::mouseClick(button(dlg, QDialogButtonBox::Ok), Qt::LeftButton);
    });
    runTweak(nullptr, parts.doc, parts.all());
    EXPECT_EQ(parts.resistor->resistance.toStdString(), "12");
}
