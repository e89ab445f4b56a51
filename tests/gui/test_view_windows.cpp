// The plot windows and their views as widgets: stored geometry and ranges, window flags, the
// polar selector, the toolbar switches, the options and axis dialogs, the time view's gate
// markers, and that a view paints exactly what its renderer paints into an image.
#include "SimSettings.h"
#include "Settings.h"
#include "Simulation.h"
#include "AxisDialog.h"
#include "ResponseOptionsDialog.h"
#include "ResponseWindow.h"
#include "GainWindow.h"
#include "ImpedanceWindow.h"
#include "PolarMap.h"
#include "ResponseView.h"
#include "ViewImage.h"
#include "ViewSettings.h"
#include "TimeView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace qb;

namespace {

// Every test gets its own settings store in a temporary folder.
class Windows : public ::testing::Test {
protected:
    // gtest skips the test body when an ASSERT in SetUp fails, so no window is built against a
    // folder that could not be created. The redirect has to come before the first window, because
    // windows read their stored geometry and ranges while being constructed. setPath acts on the
    // whole process and stays in force after the test.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    }

    // Totals and one driver's net responses at the given angles of plane H, converted for
    // display: level falling with angle and frequency index.
    void setAngles(const std::vector<double>& angles)
    {
        ResponseStore& store = sim.resultStore;
        store.clear();
        AngleSet set;
        // The angle list must not be empty: min_element would return the end iterator, which is
        // then dereferenced. The limits are worked out before the loop because mapRow() places
        // each curve by them.
        set.minimum = *std::min_element(angles.begin(), angles.end());
        set.maximum = *std::max_element(angles.begin(), angles.end());
        set.range = set.maximum - set.minimum;
        for (double a : angles) {
            const std::string label = keys::angleLabel(a);
            // Two curves per angle, so {0, 15, 30} gives the six curves that the selector test
            // counts. Their kind is told from the key alone: a total's key starts with '@'.
            for (const std::string& key : {keys::total(Plane::H, label), keys::netResponse("W", Plane::H, label)}) {
                ResponseCurve& c = store.curve(key);
                c.kind = key[0] == '@' ? CurveKind::TotalH : CurveKind::NetH;
                c.plane = Plane::H;
                c.name = key[0] == '@' ? QStringLiteral("Total") : QStringLiteral("W");
                c.colour = QColor(200, 0, 0);
                c.polarRow = mapRow(a, set, sim.polarMapAnglePoints());
                c.values.resize(sim.gridSize());
                // The level drops 10 dB per 30 degrees and a little under 10 dB from the first to
                // the last grid point: 20 log10 of the value is -10 (|a| / 30 + i / N). The first
                // point is at 0 dB for 0 degrees and at -10 dB for 30. The sign of the angle has
                // no effect, so -15 and 15 carry equal values.
                for (std::size_t i = 0; i < c.values.size(); ++i)
                    c.values[i] = std::pow(10.0, -(std::fabs(a) / 30.0 + double(i) / sim.gridSize()) / 2.0);
                c.touch();
            }
        }
        // Both calls work on the finished set of curves, so they follow the loop. A window that is
        // already open is not told; the test has to call rebuildPolarList() or switch its mode.
        rebuildAngleSets(store);
        updateDisplay(store, sim.SPLref());
        // No project is loaded and nothing is solved in these tests, so the flag is set by hand.
        sim.solver.networkActive = true;
    }

    // An empty function, not one that does nothing: calling it would throw std::bad_function_call,
    // so a window has to check its callback before using it. Tests that pass it see the curves
    // exactly as setAngles() left them.
    static std::function<void()> noRecalc() { return {}; }

    // The folder is deleted with the fixture, after the windows local to the test body are gone,
    // so they can still store their settings while closing.
    QTemporaryDir m_dir;
    Simulation sim;
};

// Runs f on the modal dialog that exec() opens next, once it is up.
template <typename Dialog>
void onDialog(std::function<void(Dialog*)> f)
{
    // Call this before the code that opens the dialog: exec() blocks its caller, and the timer
    // fires from the event loop that exec() runs. f is captured by value because onDialog() has
    // returned by then. f must end by accepting or rejecting the dialog, or exec() does not
    // return.
    QTimer::singleShot(0, [f] {
        auto* dlg = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        // A failed ASSERT leaves this lambda and not the test, so callers keep a flag or a count
        // of their own to prove that f ran.
        ASSERT_NE(dlg, nullptr);
        f(dlg);
    });
}

// Finds a descendant by object name at any depth. W may be a base class, which lets
// QAbstractButton stand for check boxes and radio buttons alike. EXPECT is used because ASSERT
// cannot appear in a function that returns a value; a missing child is reported by name and comes
// back as null.
template <typename W>
W* child(QObject* parent, const char* name)
{
    W* w = parent->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

} // namespace

TEST_F(Windows, FirstRunDefaultsThenRestoredAfterARestart)
{
    {
        ResponseWindow w(sim, Plane::H, hfrWindowTitle(), noRecalc());
        EXPECT_EQ(w.windowTitle(), "Horizontal Frequency Response");
        EXPECT_EQ(w.size(), QSize(600, 250));
        EXPECT_EQ(w.pos(), QPoint(20, 20));
        const PlotState& s = w.view()->state();
        EXPECT_EQ(s.freqMin, 50);
        EXPECT_EQ(s.freqMax, 20000);
        EXPECT_EQ(s.ampMin, 60);
        EXPECT_EQ(s.ampMax, 120);

        w.show();
        w.resize(640, 320);
        w.move(70, 80);
        // Every stored value differs from its default (100 for 50, 10000 for 20000, 40 for 60, 100
        // for 120), so a field that is not restored shows up below. The scope then destroys this
        // window before the next one reads the settings.
        w.view()->setFreqRange(100, 10000, false);
        w.view()->setAmpRange(40, 100, true);
        w.close();
        EXPECT_FALSE(w.isVisible());
    }
    ResponseWindow again(sim, Plane::H, hfrWindowTitle(), noRecalc());
    EXPECT_EQ(again.size(), QSize(640, 320));
    EXPECT_EQ(again.pos(), QPoint(70, 80));
    const PlotState& s = again.view()->state();
    EXPECT_EQ(s.freqMin, 100);
    EXPECT_EQ(s.freqMax, 10000);
    EXPECT_EQ(s.ampMin, 40);
    EXPECT_EQ(s.ampMax, 100);
    // Each window has its own group.
    GainWindow gain(sim, gainWindowTitle());
    EXPECT_EQ(gain.view()->state().ampMax, 10);
    EXPECT_EQ(gain.view()->state().freqMin, 50);
}

TEST_F(Windows, ModesAndTheRecalculationTheMapAsksFor)
{
    ImpedanceWindow imp(sim, impWindowTitle());
    EXPECT_TRUE(imp.view()->state().showPhase);
    EXPECT_TRUE(child<QAction>(&imp, "actPhase")->isChecked());

    // The map is filled by a recalculation, asked for once the window is in map mode (whoever
    // recalculates then asks for its map); back on the chart another one converts the drivers'
    // curves, which the map did not need.
    int recalcs = 0;
    // -1 matches neither mode, so the checks below also fail if the callback did not run.
    int modeAtRecalc = -1;
    // The callback needs the window it is passed to, which does not exist yet; it goes through
    // this pointer, set right after construction. The constructor must therefore not ask for a
    // recalculation, as the pointer would still be null.
    ResponseWindow* frp = nullptr;
    ResponseWindow fr(sim, Plane::V, vfrWindowTitle(), [&] {
        ++recalcs;
        modeAtRecalc = int(frp->viewFR()->mode());
    });
    frp = &fr;
    fr.show();
    child<QAction>(&fr, "actMap")->trigger();
    EXPECT_EQ(fr.viewFR()->mode(), ViewMode::PolarMap);
    EXPECT_EQ(recalcs, 1);
    // The mode is sampled inside the callback, so this fails if the window asks for the
    // recalculation before it has switched.
    EXPECT_EQ(modeAtRecalc, 1);
    child<QAction>(&fr, "actChart")->trigger();
    EXPECT_EQ(fr.viewFR()->mode(), ViewMode::Chart);
    EXPECT_EQ(recalcs, 2);
    EXPECT_EQ(modeAtRecalc, 0);
}

TEST_F(Windows, PolarSelectorKeepsTheAngleByLabel)
{
    setAngles({0, 15, 30});
    ResponseWindow w(sim, Plane::H, hfrWindowTitle(), noRecalc());
    QComboBox* sel = w.polarSelector();
    ASSERT_EQ(sel->count(), 4);
    EXPECT_EQ(sel->itemText(0), "ALL");
    EXPECT_EQ(w.viewFR()->curves().size(), 6u);
    // Entry 0 is ALL, so the angles count from 1 and entry 3 is 30 degrees.
    sel->setCurrentIndex(3);
    EXPECT_EQ(w.view()->selectedPolar(), 3);
    EXPECT_EQ(w.viewFR()->curves().size(), 2u); // net and total at 30 degrees

    setAngles({-15, 0, 15, 30, 45}); // 30 is now the fourth angle
    w.rebuildPolarList();
    EXPECT_EQ(sel->currentText(), "30");
    EXPECT_EQ(w.view()->selectedPolar(), 4);
    for (const DisplayBlock* b : w.viewFR()->curves())
        EXPECT_EQ(b->curve->angleIndex, 4);

    setAngles({0, 15}); // 30 is gone
    w.rebuildPolarList();
    EXPECT_EQ(sel->currentText(), "ALL");
    // A label that no longer exists falls back to ALL, not to whichever angle now has the old
    // index: two angles with two curves each give four.
    EXPECT_EQ(w.view()->selectedPolar(), 0);
    EXPECT_EQ(w.viewFR()->curves().size(), 4u);
}

TEST_F(Windows, DriversTwiceShowsTheSameCurves)
{
    setAngles({0, 15, 30});
    ResponseWindow w(sim, Plane::H, hfrWindowTitle(), noRecalc());
    // A copy, since the toggles change the view's own list. The comparison at the end is between
    // pointers, so the same blocks must return in the same order, not merely equal curves.
    const std::vector<const DisplayBlock*> before = w.viewFR()->curves();
    QAction* drivers = child<QAction>(&w, "actDrivers");
    drivers->trigger();
    EXPECT_EQ(w.viewFR()->curves().size(), 3u); // totals only
    drivers->trigger();
    EXPECT_EQ(w.viewFR()->curves(), before);
    EXPECT_TRUE(drivers->isChecked());
}

TEST_F(Windows, OptionsDialogFieldsFollowTheirSwitches)
{
    ResponseWindow w(sim, Plane::H, hfrWindowTitle(), noRecalc());
    w.viewFR()->frOptions().hidePhase = false;
    // The field shows 105 as "1e+02", and accepting the dialog reads that text back, which is why
    // refSPL is 100 afterwards.
    w.viewFR()->mapOptions().refSPL = 105;
    bool checked = false;
    onDialog<ResponseOptionsDialog>([&](ResponseOptionsDialog* dlg) {
        EXPECT_EQ(dlg->windowTitle(), "Frequency Response View - Options");
        auto* hide = child<QCheckBox>(dlg, "chkHidePhase");
        auto* threshold = child<QLineEdit>(dlg, "hidePhaseTreshold");
        EXPECT_EQ(hide->text(), "Hide phase for gain below:");
        EXPECT_FALSE(hide->isChecked());
        EXPECT_FALSE(threshold->isEnabled());
        EXPECT_EQ(threshold->text(), "-30");
        hide->click();
        EXPECT_TRUE(threshold->isEnabled());

        // Each field with its switch, from the start and after every toggle.
        const std::pair<const char*, const char*> pairs[] = {
            {"chkOffsetPol", "polOffset"}, {"chkHidePhase", "hidePhaseTreshold"}, {"chkDrawContours", "countourStep"},
            {"btnFixedMap", "maxFixed"},   {"btnFixedMap", "minFixed"},           {"btnFixedMap", "refSPL"},
            {"btnAutoMap", "autoRange"},
        };
        for (const auto& [box, field] : pairs)
            EXPECT_EQ(child<QAbstractButton>(dlg, box)->isChecked(), child<QLineEdit>(dlg, field)->isEnabled())
                << field;
        // Clicking the fixed scale also releases the automatic one, so the second round covers
        // fields that became enabled and one that became disabled.
        child<QRadioButton>(dlg, "btnFixedMap")->click();
        child<QCheckBox>(dlg, "chkDrawContours")->click();
        for (const auto& [box, field] : pairs)
            EXPECT_EQ(child<QAbstractButton>(dlg, box)->isChecked(), child<QLineEdit>(dlg, field)->isEnabled())
                << field;

        auto* ref = child<QLineEdit>(dlg, "refSPL");
        EXPECT_EQ(ref->text(), "1e+02");
        EXPECT_EQ(child<QLineEdit>(dlg, "minFixed")->text(), "-33");
        EXPECT_EQ(child<QLineEdit>(dlg, "polOffset")->text(), "1");
        // setText() works on a disabled field too. The step is read on accept even though contours
        // were just switched off, and text that is no number gives 0.
        child<QLineEdit>(dlg, "countourStep")->setText("six");
        child<QComboBox>(dlg, "layout")->setCurrentIndex(MapLayoutMirror);
        checked = true;
        dlg->accept();
    });
    w.showOptions();
    ASSERT_TRUE(checked);
    const MapOptions& m = w.viewFR()->mapOptions();
    EXPECT_EQ(m.refSPL, 100);
    EXPECT_FALSE(m.autoScale);
    EXPECT_FALSE(m.drawContours);
    EXPECT_EQ(m.contourStep, 0); // not a number
    EXPECT_EQ(m.layout, MapLayoutMirror);
    EXPECT_TRUE(w.viewFR()->frOptions().hidePhase);

    onDialog<ResponseOptionsDialog>([](ResponseOptionsDialog* dlg) {
        child<QCheckBox>(dlg, "chkDrawGrid")->click();
        dlg->reject();
    });
    w.showOptions();
    EXPECT_TRUE(w.viewFR()->mapOptions().drawGrid); // Cancel changes nothing
}

TEST_F(Windows, AxisDialogRefusesRangesThatCannotBeDrawn)
{
    GainWindow w(sim, gainWindowTitle());
    PlotView* view = w.view();
    onDialog<AxisDialog>([](AxisDialog* dlg) {
        EXPECT_EQ(dlg->windowTitle(), "Axis Ranges");
        EXPECT_EQ(child<QComboBox>(dlg, "freq_min")->currentText(), "50");
        EXPECT_EQ(child<QComboBox>(dlg, "freq_max")->count(), 13);
        EXPECT_EQ(child<QSpinBox>(dlg, "amp_max")->value(), 10);
        child<QComboBox>(dlg, "freq_min")->setEditText("0");
        dlg->reject();
    });
    view->setAxis();
    EXPECT_EQ(view->state().freqMin, 50); // cancelled

    int refusals = 0;
    onDialog<AxisDialog>([&](AxisDialog* dlg) {
        auto* fmin = child<QComboBox>(dlg, "freq_min");
        auto* problem = child<QLabel>(dlg, "lblProblem");
        // A refused accept() leaves the dialog open with a message, so one dialog can take all
        // four texts in turn. 20000 is a proper frequency by itself and is refused here all the
        // same.
        for (const char* text : {"0", "abc", "20000", "-5"}) {
            fmin->setEditText(QString::fromLatin1(text));
            dlg->accept();
            EXPECT_TRUE(dlg->isVisible()) << text;
            EXPECT_FALSE(problem->text().isEmpty()) << text;
            ++refusals;
        }
        // With the frequency valid again, the next refusal can come only from the equal
        // amplitudes, 10 and 10.
        fmin->setEditText("100");
        child<QSpinBox>(dlg, "amp_min")->setValue(10); // equal to the maximum
        dlg->accept();
        EXPECT_TRUE(dlg->isVisible());
        child<QSpinBox>(dlg, "amp_min")->setValue(-30);
        dlg->accept();
    });
    view->setAxis();
    // Also proves that the callback ran and got through the whole list.
    EXPECT_EQ(refusals, 4);
    EXPECT_EQ(view->state().freqMin, 100);
    EXPECT_EQ(view->state().ampMin, -30);
    EXPECT_EQ(view->state().ampMax, 10);
}

TEST_F(Windows, ImagesShowWhatTheWindowsShow)
{
    // A fresh window's view against an image rendered from the stored ranges alone, the way
    // quillborne-cli render does it.
    setAngles({0, 15, 30, 45, 60});
    ResponseCurve& imp = sim.impedanceStore.curve(keys::inputImpedance());
    imp.kind = CurveKind::TotalImpedance;
    imp.values.assign(sim.gridSize(), Complex(6.0, 2.0));
    imp.touch();
    updateDisplay(sim.impedanceStore, sim.SPLref());
    {
        // Written before the windows are constructed, since that is when they read their ranges.
        // The group is the window title, the same name readRanges() is given below, so both
        // pictures depend on these two values.
        QSettings store = settings::store();
        store.setValue("Horizontal Frequency Response/amp_min", 40);
        store.setValue("Impedance/amp_max", 20);
    }
    ResponseWindow fr(sim, Plane::H, hfrWindowTitle(), noRecalc());
    GainWindow gain(sim, gainWindowTitle());
    ImpedanceWindow impWindow(sim, impWindowTitle());
    struct Case {
        PlotWindow* window;
        const ResponseStore& store;
        ViewKind kind;
        int mode;
    } cases[] = {
        {&fr, sim.resultStore, ViewKind::Response, 0},
        {&fr, sim.resultStore, ViewKind::Response, 1},
        {&gain, sim.resultStore, ViewKind::Gain, 0},
        {&impWindow, sim.impedanceStore, ViewKind::Impedance, 0},
    };
    // The order of the cases matters: the response window is compared as a chart first, because
    // viewMap() leaves it in map mode.
    for (const Case& c : cases) {
        c.window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(c.window));
        if (c.mode == 1)
            fr.viewMap();
        PlotView* view = c.window->view();
        // Converted to the format renderViewImage() paints in, so that the images can be compared
        // directly. The sizes agree at a device pixel ratio of 1, because grab() returns device
        // pixels while view->size() is in logical ones.
        const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);

        PlotState s =
            makePlotState(c.kind, c.kind == ViewKind::Response ? std::optional<Plane>(Plane::H) : std::nullopt);
        QSettings store = settings::store();
        settings::readRanges(store, c.window->title(), s);
        s.mode = ViewMode(c.mode);
        EXPECT_EQ(renderViewImage(sim, c.store, s, view->size()), shown)
            << c.window->title().toStdString() << " " << c.mode;
    }
}

TEST_F(Windows, MapNeedsFourTotals)
{
    setAngles({0, 30, 60});
    ResponseWindow w(sim, Plane::H, hfrWindowTitle(), noRecalc());
    w.resize(700, 340);
    w.viewMap();
    EXPECT_FALSE(w.viewFR()->polarMap().raster().valid);
    const PlotScales& sc = w.view()->scales();
    QImage img = w.view()->grab().toImage();
    // The probe points are fixed offsets at a fixed window size. Without a map the pixel 75 left
    // of and 12 above the centre is white; once a fourth total allows a map, the same pixel must
    // have another colour.
    const QPoint centre(sc.left + sc.plotWidth / 2, sc.top + sc.plotHeight / 2);
    EXPECT_EQ(img.pixelColor(sc.left + 5, sc.top + 5), QColor(Qt::darkBlue));
    EXPECT_EQ(img.pixelColor(centre + QPoint(-75, -12)), QColor(Qt::white));

    setAngles({0, 30, 60, 90});
    w.viewMulti();
    w.viewMap(); // switching back to the map rebuilds it from the current totals
    EXPECT_TRUE(w.viewFR()->polarMap().raster().valid);
    img = w.view()->grab().toImage();
    EXPECT_NE(img.pixelColor(centre + QPoint(-75, -12)), QColor(Qt::white));
}

TEST_F(Windows, ClearedStoreIsNotPaintedFromStaleCurves)
{
    // Four angles are enough for a map, so there is a built one to go stale.
    setAngles({0, 15, 30, 45});
    ResponseWindow w(sim, Plane::H, hfrWindowTitle(), noRecalc());
    w.viewMap();
    sim.clearAllStores(false); // as File New does before any refresh
    w.viewFR()->buildMap();
    EXPECT_FALSE(w.viewFR()->polarMap().raster().valid);
    w.viewMulti();
    // grab() paints at once, without the window being shown, so a curve list left from before the
    // clearing would be used here.
    w.view()->grab();
    EXPECT_TRUE(w.view()->curves().empty());
}

TEST(TimeView, HoverReachAndReleaseSignals)
{
    Simulation sim;
    ResponseStore store;
    // The host owns the view and deletes it. It is declared after sim and store, so the view is
    // destroyed before the data it refers to.
    QWidget host;
    auto* view = new TimeView(&host, sim, store, Plane::H);
    view->resize(700, 300);
    host.resize(700, 300);
    view->setGateTimes(2, 7.5, false);
    view->placeMarkers();
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // Marker positions in pixels, valid once placeMarkers() has run for the final size; a resize
    // after this would make them outdated.
    const int startX = view->state().gate.gateStartX;
    const int endX = view->state().gate.gateEndX;
    const int y = 100;

    QTest::mouseMove(view, QPoint(startX + 5, y));
    EXPECT_EQ(view->gateDrag(), GateDrag::Start);
    EXPECT_EQ(view->cursor().shape(), Qt::SplitHCursor);
    // The reach is 5 pixels inclusive: 5 beside the marker takes hold of it, 6 does not.
    QTest::mouseMove(view, QPoint(startX + 6, y));
    EXPECT_EQ(view->gateDrag(), GateDrag::None);
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(view, QPoint(endX - 5, y));
    EXPECT_EQ(view->gateDrag(), GateDrag::End);

    // The spies start after the hovering, so they count signals from the drag alone.
    QSignalSpy left(view, &TimeView::updateLeftGate);
    QSignalSpy right(view, &TimeView::updateRightGate);
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(endX - 5, y));
    QTest::mouseMove(view, QPoint(endX + 40, y));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(endX + 40, y));
    EXPECT_EQ(left.count(), 0);
    EXPECT_EQ(right.count(), 1);
    const PlotScales& sc = view->scales();
    // The marker lands under the pointer: it was gripped 5 pixels to its left, yet ends at endX +
    // 40 and not at endX + 45. Pixels turn into time by taking off the offset and dividing by the
    // scale.
    EXPECT_NEAR(view->gateEnd(), (endX + 40 - sc.timeOffset) / sc.timeScale, 1e-9);
    EXPECT_EQ(view->gateStart(), 2);
    EXPECT_EQ(view->gateDrag(), GateDrag::End); // still over the marker it dropped
}
