// Every form is laid out by Qt layouts: at a large font no text is cut off, and enlarging a
// dialog gives the room to what can use it.

#include "AxisDialog.h"
#include "DriverDialog.h"
#include "FormatDialog.h"
#include "ImportDialog.h"
#include "OptimiseDialog.h"
#include "IrImportParams.h"
#include "Document.h"
#include "PartDialog.h"
#include "PlotState.h"
#include "PolarMap.h"
#include "ResponseOptionsDialog.h"
#include "SchematicItems.h"
#include "SchematicModel.h"
#include "Simulation.h"
#include "StockDialogs.h"
#include "TweakDialog.h"
#include "dialog_helpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace qb;
using qbtest::child;
using qbtest::whenShown;

namespace {

// The application font at the given point size while in scope (0: the default font).
class FontScope {
public:
    explicit FontScope(int pointSize)
        : m_saved(QApplication::font())
    {
        if (pointSize <= 0)
            return;
        QFont f = m_saved;
        f.setPointSize(pointSize);
        QApplication::setFont(f);
    }
    ~FontScope() { QApplication::setFont(m_saved); }

private:
    QFont m_saved;
};

// Keeps a picture of the form, for looking at what is drawn.
void saveScreenshot(QWidget& w, const QString& name)
{
    // Saving an image does not create directories, so the path is made first.
    QDir().mkpath(QStringLiteral(QB_SCREENSHOTS));
    EXPECT_TRUE(w.grab().save(QDir(QStringLiteral(QB_SCREENSHOTS)).filePath(name + QStringLiteral(".png"))));
}

// Every visible label, button, check box and group box of the shown form has the room its
// text asks for.
void expectNothingClipped(QWidget& form)
{
    // Compares the needed size with the actual one. Widgets on a tab page that is not current do
    // not count as visible to the form and are skipped, which is why checkForm turns the pages.
    // EXPECT instead of ASSERT lets one run report several clipped widgets.
    const auto fits = [&](QWidget* w, QSize needed, const QString& text) {
        if (!w->isVisibleTo(&form) || text.isEmpty())
            return;
        EXPECT_LE(needed.width(), w->width()) << w->objectName().toStdString() << " \"" << text.toStdString() << '"';
        EXPECT_LE(needed.height(), w->height()) << w->objectName().toStdString() << " \"" << text.toStdString() << '"';
    };
    // A wrapping label may be narrower and taller than its preferred size, so it is held to its
    // minimum size only.
    for (QLabel* l : form.findChildren<QLabel*>())
        fits(l, l->wordWrap() ? l->minimumSizeHint() : l->sizeHint(), l->text());
    for (QAbstractButton* b : form.findChildren<QAbstractButton*>()) {
        // A tool button that shows just its icon is measured by the icon. The word passed as text
        // keeps the empty-text test from skipping it.
        auto* tool = qobject_cast<QToolButton*>(b);
        if (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull()) {
            fits(b, tool->iconSize(), QStringLiteral("icon")); // its text is not shown
        } else if (qobject_cast<QPushButton*>(b) || qobject_cast<QToolButton*>(b)) {
            // Push buttons have a style minimum beyond their text; the text itself must fit.
            const QFontMetrics fm = b->fontMetrics();
            // The text width gets 4 extra pixels and an icon adds its own width plus 4: with a 16
            // pixel icon the button must be 24 pixels wider than its text.
            const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
            fits(b, QSize(fm.horizontalAdvance(b->text()) + icon + 4, fm.height()), b->text());
        } else {
            // Check boxes and the like need room for their indicator too, which the size hint
            // includes.
            fits(b, b->sizeHint(), b->text());
        }
    }
    for (QGroupBox* g : form.findChildren<QGroupBox*>())
        fits(g, g->minimumSizeHint(), g->title());
}

const int FontSizes[] = {0, 20};

QString sizeName(int pointSize)
{
    return pointSize > 0 ? QStringLiteral("%1pt").arg(pointSize) : QStringLiteral("default");
}

// Takes a dialog that is not yet shown as well as a modal one that is already open. The trace adds
// form name and font size to each failure inside.
void checkForm(QDialog& dialog, const QString& name, int pointSize)
{
    SCOPED_TRACE((name + QStringLiteral(" at ") + sizeName(pointSize)).toStdString());
    if (!dialog.isVisible()) {
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    // Pending layout requests must be handled before sizes are read, or the old geometry would be
    // measured.
    QCoreApplication::processEvents();
    expectNothingClipped(dialog);
    saveScreenshot(dialog, name + QLatin1Char('-') + sizeName(pointSize));
    // Every page of a tabbed form.
    for (QTabWidget* tabs : dialog.findChildren<QTabWidget*>()) {
        const int shown = tabs->currentIndex();
        // Each page has to be made current and laid out before its widgets can be measured. The
        // page shown at first is put back afterwards.
        for (int i = 0; i < tabs->count(); ++i) {
            SCOPED_TRACE(tabs->tabText(i).toStdString());
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            EXPECT_TRUE(tabs->tabBar()->tabRect(i).right() < tabs->width()) << "every page's tab is shown";
            expectNothingClipped(dialog);
            saveScreenshot(dialog, name + QStringLiteral("-page%1-").arg(i) + sizeName(pointSize));
        }
        tabs->setCurrentIndex(shown);
    }
}

struct Tweaked {
    PartItem resistor{ItemKind::Resistor};
    PartItem inductor{ItemKind::Inductor};
    Document doc;
    std::vector<TweakEntry> entries;
    Tweaked()
    {
        resistor.label = "R1";
        inductor.label = "L12";
        entries = {{&resistor, "10", 10.0, 10.0}, {&inductor, "0.56", 0.56, 0.56}};
    }
};

} // namespace

// The dialogs that the program constructs directly, at the default size of a desktop font and
// at a large one.
TEST(DialogLayouts, NoTextIsClippedAtLargeFonts)
{
    using Make = std::function<std::unique_ptr<QDialog>(QWidget*)>;
    Simulation sim;
    SchematicModel model;
    Tweaked tweaked;
    const IrImportParams importParams;
    const struct {
        const char* name;
        Make make;
    } cases[] = {
        {"resistor", [](QWidget* p) { return std::make_unique<PartDialog>(ItemKind::Resistor, p); }},
        {"capacitor", [](QWidget* p) { return std::make_unique<PartDialog>(ItemKind::Capacitor, p); }},
        {"inductor", [](QWidget* p) { return std::make_unique<PartDialog>(ItemKind::Inductor, p); }},
        {"tweak", [&](QWidget* p) { return std::make_unique<TweakDialog>(p, tweaked.entries, tweaked.doc); }},
        {"driver", [&](QWidget* p) { return std::make_unique<DriverDialog>(p, sim); }},
        {"format", [](QWidget* p) { return std::make_unique<FormatDialog>(p, std::vector<FormatEntry>{}, 0); }},
        {"import", [&](QWidget* p) { return std::make_unique<ImportDialog>(p, importParams, sim); }},
        {"axis", [](QWidget* p) { return std::make_unique<AxisDialog>(p, 20.0, 20000.0, -40.0, 10.0); }},
        {"response-options",
         [](QWidget* p) { return std::make_unique<ResponseOptionsDialog>(p, FrOptions{}, MapOptions{}); }},
        {"optimise",
         [&](QWidget* p) { return std::make_unique<OptimiseDialog>(model, sim, QStringList(), nullptr, p); }},
    };
    for (int size : FontSizes) {
        const FontScope font(size);
        for (const auto& c : cases) {
            QWidget parent;
            const std::unique_ptr<QDialog> dialog = c.make(&parent);
            checkForm(*dialog, QString::fromLatin1(c.name), size);
        }
    }
}

// The stock section dialogs run modally inside their functions.
TEST(DialogLayouts, StockDialogsAtLargeFonts)
{
    using Ask = std::function<void()>;
    const struct {
        const char* name;
        Ask ask;
    } cases[] = {
        {"filter", [] { askFilterSection(nullptr, false); }},
        {"series-rlc", [] { askSeriesRlc(nullptr); }},
        {"parallel-rlc", [] { askParallelRlc(nullptr); }},
    };
    for (int size : FontSizes) {
        const FontScope font(size);
        for (const auto& c : cases) {
            const QString name = QString::fromLatin1(c.name);
            // The check has to be registered before the call below, which does not return until
            // its dialog is closed.
            whenShown([name, size](QDialog& dlg) { checkForm(dlg, name, size); });
            c.ask();
        }
    }
}

// The part dialogs look as before at an ordinary font: compact, the value field beside its label.
TEST(DialogLayouts, PartDialogsStayCompact)
{
    for (ItemKind kind : {ItemKind::Resistor, ItemKind::Capacitor, ItemKind::Inductor}) {
        QWidget parent;
        PartDialog dialog(kind, &parent);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* label = child<QLabel>(dialog, "label");
        auto* value = child<QLineEdit>(dialog, "value");
        // The limits are in pixels and hold for the default font, so no FontScope is used here.
        EXPECT_LT(dialog.width(), 320) << dialog.objectName().toStdString();
        EXPECT_LT(dialog.height(), 220) << dialog.objectName().toStdString();
        // The field starts to the right of the label's last pixel, and equal vertical centres put
        // both on one row.
        EXPECT_GT(value->x(), label->geometry().right());
        EXPECT_EQ(value->geometry().center().y(), label->geometry().center().y());
    }
}

// Measures the list before and after enlarging the dialog by 300 x 200. At least 250 of the width
// and 50 of the height must reach the list; the rest may go to other widgets.
TEST(DialogLayouts, DriverFileListGrowsWithTheDialog)
{
    Simulation sim;
    QWidget parent;
    DriverDialog dialog(&parent, sim);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* files = child<QTableWidget>(dialog, "files");
    const QSize before = files->size();
    dialog.resize(dialog.size() + QSize(300, 200));
    // The new size reaches the children through the layout, so events are processed before the
    // list is measured again.
    QCoreApplication::processEvents();
    EXPECT_GE(files->width(), before.width() + 250);
    EXPECT_GE(files->height(), before.height() + 50);
}
