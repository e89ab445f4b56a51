// The plot windows as the main window opens, refreshes and closes them.

#include "Document.h"
#include "desktop_support.h"

#include "MainWindow.h"
#include "FileCommands.h"
#include "SimSettings.h"
#include "Settings.h"
#include "Simulation.h"
#include "SchematicEditor.h"
#include "SchematicModel.h"
#include "ResponseWindow.h"
#include "ImpedanceWindow.h"
#include "DirectivityView.h"
#include "DirectivityWindow.h"
#include "Netlist.h"
#include "PolarMap.h"
#include "ResponseView.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QDir>
#include <QClipboard>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace qb;

namespace {

QSettings appSettings() { return settings::store(); }

// The plot window of that title, when it exists.
template <typename W>
W* plotWindow(const char* title)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<W*>(w); v && v->windowTitle() == QLatin1String(title))
            return v;
    return nullptr;
}

class PlotWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        appSettings().clear();
        window = std::make_unique<MainWindow>(doc, QStringLiteral(QB_EXAMPLES "/two-way/two-way.xvr"));
        window->show();
    }
    void TearDown() override { window.reset(); }

    Document doc;
    SchematicModel& model = doc.itemsInHand();
    const Simulation& sim = doc.simulation();
    std::unique_ptr<MainWindow> window;
};

// Clicks the button of a toolbar's action.
void clickAction(QToolBar* bar, const QString& text)
{
    for (QAction* a : bar->actions())
        if (a->text() == text) {
            auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
            ASSERT_TRUE(button) << text.toStdString();
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    FAIL() << "no action " << text.toStdString();
}

std::vector<std::string> curveNames(const PlotView& view)
{
    std::vector<std::string> names;
    for (const DisplayBlock* b : view.curves())
        names.push_back(b->curve->name.toStdString());
    return names;
}

} // namespace

TEST_F(PlotWindows, OpenedOnceShownAgainAndFilled)
{
    EXPECT_EQ(plotWindow<ResponseWindow>("Horizontal Frequency Response"), nullptr);
    window->viewHFR();
    ResponseWindow* hfr = plotWindow<ResponseWindow>("Horizontal Frequency Response");
    ASSERT_NE(hfr, nullptr);
    EXPECT_TRUE(hfr->isVisible());
    EXPECT_TRUE(window->recalcRequest().sumH);
    EXPECT_FALSE(window->recalcRequest().sumV);
    EXPECT_EQ(hfr->polarSelector()->count(), 8); // ALL and the seven measured angles
    EXPECT_EQ(hfr->view()->curves().size(), 21u);

    hfr->polarSelector()->setCurrentIndex(1);
    hfr->close();
    EXPECT_FALSE(window->recalcRequest().sumH);
    window->viewHFR(); // the same window with its previous state
    EXPECT_EQ(plotWindow<ResponseWindow>("Horizontal Frequency Response"), hfr);
    EXPECT_TRUE(hfr->isVisible());
    EXPECT_EQ(hfr->polarSelector()->currentIndex(), 1);
    EXPECT_EQ(hfr->view()->curves().size(), 3u);
}

TEST_F(PlotWindows, PolarMapFollowsTheRecalculation)
{
    window->viewVFR();
    ResponseWindow* vfr = plotWindow<ResponseWindow>("Vertical Frequency Response");
    ASSERT_NE(vfr, nullptr);
    vfr->findChild<QAction*>(QStringLiteral("actMap"))->trigger();
    EXPECT_TRUE(window->recalcRequest().mapV);
    EXPECT_FALSE(window->recalcRequest().mapH);
    const PolarRaster& raster = vfr->viewFR()->polarMap().raster();
    EXPECT_TRUE(raster.valid);

    // A new project: the map of the old one is not shown any more.
    window->fileNew();
    EXPECT_FALSE(raster.valid);
    vfr->close();
    EXPECT_FALSE(window->recalcRequest().mapV);
    EXPECT_FALSE(window->recalcRequest().sumV);
}

// A recalculation paints the open windows side by side on the main window's threads, a chart
// that took long cut into bands, and shows them at once: each shows what it paints on its own,
// the vertical one as a polar map. The later steps cut by the times of the earlier ones.
TEST_F(PlotWindows, ARecalculationShowsEveryWindowPaintedAsOnItsOwn)
{
    window->viewHFR();
    window->viewVFR();
    window->viewGain();
    window->viewImp();
    window->viewDirectivity();
    std::vector<PlotWindow*> open;
    for (const char* title :
         {"Horizontal Frequency Response", "Vertical Frequency Response", "Net Gain", "Impedance", "Directivity"}) {
        PlotWindow* w = plotWindow<PlotWindow>(title);
        ASSERT_NE(w, nullptr) << title;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w)) << title;
        open.push_back(w);
    }
    open[1]->findChild<QAction*>(QStringLiteral("actMap"))->trigger();
    open[0]->findChild<QAction*>(QStringLiteral("actPhase"))->trigger();
    for (int step = 0; step < 3; ++step)
        doc.refresh();
    for (PlotWindow* w : open) {
        SCOPED_TRACE(w->windowTitle().toStdString());
        const QImage shown = w->view()->frame().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), w->view()->size());
        QImage alone(w->view()->size(), QImage::Format_RGB32);
        QPainter p(&alone);
        w->view()->renderPlot(p);
        p.end();
        EXPECT_EQ(shown, alone);
        shown.save(QStringLiteral(QB_SCREENSHOT_DIR "/step-%1.png").arg(w->windowTitle().replace(' ', '-')));
    }
}

TEST_F(PlotWindows, ClosedImpedanceWindowStopsItsConversions)
{
    window->viewImp();
    ImpedanceWindow* imp = plotWindow<ImpedanceWindow>("Impedance");
    ASSERT_NE(imp, nullptr);
    EXPECT_EQ(imp->view()->curves().size(), 3u);
    const ResponseCurve* input = sim.impedanceStore.find(keys::inputImpedance());
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->displayedCount, input->changeCount);

    imp->close();
    EXPECT_FALSE(window->recalcRequest().impedance);
    doc.refresh();
    EXPECT_NE(input->displayedCount, input->changeCount); // solved, not converted

    window->viewImp();
    EXPECT_TRUE(window->recalcRequest().impedance);
    EXPECT_EQ(input->displayedCount, input->changeCount);
}

TEST_F(PlotWindows, ClosingTheMainWindowStoresTheWindows)
{
    window->viewHFR();
    window->viewVFR();
    window->viewGain();
    plotWindow<ResponseWindow>("Horizontal Frequency Response")->close();
    QWidget* gain = plotWindow<QWidget>("Net Gain");
    ASSERT_NE(gain, nullptr);
    gain->resize(640, 330);
    ASSERT_TRUE(window->close());

    QSettings store = appSettings();
    EXPECT_EQ(store.value("showFRH").toInt(), 0);
    EXPECT_EQ(store.value("showFRV").toInt(), 1);
    EXPECT_EQ(store.value("Net Gain/size").toSize(), QSize(640, 330));
    EXPECT_TRUE(store.contains("Vertical Frequency Response/amp_max"));
    EXPECT_EQ(plotWindow<QWidget>("Vertical Frequency Response"), nullptr); // deleted with the main window
}

namespace {

// Mean difference of two pictures per colour channel (0 to 255) after both were scaled down
// fourfold: lines drawn with or without antialiasing count alike, a shifted, scaled or
// missing part does not.
double blurredDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 255.0;
    const QSize small = a.size() / 4;
    const QImage p = a.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage q = b.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double sum = 0.0;
    for (int y = 0; y < small.height(); ++y) {
        for (int x = 0; x < small.width(); ++x) {
            const QColor c = p.pixelColor(x, y);
            const QColor d = q.pixelColor(x, y);
            sum += std::abs(c.red() - d.red()) + std::abs(c.green() - d.green()) + std::abs(c.blue() - d.blue());
        }
    }
    return sum / (3.0 * small.width() * small.height());
}

} // namespace

// Every plot window saves its plot as PNG or SVG and copies it to the clipboard, at the
// window's size and with its options: the pictures are what the window shows.
TEST_F(PlotWindows, SaveAndCopyImageShowWhatTheWindowShows)
{
    QTemporaryDir dir;
    auto chooser = std::make_unique<qbtest::ScriptedChooser>();
    qbtest::ScriptedChooser& names = *chooser;
    window->files().setFileChooser(std::move(chooser));

    const struct {
        const char* title;
        void (MainWindow::*open)();
        bool map; // switched to the polar map first
    } windows[] = {
        {"Horizontal Frequency Response", &MainWindow::viewHFR, false},
        {"Vertical Frequency Response", &MainWindow::viewVFR, true},
        {"Net Gain", &MainWindow::viewGain, false},
        {"Impedance", &MainWindow::viewImp, false},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.title);
        (window.get()->*w.open)();
        PlotWindow* plot = plotWindow<PlotWindow>(w.title);
        ASSERT_NE(plot, nullptr);
        plot->resize(620, 380);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(plot));
        if (w.map)
            plot->findChild<QAction*>("actMap")->trigger();
        plot->findChild<QAction*>("actPhase")->trigger(); // an option differing from the start
        const QImage shown = plot->view()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), plot->view()->size());

        const QString stem = dir.filePath(QString(w.title).replace(' ', '-'));
        names.saveName = stem; // no ending: PNG
        plot->findChild<QAction*>("actSaveImage")->trigger();
        EXPECT_EQ(names.captions.last(), "Save Image");
        const QImage png(stem + ".png");
        EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32), shown);

        names.saveName = stem + ".svg";
        plot->findChild<QAction*>("actSaveImage")->trigger();
        QSvgRenderer svg(stem + ".svg");
        ASSERT_TRUE(svg.isValid());
        EXPECT_EQ(svg.viewBox(), QRect(QPoint(0, 0), shown.size()));
        QImage drawn(shown.size(), QImage::Format_RGB32);
        drawn.fill(Qt::white);
        {
            QPainter p(&drawn);
            svg.render(&p);
        }
        // Qt's SVG renderer draws text a little smaller and lines antialiased: near, not equal.
        EXPECT_LT(blurredDifference(drawn, shown), 6.0);
        QFile file(stem + ".svg");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        EXPECT_TRUE(text.contains(">1k</text>")) << "axis labels as text";
        EXPECT_TRUE(text.contains("<polyline")) << "curves as lines";
        EXPECT_TRUE(text.contains(QByteArray("<title>") + w.title + "</title>"));
        // Kept beside the other screenshots, to be looked at.
        drawn.save(QStringLiteral(QB_SCREENSHOT_DIR "/saved-image-%1.png").arg(QString(w.title).replace(' ', '-')));

        QApplication::clipboard()->clear();
        plot->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(plot));
        QTest::keySequence(plot, QKeySequence::Copy);
        EXPECT_EQ(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), shown);
    }
}

// The directivity window opened from the View toolbar: the main curves with the partial ones
// marked, the report below the plot, the bounces and the normalised levels on demand, and the
// curves following a value change as a slider step makes it.
TEST_F(PlotWindows, DirectivityWindowShowsFollowsAndSwitches)
{
    QMenu* viewMenu = window->findChild<QMenu*>(QStringLiteral("viewMenu"));
    ASSERT_TRUE(viewMenu);
    EXPECT_EQ(viewMenu->actions().last()->text(), "Directivity");
    window->resize(1100, 500); // every toolbar button in sight
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    clickAction(window->findChild<QToolBar*>(QStringLiteral("viewToolbar")), QStringLiteral("Directivity"));
    auto* dir = plotWindow<DirectivityWindow>("Directivity");
    ASSERT_NE(dir, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dir));
    EXPECT_TRUE(window->recalcRequest().directivity);
    EXPECT_FALSE(window->recalcRequest().sumH || window->recalcRequest().sumV); // no display forms
    PlotView& view = *dir->view();
    // The example's horizontal plane is measured on one side to 90, the vertical one to +-30.
    EXPECT_EQ(
        curveNames(view),
        (std::vector<std::string>{"On axis", "Listening window", "Early reflections (partial)", "Sound power (partial)",
                                  "In-room estimate (partial)", "ER DI (partial)", "SP DI (partial)"}));
    const auto* notes = dir->findChild<QPlainTextEdit*>(QStringLiteral("directivityNotes"));
    ASSERT_TRUE(notes);
    EXPECT_TRUE(notes->isVisible());
    const QStringList lines = notes->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.first(), "Horizontal plane measured on one side only: mirrored");
    EXPECT_TRUE(lines.contains("Ceiling bounce is not available: no data at V40 to V60"))
        << notes->toPlainText().toStdString();

    QToolBar* bar = dir->findChild<QToolBar*>();
    clickAction(bar, QStringLiteral("Bounces"));
    EXPECT_EQ(view.curves().size(), 11u); // the ceiling bounce has no data
    EXPECT_EQ(curveNames(view).back(), "Rear wall (partial)");
    clickAction(bar, QStringLiteral("Bounces"));
    EXPECT_EQ(view.curves().size(), 7u);

    ASSERT_TRUE(dir->grab().save(QStringLiteral(QB_SCREENSHOT_DIR "/directivity-window.png")));

    // A larger series resistor to the tweeter, as the tweak dialog writes it: the on-axis treble falls.
    const ResponseCurve* on = sim.resultStore.find("@ON");
    ASSERT_TRUE(on && on->valid);
    const std::size_t treble = sim.gridSize() * 9 / 10;
    const double before = on->display.points[treble].first;
    PartItem* r2 = nullptr;
    for (const auto& part : model.parts)
        if (part->label == "R2")
            r2 = part.get();
    ASSERT_TRUE(r2);
    ASSERT_TRUE(sim.netlist.elementOf(*r2));
    doc.setPartValue(*r2, "20", Solve::Now);
    EXPECT_LT(on->display.points[treble].first, before - 3.0);
    EXPECT_EQ(view.curves()[0], &on->display);

    // Normalised: each mode its own range; the on-axis response lies on the 0 dB line.
    clickAction(bar, QStringLiteral("Normalise"));
    EXPECT_TRUE(view.state().dir.normalise);
    EXPECT_EQ(view.state().ampMin, -45.0);
    EXPECT_EQ(view.state().ampMax, 15.0);
    const QImage image = view.grab().toImage();
    const PlotScales& sc = view.scales();
    const int zero = pixel(sc.yOf(0.0));
    int black = 0;
    int columns = 0;
    for (int x = sc.left + 5; x < sc.right() - 5; x += 10, ++columns)
        for (int y = zero - 1; y <= zero + 1; ++y)
            if (image.pixelColor(x, y).lightness() < 60) {
                ++black;
                break;
            }
    EXPECT_GT(black, columns * 9 / 10);
    ASSERT_TRUE(image.save(QStringLiteral(QB_SCREENSHOT_DIR "/directivity-normalised.png")));
    clickAction(bar, QStringLiteral("Normalise"));
    EXPECT_EQ(view.state().ampMin, 40.0);
    EXPECT_EQ(view.state().ampMax, 100.0);

    dir->close();
    EXPECT_FALSE(window->recalcRequest().directivity);
}

// Size, position and both ranges persist; the window reopens in absolute levels.
TEST_F(PlotWindows, DirectivityWindowStoresItsRanges)
{
    window->viewDirectivity();
    auto* dir = plotWindow<DirectivityWindow>("Directivity");
    ASSERT_NE(dir, nullptr);
    dir->resize(720, 380);
    dir->view()->setAmpRange(30.0, 95.0, false);
    dir->viewNormalised(true);
    dir->view()->setAmpRange(-30.0, 10.0, false);
    ASSERT_TRUE(window->close());
    {
        QSettings store = appSettings();
        EXPECT_EQ(store.value("Directivity/size").toSize(), QSize(720, 380));
        EXPECT_EQ(store.value("Directivity/amp_min").toDouble(), 30.0);
        EXPECT_EQ(store.value("Directivity/amp_max").toDouble(), 95.0);
        EXPECT_EQ(store.value("Directivity/norm_amp_min").toDouble(), -30.0);
        EXPECT_EQ(store.value("Directivity/norm_amp_max").toDouble(), 10.0);
    }

    Document doc2;
    MainWindow again(doc2, QStringLiteral(QB_EXAMPLES "/two-way/two-way.xvr"));
    again.viewDirectivity();
    dir = plotWindow<DirectivityWindow>("Directivity");
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(dir->size(), QSize(720, 380));
    EXPECT_FALSE(dir->view()->state().dir.normalise);
    EXPECT_EQ(dir->view()->state().ampMin, 30.0);
    dir->viewNormalised(true);
    EXPECT_EQ(dir->view()->state().ampMin, -30.0);
    EXPECT_EQ(dir->view()->state().ampMax, 10.0);
}

// The two-way made from impulse responses: the woofer has angles the tweeter lacks. The
// response window says which angles have no total; the two-way, whose drivers share every
// angle, says nothing.
TEST_F(PlotWindows, AnglesWithoutATotalAreNamed)
{
    window->viewHFR();
    auto* hfr = plotWindow<ResponseWindow>("Horizontal Frequency Response");
    ASSERT_NE(hfr, nullptr);
    EXPECT_FALSE(hfr->sumNote()->isVisible());

    const QString cwd = QDir::currentPath();
    QDir::setCurrent(QStringLiteral(QB_EXAMPLES "/two-way-ir"));
    window->files().openFile(QStringLiteral("two-way-ir.xvr"));
    QDir::setCurrent(cwd);
    ASSERT_TRUE(sim.solver.networkActive);
    EXPECT_TRUE(hfr->sumNote()->isVisible());
    EXPECT_TRUE(hfr->sumNote()->text().startsWith(QStringLiteral("No total at H7.5 (Tweeter), H22.5 (Tweeter)")))
        << hfr->sumNote()->text().toStdString();
    const ResponseCurve* net = sim.resultStore.find("Woofer@NetResp@H7.5");
    const ResponseCurve* gain = sim.resultStore.find("Woofer@NetGain");
    const ResponseCurve* meas = sim.measurementStore.find("Woofer@Meas@H7.5");
    ASSERT_TRUE(net && gain && meas);
    const std::size_t i = sim.gridSize() - 1; // the tweeter's band: the woofer's gain is far below 1
    EXPECT_LT(std::abs(gain->values[i]), 0.1);
    EXPECT_NEAR(std::abs(net->values[i] - gain->values[i] * meas->values[i]), 0.0, 1e-9 * std::abs(meas->values[i]));
}
