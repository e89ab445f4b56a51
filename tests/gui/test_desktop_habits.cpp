// Habits users bring from other programs: wheel zoom in the schematic and the plots, result
// windows side by side on first start, stored places brought back onto the screen, and the
// result windows of the last session opened again.

#include "Document.h"
#include "desktop_support.h"

#include "EditorGrid.h"
#include "MainWindow.h"
#include "ResponseView.h"
#include "ResponseWindow.h"
#include "SchematicEditor.h"
#include "SchematicModel.h"
#include "SimSettings.h"
#include "Settings.h"
#include "Simulation.h"

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <cmath>
#include <memory>

using namespace qb;

namespace {

QSettings appSettings() { return settings::store(); }

template <typename W>
W* topLevel(const QString& title)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<W*>(w); v && v->windowTitle() == title)
            return v;
    return nullptr;
}

// One wheel notch (or notches of them) at pos, as a mouse wheel sends it; true when taken.
bool wheel(QWidget* target, const QPoint& pos, int notches, Qt::KeyboardModifiers modifiers)
{
    QWheelEvent event(QPointF(pos), QPointF(target->mapToGlobal(pos)), QPoint(),
                      QPoint(0, notches * QWheelEvent::DefaultDeltasPerStep), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}

const QString HorizontalTitle = QStringLiteral("Horizontal Frequency Response");
const QString VerticalTitle = QStringLiteral("Vertical Frequency Response");
const QStringList ResultTitles = {HorizontalTitle, VerticalTitle, QStringLiteral("Net Gain"),
                                  QStringLiteral("Impedance"), QStringLiteral("Directivity")};

class Habits : public ::testing::Test {
protected:
    void SetUp() override
    {
        appSettings().clear();
        start();
    }
    void TearDown() override { window.reset(); }

    // A program start on the settings as they are.
    void start()
    {
        window = std::make_unique<MainWindow>(doc, QStringLiteral(QB_EXAMPLES "/two-way/two-way.xvr"));
        window->show();
        window->reopenResultWindows();
    }
    // A program end (storing what is open) and a new start.
    void restart()
    {
        ASSERT_TRUE(window->close());
        window.reset();
        start();
    }
    void openAll()
    {
        window->viewHFR();
        window->viewVFR();
        window->viewGain();
        window->viewImp();
        window->viewDirectivity();
    }

    Document doc;
    SchematicModel& model = doc.itemsInHand();
    const Simulation& sim = doc.simulation();
    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(Habits, CtrlWheelZoomsTheSchematicAboutThePointerAndThePlainWheelScrolls)
{
    window->resize(520, 420);
    SchematicEditor& canvas = window->editor();
    auto* area = qobject_cast<QScrollArea*>(window->centralWidget());
    ASSERT_NE(area, nullptr);
    QScrollBar* vertical = area->verticalScrollBar();
    ASSERT_GT(vertical->maximum(), 0);
    const int pitch = canvas.gridPitch();

    // Without Ctrl the schematic leaves the wheel to its parent, the scroll area, which
    // scrolls. (Qt passes a wheel event on to the parent only when it comes from the system.)
    const QPoint pointer(300, 250);
    EXPECT_FALSE(wheel(&canvas, pointer, -1, Qt::NoModifier));
    EXPECT_EQ(canvas.parentWidget(), area->viewport());
    EXPECT_TRUE(wheel(area->viewport(), canvas.mapToParent(pointer), -1, Qt::NoModifier));
    EXPECT_GT(vertical->value(), 0);
    EXPECT_EQ(canvas.gridPitch(), pitch);

    // With Ctrl: one step per notch, the grid point under the pointer staying under it.
    const int scrolled = vertical->value();
    const QPoint inViewport = canvas.mapTo(area->viewport(), QPoint(300, scrolled + 100));
    const QPointF gridPoint = QPointF(300, scrolled + 100) / pitch;
    EXPECT_TRUE(wheel(&canvas, QPoint(300, scrolled + 100), 2, Qt::ControlModifier));
    const int zoomed = canvas.gridPitch();
    EXPECT_EQ(zoomed, zoomedInPitch(zoomedInPitch(pitch)));
    const QPoint after = canvas.mapTo(area->viewport(), (gridPoint * zoomed).toPoint());
    EXPECT_LE((after - inViewport).manhattanLength(), 2);

    // Half notches (a fine wheel) add up to one step; Ctrl + wheel down zooms out.
    QWheelEvent half(QPointF(300, 300), QPointF(canvas.mapToGlobal(QPoint(300, 300))), QPoint(), QPoint(0, -60),
                     Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&canvas, &half);
    EXPECT_EQ(canvas.gridPitch(), zoomed);
    QApplication::sendEvent(&canvas, &half);
    EXPECT_EQ(canvas.gridPitch(), zoomedOutPitch(zoomed));
}

TEST_F(Habits, CtrlWheelZoomsThePlotFrequencyAxisAndADoubleClickResetsIt)
{
    window->viewHFR();
    auto* hfr = topLevel<ResponseWindow>(HorizontalTitle);
    ASSERT_NE(hfr, nullptr);
    hfr->resize(700, 360);
    PlotView* view = hfr->view();
    view->setFreqRange(50.0, 10000.0, true); // as the axis dialog sets it
    const PlotScales& s = view->scales();
    const int x1k = qRound(s.xOfFreq(1000.0));
    const QPoint at(x1k, s.top + s.plotHeight / 2);
    const double pointed = view->freqAt(x1k); // 1 kHz to a pixel

    EXPECT_FALSE(wheel(view, at, 1, Qt::NoModifier));
    EXPECT_FALSE(view->isZoomed());
    EXPECT_DOUBLE_EQ(view->state().freqMin, 50.0);

    // In about the pointer's frequency, on the logarithmic axis.
    EXPECT_TRUE(wheel(view, at, 3, Qt::ControlModifier));
    ASSERT_TRUE(view->isZoomed());
    const double span = std::log10(view->state().freqMax / view->state().freqMin);
    EXPECT_NEAR(span, std::log10(10000.0 / 50.0) / std::pow(PlotView::ZoomStep, 3), 1e-9);
    EXPECT_NEAR(view->freqAt(x1k), pointed, pointed * 0.01);
    EXPECT_NEAR(std::log10(pointed / view->state().freqMin) / std::log10(view->state().freqMax / pointed),
                std::log10(pointed / 50.0) / std::log10(10000.0 / pointed), 1e-9);
    view->grab().save(QStringLiteral(QB_SCREENSHOT_DIR "/zoomed-chart.png"));

    // The polar map shares the axis.
    hfr->setMode(ViewMode::PolarMap);
    view->grab().save(QStringLiteral(QB_SCREENSHOT_DIR "/zoomed-map.png"));
    hfr->setMode(ViewMode::Chart);

    // The stored ranges stay those set, not the zoom.
    hfr->close();
    {
        QSettings store = appSettings();
        EXPECT_DOUBLE_EQ(store.value(HorizontalTitle + "/freq_min").toDouble(), 50.0);
        EXPECT_DOUBLE_EQ(store.value(HorizontalTitle + "/freq_max").toDouble(), 10000.0);
    }
    window->viewHFR();

    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_FALSE(view->isZoomed());
    EXPECT_DOUBLE_EQ(view->state().freqMin, 50.0);
    EXPECT_DOUBLE_EQ(view->state().freqMax, 10000.0);

    // Zooming out never goes past the range set; far in stops at the narrowest range.
    EXPECT_TRUE(wheel(view, at, -2, Qt::ControlModifier));
    EXPECT_FALSE(view->isZoomed());
    EXPECT_DOUBLE_EQ(view->state().freqMax, 10000.0);
    EXPECT_TRUE(wheel(view, QPoint(s.left + 2, at.y()), 60, Qt::ControlModifier));
    EXPECT_NEAR(std::log10(view->state().freqMax / view->state().freqMin), PlotView::MinZoomSpan, 1e-9);
    EXPECT_GE(view->state().freqMin, 50.0 * (1 - 1e-12));
    EXPECT_TRUE(wheel(view, at, -1, Qt::ControlModifier)); // out again, within the set range
    EXPECT_GE(view->state().freqMin, 50.0 * (1 - 1e-12));
    EXPECT_LE(view->state().freqMax, 10000.0 * (1 + 1e-12));
    // A range from the axis dialog ends the zoom and is the new base.
    view->setFreqRange(100.0, 5000.0, true);
    EXPECT_FALSE(view->isZoomed());
    EXPECT_TRUE(wheel(view, at, 1, Qt::ControlModifier));
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_DOUBLE_EQ(view->state().freqMin, 100.0);
    EXPECT_DOUBLE_EQ(view->state().freqMax, 5000.0);
}

TEST_F(Habits, ResultWindowsOpenSideBySideOnFirstStart)
{
    openAll();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QList<QRect> placed;
    for (const QString& title : ResultTitles) {
        auto* w = topLevel<PlotWindow>(title);
        ASSERT_NE(w, nullptr) << title.toStdString();
        EXPECT_TRUE(available.contains(QRect(w->pos(), w->size()))) << title.toStdString();
        EXPECT_GE(w->width(), 400) << title.toStdString(); // not squeezed into a small screen's cell
        placed << QRect(w->pos(), w->size());
    }
    // In the order of the View menu, row by row: no two at the same place. (This screen is
    // too small for them not to overlap at all.)
    EXPECT_EQ(placed[0].topLeft(), available.topLeft());
    EXPECT_GT(placed[1].left(), placed[0].left());
    EXPECT_GT(placed[3].top(), placed[0].top());
    for (int i = 0; i < placed.size(); ++i)
        for (int j = i + 1; j < placed.size(); ++j)
            EXPECT_NE(placed[i].topLeft(), placed[j].topLeft()) << i << " " << j;
    // Once moved, a window keeps its own place.
    auto* gain = topLevel<PlotWindow>(QStringLiteral("Net Gain"));
    gain->move(available.topLeft() + QPoint(33, 44));
    restart();
    window->viewGain();
    EXPECT_EQ(topLevel<PlotWindow>(QStringLiteral("Net Gain"))->pos(), available.topLeft() + QPoint(33, 44));
}

TEST_F(Habits, PlacesOffEveryScreenAreBroughtBack)
{
    window.reset();
    {
        QSettings store = appSettings();
        store.setValue("MainWindow/pos", QPoint(-5000, 300));
        store.setValue("MainWindow/size", QSize(500, 400));
        store.setValue("Impedance/pos", QPoint(4000, 3000));
        store.setValue("Impedance/size", QSize(500, 260));
    }
    start();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(available.contains(QRect(window->pos(), window->size()))) << window->pos().x();
    window->viewImp();
    auto* imp = topLevel<PlotWindow>(QStringLiteral("Impedance"));
    ASSERT_NE(imp, nullptr);
    EXPECT_TRUE(available.contains(QRect(imp->pos(), imp->size())));
    EXPECT_EQ(imp->size(), QSize(500, 260));
}

TEST_F(Habits, ResultWindowsOpenAgainInTheirModeAtTheNextStart)
{
    const struct {
        const char* name;
        bool h, v, gain, imp, dir;
        int modeH, modeV;
    } cases[] = {
        {"nothing open", false, false, false, false, false, 0, 0},
        {"horizontal map, vertical chart, impedance", true, true, false, true, false, 1, 0},
        {"vertical map, gain, directivity", false, true, true, false, true, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool open[] = {c.h, c.v, c.gain, c.imp, c.dir};
        if (c.h) {
            window->viewHFR();
            topLevel<ResponseWindow>(HorizontalTitle)->setMode(ViewMode(c.modeH));
        }
        if (c.v) {
            window->viewVFR();
            topLevel<ResponseWindow>(VerticalTitle)->setMode(ViewMode(c.modeV));
        }
        if (c.gain)
            window->viewGain();
        if (c.imp)
            window->viewImp();
        if (c.dir)
            window->viewDirectivity();
        restart();
        for (int i = 0; i < ResultTitles.size(); ++i) {
            auto* w = topLevel<PlotWindow>(ResultTitles[i]);
            EXPECT_EQ(w && w->isVisible(), open[i]) << ResultTitles[i].toStdString();
        }
        const RecalcRequest asked = window->recalcRequest();
        EXPECT_EQ(asked.mapH, c.h && c.modeH == 1);
        EXPECT_EQ(asked.mapV, c.v && c.modeV == 1);
        if (c.v) {
            auto* vfr = topLevel<ResponseWindow>(VerticalTitle);
            EXPECT_EQ(vfr->findChild<QAction*>(QStringLiteral("actMap"))->isChecked(), c.modeV == 1);
            EXPECT_EQ(vfr->viewFR()->polarMap().raster().valid, c.modeV == 1);
        }
        // Closed again for the next case.
        for (const QString& title : ResultTitles)
            if (auto* w = topLevel<PlotWindow>(title))
                w->close();
    }
}
