// The "Optimise..." dialog driven through its buttons: a run in the worker thread, its preview
// and chart, Cancel keeping the best, Apply handing the result over; and the main window's menu
// entry, whose Apply is one undo step.

#include "FitCurvesView.h"
#include "MainWindow.h"
#include "OptimiseDialog.h"
#include "Optimisation.h"
#include "Document.h"
#include "FileCommands.h"
#include "ProjectFile.h"
#include "Recalc.h"
#include "ResponseStore.h"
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
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

using namespace qb;

namespace {

using qb::test::copyFolder;
using qb::test::readAll;
using qb::test::writeAll;

using Replacements = std::vector<std::pair<QByteArray, QByteArray>>;

// C1 and R1 of the two-way example moved from 15 uF and 6.8 ohm.
const Replacements MovedC1R1 = {{"C C1 5 10 1 0 -1 0 1 0 15 0", "C C1 5 10 1 0 -1 0 1 0 18 0"},
                                {"R R1 5 16 1 0 -1 0 1 6.8 0 0", "R R1 5 16 1 0 -1 0 1 5.1 0 0"}};

// The two-way example with part lines replaced (by default C1 and R1 moved), and a set-up whose
// target is the woofer's own net response.
struct MovedTwoWay {
    QTemporaryDir dir;
    QString project;
    SchematicModel model;
    Simulation sim{[] {
        SimSettings s;
        s.freqPoints = 300;
        return s;
    }()};

    explicit MovedTwoWay(const Replacements& moved = MovedC1R1)
    {
        copyFolder(QStringLiteral(QB_EXAMPLES "/two-way"), dir.path());
        sim.ensureTotals();
        loadProject(model, sim, dir.filePath(QStringLiteral("two-way.xvr")));
        recalculate(model, sim, true, PartFit::defaultRequest());
        PartFit fit(model, sim);
        const std::vector<double> levels = fit.levels("Woofer@NetResp@H0");
        QByteArray target;
        for (std::size_t i = 0; i < levels.size(); ++i)
            target += QByteArray::number(sim.grid().values()[i], 'g', 17) + ' ' + QByteArray::number(levels[i], 'g', 17)
                + " 0\n";
        writeAll(dir.filePath(QStringLiteral("woofer-target.frd")), target);

        QByteArray text = readAll(dir.filePath(QStringLiteral("two-way.xvr")));
        for (const auto& [from, to] : moved) {
            EXPECT_TRUE(text.contains(from)) << from.toStdString();
            text.replace(from, to);
        }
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

const std::string Woofer = "Woofer@NetResp@H0";

// The chart's curves by legend name: their levels on the grid.
std::map<QString, std::vector<double>> chartCurves(const FitCurvesView& chart)
{
    std::map<QString, std::vector<double>> out;
    for (const DisplayBlock* b : chart.curves()) {
        if (!b->curve)
            continue;
        std::vector<double>& levels = out[b->curve->name];
        for (const DisplayPoint& p : b->points)
            levels.push_back(p.first);
    }
    return out;
}

// A curve of the one target: named without its key.
QString curveName(const char* what) { return QLatin1String(what); }

// The rms distance in dB of a curve from the target where the target has a level.
double rmsFromTarget(const std::vector<double>& curve, const std::vector<double>& target)
{
    double sum = 0.0;
    int n = 0;
    for (std::size_t i = 0; i < target.size() && i < curve.size(); ++i) {
        if (std::isnan(target[i]))
            continue;
        sum += (curve[i] - target[i]) * (curve[i] - target[i]);
        ++n;
    }
    return n > 0 ? std::sqrt(sum / n) : std::nan("");
}

// The largest difference in dB of two curves.
double largestDifference(const std::vector<double>& a, const std::vector<double>& b)
{
    double d = a.size() == b.size() ? 0.0 : HUGE_VAL;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

PartItem* partNamed(SchematicModel& model, const char* label)
{
    for (auto& p : model.parts)
        if (p->label == QLatin1String(label))
            return p.get();
    return nullptr;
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
    // The chart ends on the rounded values, which are the example's own: on the target.
    auto* chart = dialog.findChild<FitCurvesView*>(QStringLiteral("curves"));
    ASSERT_NE(chart, nullptr);
    auto shown = chartCurves(*chart);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_LT(rmsFromTarget(shown[curveName("best")], shown[curveName("target")]), 1e-6);
    EXPECT_GT(rmsFromTarget(shown[curveName("before")], shown[curveName("target")]), 0.1);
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
    // A bad cell is named with what it holds and what would be taken; a long message wraps
    // in the window as it is.
    struct Case {
        int table, row, column; // table 0: parts, 1: targets
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {0, 0, 2, "100", "The bounds of C1 need two positive numbers, the minimum first."},
        {0, 0, 3, "18u", "C1 maximum '18u': Not a number: the value alone, in uF"},
        {1, 0, 4, "0,5", "Target 1, dead band '0,5': Not a number: write 0.5 with a point"},
        {1, 0, 3, "", "Target 1, weight '': Not a number: type e.g. 4.7 or 1e-3"},
        {1, 0, 1, "5000", "Target 1 needs a band from a lower to a higher frequency above 0 Hz."},
        {1, 0, 0, "@H 0", "Target 1 needs a curve without spaces, e.g. @H0 or Woofer@NetResp@H0."},
    };
    for (const Case& c : cases) {
        OptimiseDialog dialog(w.model, w.sim, {QStringLiteral("C1")}, nullptr);
        dialog.resize(640, 700);
        dialog.show();
        const int hinted = dialog.sizeHint().width();
        auto* table = qbtest::child<QTableWidget>(dialog, c.table == 0 ? "parts" : "targets");
        table->item(c.row, c.column)->setText(QString::fromUtf8(c.text));
        QTest::mouseClick(qbtest::child<QPushButton>(dialog, "refine"), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_FALSE(dialog.running());
        EXPECT_EQ(qbtest::child<QLabel>(dialog, "status")->text().toStdString(), c.message);
        EXPECT_EQ(dialog.width(), 640) << c.message;
        EXPECT_EQ(dialog.sizeHint().width(), hinted) << c.message;
    }
}

// Closing without Apply keeps the set-up as the fields give it, as one undoable step; a bad cell
// is not kept unasked.
TEST(OptimiseDialog, SetUpIsKeptWhenTheWindowCloses)
{
    MovedTwoWay w;
    Document doc;
    SchematicModel& model = doc.itemsInHand();
    MainWindow window(doc, w.project);
    ASSERT_EQ(model.optimise.targets.size(), 1u);
    window.editor().selection().add(partNamed(model, "C1"));
    QAction* action = window.findChild<QAction*>(QStringLiteral("optimiseAction"));

    // Opened and closed untouched: nothing changes.
    qbtest::whenShown<OptimiseDialog>(
        [](OptimiseDialog& dialog) { QTest::mouseClick(qbtest::child<QPushButton>(dialog, "close"), Qt::LeftButton); });
    action->trigger();
    EXPECT_FALSE(doc.isModified());
    EXPECT_TRUE(model.optimise.parts.empty());

    qbtest::whenShown<OptimiseDialog>([](OptimiseDialog& dialog) {
        auto* targets = qbtest::child<QTableWidget>(dialog, "targets");
        targets->item(0, 4)->setText(QStringLiteral("1.5"));
        QTest::mouseClick(qbtest::child<QPushButton>(dialog, "addTarget"), Qt::LeftButton);
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    action->trigger();
    ASSERT_EQ(model.optimise.targets.size(), 2u);
    EXPECT_EQ(model.optimise.targets[0].deadBand, 1.5);
    EXPECT_EQ(model.optimise.targets[1].key, "@H0");
    ASSERT_EQ(model.optimise.parts.size(), 1u);
    EXPECT_EQ(model.optimise.parts[0].label, QStringLiteral("C1"));
    EXPECT_TRUE(doc.isModified());
    QAction* undo = window.menuBar()->actions().value(1)->menu()->actions().value(0);
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo Optimiser Set-up"));

    // Opened again, the dialog shows what was kept.
    qbtest::whenShown<OptimiseDialog>([](OptimiseDialog& dialog) {
        auto* targets = qbtest::child<QTableWidget>(dialog, "targets");
        EXPECT_EQ(targets->rowCount(), 2);
        EXPECT_EQ(cell(*targets, 0, 4), QStringLiteral("1.5"));
        // A bad cell: the question is answered Cancel (the window stays), then Close (nothing
        // kept).
        targets->item(0, 4)->setText(QStringLiteral("0,5"));
        int asked = 0;
        for (QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::Close}) {
            QTimer::singleShot(0, [&asked, answer] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                ASSERT_NE(box, nullptr);
                EXPECT_TRUE(box->text().contains(QStringLiteral("Target 1, dead band '0,5'")));
                ++asked;
                box->button(answer)->click();
            });
            QTest::mouseClick(qbtest::child<QPushButton>(dialog, "close"), Qt::LeftButton);
            EXPECT_EQ(dialog.isVisible(), answer == QMessageBox::Cancel);
        }
        EXPECT_EQ(asked, 2);
    });
    action->trigger();
    EXPECT_EQ(model.optimise.targets[0].deadBand, 1.5);

    undo->trigger();
    EXPECT_EQ(model.optimise.targets.size(), 1u);
    EXPECT_TRUE(model.optimise.parts.empty());
    EXPECT_FALSE(doc.isModified());
}

// The main window offers the dialog for the selected parts; Apply changes their values.
TEST(OptimiseDialog, MainWindowAppliesTheResultToTheParts)
{
    MovedTwoWay w;
    Document doc;
    SchematicModel& model = doc.itemsInHand();
    const Simulation& sim = doc.simulation();
    MainWindow window(doc, w.project);
    QAction* action = window.findChild<QAction*>(QStringLiteral("optimiseAction"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("Optimise..."));
    PartItem* c1 = nullptr;
    for (auto& p : model.parts)
        if (p->label == QStringLiteral("C1"))
            c1 = p.get();
    ASSERT_NE(c1, nullptr);
    window.editor().selection().add(c1);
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

// While a search runs, the chart follows the best values found so far; Cancel keeps the best, and
// the chart shows the curve those values give.
TEST(OptimiseDialog, ChartFollowsTheBestSoFarAndKeepsItOnCancel)
{
    MovedTwoWay w;
    OptimiseDialog dialog(w.model, w.sim, {QStringLiteral("C1"), QStringLiteral("R1")}, nullptr);
    dialog.resize(760, 860);
    dialog.show();
    auto* chart = dialog.findChild<FitCurvesView*>(QStringLiteral("curves"));
    auto* preview = qbtest::child<QTableWidget>(dialog, "preview");
    ASSERT_TRUE(chart && preview);
    EXPECT_TRUE(chartCurves(*chart).empty());

    QTest::mouseClick(qbtest::child<QPushButton>(dialog, "search"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!chartCurves(*chart).empty() || !dialog.running(), 60000);
    ASSERT_TRUE(dialog.running()) << "no progress arrived before the run ended";
    auto first = chartCurves(*chart);
    ASSERT_EQ(first.size(), 3u);
    for (const char* what : {"before", "best", "target"})
        EXPECT_EQ(first[curveName(what)].size(), w.sim.gridSize()) << what;
    const std::vector<double>& target = first[curveName("target")];
    // The target lies within its band, 100 Hz to 5 kHz, only.
    EXPECT_TRUE(std::isnan(target.front()));
    EXPECT_TRUE(std::isnan(target.back()));
    const double beforeError = rmsFromTarget(first[curveName("before")], target);
    const double firstError = rmsFromTarget(first[curveName("best")], target);
    EXPECT_LT(firstError, beforeError);
    QDir().mkpath(QStringLiteral(QB_SCREENSHOTS));
    dialog.grab().save(QStringLiteral(QB_SCREENSHOTS "/optimise-dialog-running.png"));

    // On a loaded machine the short search may end before the click lands; what is kept and
    // shown is then the search's end, and the checks below hold for either.
    QTest::mouseClick(qbtest::child<QPushButton>(dialog, "cancel"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.running(), 60000);
    const QString status = qbtest::child<QLabel>(dialog, "status")->text();
    EXPECT_TRUE(status.startsWith(QStringLiteral("Cancelled, best kept: cost "))
                || status.startsWith(QStringLiteral("cost ")))
        << status.toStdString();
    auto last = chartCurves(*chart);
    ASSERT_EQ(last.size(), 3u);
    EXPECT_EQ(last[curveName("before")], first[curveName("before")]);
    EXPECT_LE(rmsFromTarget(last[curveName("best")], last[curveName("target")]), firstError);

    // The best curve is the project's at the values kept (the preview gives six digits).
    ASSERT_EQ(preview->rowCount(), 2);
    PartFit fit(w.model, w.sim);
    fit.setValue(*fit.part(QStringLiteral("C1")), cell(*preview, 0, 3).toDouble());
    fit.setValue(*fit.part(QStringLiteral("R1")), cell(*preview, 1, 3).toDouble());
    ASSERT_TRUE(fit.solve());
    EXPECT_LT(largestDifference(last[curveName("best")], fit.levels(Woofer)), 0.01);
    dialog.grab().save(QStringLiteral(QB_SCREENSHOTS "/optimise-dialog-cancelled.png"));
}

// Apply in the main window is one undo step for the values after one for their set-up.
TEST(OptimiseDialog, UndoRestoresThePartsBeforeApply)
{
    MovedTwoWay w;
    Document doc;
    SchematicModel& model = doc.itemsInHand();
    const Simulation& sim = doc.simulation();
    MainWindow window(doc, w.project);
    window.editor().selection().add(partNamed(model, "C1"));
    window.editor().selection().add(partNamed(model, "R1"));
    qbtest::whenShown<OptimiseDialog>([](OptimiseDialog& dialog) {
        QTest::mouseClick(qbtest::child<QPushButton>(dialog, "refine"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.running(), 60000);
        QTest::mouseClick(qbtest::child<QPushButton>(dialog, "apply"), Qt::LeftButton);
    });
    window.findChild<QAction*>(QStringLiteral("optimiseAction"))->trigger();
    ASSERT_EQ(partNamed(model, "C1")->capacitance, QStringLiteral("15"));
    ASSERT_EQ(partNamed(model, "R1")->resistance, QStringLiteral("6.8"));
    ASSERT_EQ(model.optimise.parts.size(), 2u);

    QAction* undo = window.menuBar()->actions().value(1)->menu()->actions().value(0);
    ASSERT_TRUE(undo && undo->isEnabled());
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo Optimise"));
    undo->trigger();
    // The parts may be new objects after an undo: looked up again.
    const PartItem* c1 = partNamed(model, "C1");
    const PartItem* r1 = partNamed(model, "R1");
    ASSERT_TRUE(c1 && r1);
    EXPECT_EQ(c1->capacitance, QStringLiteral("18"));
    EXPECT_EQ(r1->resistance, QStringLiteral("5.1"));
    EXPECT_NEAR(sim.netlist.elementOf(*c1)->C, 18e-6, 1e-15);
    EXPECT_NEAR(sim.netlist.elementOf(*r1)->R, 5.1, 1e-12);
    // The set-up the values came from is a step of its own, and stays.
    EXPECT_EQ(model.optimise.parts.size(), 2u);
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo Optimiser Set-up"));
    undo->trigger();
    EXPECT_TRUE(model.optimise.parts.empty());
    EXPECT_FALSE(window.document().isModified());
}

// An inductor's optimised value is its inductance: its DC resistance stays through the rounding
// and Apply.
TEST(OptimiseDialog, InductorKeepsItsResistance)
{
    MovedTwoWay w(Replacements{{"L L1 4 7 0 -1 0 1 0 0.3 0 0.68", "L L1 4 7 0 -1 0 1 0 0.3 0 0.82"}});
    Document doc;
    SchematicModel& model = doc.itemsInHand();
    const Simulation& sim = doc.simulation();
    MainWindow window(doc, w.project);
    window.editor().selection().add(partNamed(model, "L1"));
    qbtest::whenShown<OptimiseDialog>([](OptimiseDialog& dialog) {
        auto* parts = qbtest::child<QTableWidget>(dialog, "parts");
        EXPECT_EQ(cell(*parts, 0, 1), QStringLiteral("0.82 mH"));
        QTest::mouseClick(qbtest::child<QPushButton>(dialog, "refine"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.running(), 60000);
        QTest::mouseClick(qbtest::child<QPushButton>(dialog, "apply"), Qt::LeftButton);
    });
    window.findChild<QAction*>(QStringLiteral("optimiseAction"))->trigger();
    const PartItem* l1 = partNamed(model, "L1");
    ASSERT_NE(l1, nullptr);
    EXPECT_EQ(l1->inductance, QStringLiteral("0.68"));
    EXPECT_EQ(l1->resistance, QStringLiteral("0.3"));
    EXPECT_NEAR(sim.netlist.elementOf(*l1)->L, 0.68e-3, 1e-12);
    EXPECT_NEAR(sim.netlist.elementOf(*l1)->R, 0.3, 1e-12);
}
