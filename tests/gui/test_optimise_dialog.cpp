// The "Optimise..." dialog driven through its buttons: a run in the worker thread, its preview,
// Cancel keeping the best, Apply handing the result over; and the main window's menu entry.

#include "MainWindow.h"
#include "OptimiseDialog.h"
#include "Optimisation.h"
#include "ProjectDocument.h"
#include "ProjectFile.h"
#include "Recalc.h"
#include "SchematicEditor.h"
#include "SchematicItems.h"
#include "SchematicModel.h"
#include "Simulation.h"
#include "dialog_helpers.h"
#include "TestFiles.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

using namespace qb;

namespace {

using qb::test::readAll;
using qb::test::writeAll;
using qb::test::copyFolder;

// The two-way example with C1 and R1 moved from 15 uF and 6.8 ohm, and a set-up whose target
// is the woofer's own net response.
struct MovedTwoWay {
    QTemporaryDir dir;
    QString project;
    SchematicModel model;
    Simulation sim{[] {
        SimSettings s;
        s.freqPoints = 300;
        return s;
    }()};

    MovedTwoWay()
    {
        copyFolder(QStringLiteral(QB_EXAMPLES "/two-way"), dir.path());
        sim.ensureTotals();
        loadProject(model, sim, dir.filePath(QStringLiteral("two-way.xvr")));
        recalculate(model, sim, true, PartFit::defaultRequest());
        PartFit fit(model, sim);
        const std::vector<double> levels = fit.levels("Woofer@NetResp@H0");
        QByteArray target;
        for (std::size_t i = 0; i < levels.size(); ++i)
            target += QByteArray::number(sim.grid().values()[i], 'g', 17) + ' '
                + QByteArray::number(levels[i], 'g', 17) + " 0\n";
        writeAll(dir.filePath(QStringLiteral("woofer-target.frd")), target);

        QByteArray text = readAll(dir.filePath(QStringLiteral("two-way.xvr")));
        text.replace("C C1 5 10 1 0 -1 0 1 0 15 0", "C C1 5 10 1 0 -1 0 1 0 18 0");
        text.replace("R R1 5 16 1 0 -1 0 1 6.8 0 0", "R R1 5 16 1 0 -1 0 1 5.1 0 0");
        text += "X optimise-target Woofer@NetResp@H0 100 5000 1 0 file woofer-target.frd\n"
                "X optimise-series E12\n";
        project = dir.filePath(QStringLiteral("moved.xvr"));
        writeAll(project, text);
        model.clear();
        sim.measurementStore.clear();
        sim.impedanceStore.clear();
        loadProject(model, sim, project);
        recalculate(model, sim, true, PartFit::defaultRequest());
    }
};

QString cell(const QTableWidget& t, int row, int column)
{
    const QTableWidgetItem* item = t.item(row, column);
    return item ? item->text() : QString();
}

struct Applied {
    OptimiseSetup setup;
    QStringList labels;
    std::vector<double> values;
    int calls = 0;
};

} // namespace

TEST(OptimiseDialog, RefineShowsThePreviewAndApplyHandsOverTheRoundedValues)
{
    MovedTwoWay w;
    ASSERT_TRUE(w.sim.solver.networkActive);
    Applied applied;
    OptimiseDialog dialog(w.model, w.sim, {QStringLiteral("C1"), QStringLiteral("R1")},
                          [&applied](const OptimiseSetup& s, const QStringList& l, const std::vector<double>& v) {
                              applied = {s, l, v, applied.calls + 1};
                          });
    dialog.show();
    auto* parts = qbtest::child<QTableWidget>(dialog, "parts");
    auto* preview = qbtest::child<QTableWidget>(dialog, "preview");
    auto* apply = qbtest::child<QPushButton>(dialog, "apply");
    auto* refine = qbtest::child<QPushButton>(dialog, "refine");
    auto* status = qbtest::child<QLabel>(dialog, "status");
    ASSERT_TRUE(parts && preview && apply && refine && status);

    // The selected parts, bounds a quarter and four times the value; the project's target.
    ASSERT_EQ(parts->rowCount(), 2);
    EXPECT_EQ(cell(*parts, 0, 0), QStringLiteral("C1"));
    EXPECT_EQ(cell(*parts, 0, 1), QStringLiteral("18 uF"));
    EXPECT_EQ(cell(*parts, 0, 2), QStringLiteral("4.5"));
    EXPECT_EQ(cell(*parts, 0, 3), QStringLiteral("72"));
    EXPECT_EQ(cell(*parts, 1, 2), QStringLiteral("1.275"));
    EXPECT_EQ(qbtest::child<QTableWidget>(dialog, "targets")->rowCount(), 1);
    EXPECT_FALSE(apply->isEnabled());

    QTest::mouseClick(refine, Qt::LeftButton);
    EXPECT_TRUE(dialog.running());
    EXPECT_FALSE(refine->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.running(), 60000);
    ASSERT_EQ(preview->rowCount(), 2) << status->text().toStdString();
    EXPECT_EQ(cell(*preview, 0, 1), QStringLiteral("18"));
    EXPECT_NEAR(cell(*preview, 0, 2).toDouble(), 15.0, 0.075);
    EXPECT_EQ(cell(*preview, 0, 3), QStringLiteral("15"));
    EXPECT_EQ(cell(*preview, 0, 4), QStringLiteral("-16.7"));
    EXPECT_EQ(cell(*preview, 1, 3), QStringLiteral("6.8"));
    EXPECT_TRUE(status->text().contains(QStringLiteral("rounded"))) << status->text().toStdString();
    // The window's own simulation was not touched by the run.
    for (const auto& p : w.model.parts)
        if (p->label == QStringLiteral("C1"))
            EXPECT_NEAR(w.sim.netlist.elementOf(*p)->C, 18e-6, 1e-15);

    QDir().mkpath(QStringLiteral(QB_SCREENSHOTS));
    dialog.grab().save(QStringLiteral(QB_SCREENSHOTS "/optimise-dialog.png"));

    ASSERT_TRUE(apply->isEnabled());
    QTest::mouseClick(apply, Qt::LeftButton);
    ASSERT_EQ(applied.calls, 1);
    EXPECT_EQ(applied.labels, QStringList({QStringLiteral("C1"), QStringLiteral("R1")}));
    EXPECT_EQ(applied.values, (std::vector<double>{15.0, 6.8}));
    ASSERT_EQ(applied.setup.parts.size(), 2u);
    EXPECT_EQ(applied.setup.parts[0].minimum, 4.5);
    EXPECT_EQ(applied.setup.series, QStringLiteral("E12"));
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_EQ(cell(*parts, 0, 1), QStringLiteral("15 uF"));
}

TEST(OptimiseDialog, CancelKeepsTheBestFoundSoFar)
{
    MovedTwoWay w;
    OptimiseDialog dialog(w.model, w.sim, {QStringLiteral("C1"), QStringLiteral("R1")}, nullptr);
    dialog.show();
    auto* search = qbtest::child<QPushButton>(dialog, "search");
    auto* cancel = qbtest::child<QPushButton>(dialog, "cancel");
    ASSERT_TRUE(search && cancel);
    EXPECT_FALSE(cancel->isEnabled());
    QTest::mouseClick(search, Qt::LeftButton);
    ASSERT_TRUE(cancel->isEnabled());
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.running(), 60000);
    const QString status = qbtest::child<QLabel>(dialog, "status")->text();
    EXPECT_TRUE(status.startsWith(QStringLiteral("Cancelled, best kept"))) << status.toStdString();
    EXPECT_EQ(qbtest::child<QTableWidget>(dialog, "preview")->rowCount(), 2);
    EXPECT_TRUE(qbtest::child<QPushButton>(dialog, "apply")->isEnabled());
}

TEST(OptimiseDialog, UnusableSetUpsAreExplained)
{
    MovedTwoWay w;
    {
        OptimiseDialog dialog(w.model, w.sim, {}, nullptr);
        EXPECT_FALSE(qbtest::child<QPushButton>(dialog, "refine")->isEnabled());
    }
    OptimiseDialog dialog(w.model, w.sim, {QStringLiteral("C1")}, nullptr);
    dialog.show();
    auto* parts = qbtest::child<QTableWidget>(dialog, "parts");
    // A minimum above the maximum.
    parts->item(0, 2)->setText(QStringLiteral("100"));
    QTest::mouseClick(qbtest::child<QPushButton>(dialog, "refine"), Qt::LeftButton);
    EXPECT_FALSE(dialog.running());
    EXPECT_TRUE(qbtest::child<QLabel>(dialog, "status")->text().contains(QStringLiteral("bounds of C1")));
}

// The main window offers the dialog for the selected parts; Apply changes their values.
TEST(OptimiseDialog, MainWindowAppliesTheResultToTheParts)
{
    MovedTwoWay w;
    SchematicModel model;
    Simulation sim;
    MainWindow window(model, sim, w.project);
    QAction* action = window.findChild<QAction*>(QStringLiteral("optimiseAction"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("Optimise..."));
    PartItem* c1 = nullptr;
    for (auto& p : model.parts)
        if (p->label == QStringLiteral("C1"))
            c1 = p.get();
    ASSERT_NE(c1, nullptr);
    window.canvas().selection().add(c1);
    qbtest::whenShown<OptimiseDialog>([](OptimiseDialog& dialog) {
        auto* parts = qbtest::child<QTableWidget>(dialog, "parts");
        ASSERT_EQ(parts->rowCount(), 1);
        QTest::mouseClick(qbtest::child<QPushButton>(dialog, "refine"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.running(), 60000);
        QTest::mouseClick(qbtest::child<QPushButton>(dialog, "apply"), Qt::LeftButton);
    });
    action->trigger();
    EXPECT_EQ(c1->capacitance, QStringLiteral("15"));
    EXPECT_NEAR(sim.netlist.elementOf(*c1)->C, 15e-6, 1e-12);
    EXPECT_EQ(model.optimise.parts.size(), 1u);
    EXPECT_TRUE(window.document().isModified());
}
