// The example project through the plot windows, wired to the recalculation the way the main
// window wires them. Also leaves pictures of the windows in the build folder.
#include "ProjectFile.h"
#include "Recalc.h"
#include "Simulation.h"
#include "SchematicModel.h"
#include "WireCleanup.h"
#include "ResponseWindow.h"
#include "GainWindow.h"
#include "ImpedanceWindow.h"
#include "PolarMap.h"
#include "ResponseView.h"
#include "ViewSettings.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace qb;

namespace {

struct Desk {
    Simulation sim;
    SchematicModel model;
    std::unique_ptr<ResponseWindow> hfr;
    std::unique_ptr<ResponseWindow> vfr;
    std::unique_ptr<GainWindow> gain;
    std::unique_ptr<ImpedanceWindow> imp;
    RecalcHooks hooks;

    Desk()
    {
        hooks.markMapStale = [this](Plane plane) { (plane == Plane::H ? hfr : vfr)->viewFR()->buildMap(); };
        hooks.refreshViews = [this](bool, bool rebuild) {
            for (ResponseWindow* w : {hfr.get(), vfr.get()}) {
                if (!w || !w->isVisible())
                    continue;
                if (rebuild) {
                    w->view()->updateCurves(false);
                    w->rebuildPolarList();
                }
                w->update();
            }
            for (PlotWindow* w : {static_cast<PlotWindow*>(gain.get()), static_cast<PlotWindow*>(imp.get())}) {
                if (!w || !w->isVisible())
                    continue;
                if (rebuild)
                    w->view()->updateCurves(false);
                w->update();
            }
        };
    }

    // What the visible windows need, as the main window asks for it.
    RecalcRequest request() const
    {
        RecalcRequest r;
        r.sumH = hfr && hfr->isVisible();
        r.sumV = vfr && vfr->isVisible();
        r.mapH = r.sumH && hfr->viewFR()->mode() == ViewMode::PolarMap;
        r.mapV = r.sumV && vfr->viewFR()->mode() == ViewMode::PolarMap;
        r.impedance = imp && imp->isVisible();
        return r;
    }

    // As the editor does: a rebuild cleans the wires up first.
    Result<> recalc(bool rebuild)
    {
        if (rebuild)
            cleanUpWires(model);
        return recalculate(model, sim, rebuild, request(), hooks);
    }

    template <typename W>
    void open(std::unique_ptr<W>& w, std::function<W*()> make)
    {
        if (!w)
            w.reset(make());
        w->resize(760, 340);
        w->show();
        recalc(false);
        w->view()->updateCurves(false);
    }
};

// Presses a toolbar button of the window.
void press(QWidget* window, const char* action)
{
    QAction* a = window->findChild<QAction*>(QLatin1String(action));
    ASSERT_NE(a, nullptr) << action;
    a->trigger();
}

void save(QWidget* w, const char* name)
{
#ifdef QB_SCREENSHOTS
    QDir().mkpath(QStringLiteral(QB_SCREENSHOTS));
    w->grab().save(QDir(QStringLiteral(QB_SCREENSHOTS)).filePath(QLatin1String(name)));
#else
    Q_UNUSED(w);
    Q_UNUSED(name);
#endif
}

} // namespace

TEST(ExampleProject, ResultsInEveryWindow)
{
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    // The size a desktop uses, rather than the offscreen platform's large default.
    const QFont appFont = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));

    Desk d;
    d.sim.ensureTotals();
    ASSERT_TRUE(loadProject(d.model, d.sim, QStringLiteral(QB_EXAMPLES "/two-way/two-way.xvr")).ok());
    ASSERT_TRUE(d.recalc(true).ok());
    ASSERT_TRUE(d.sim.solver.networkActive);

    d.open<ResponseWindow>(
        d.hfr, [&] { return new ResponseWindow(d.sim, Plane::H, hfrWindowTitle(), [&] { d.recalc(false); }); });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.hfr.get()));
    d.hfr->rebuildPolarList();
    EXPECT_EQ(d.hfr->polarSelector()->count(), 8); // ALL and seven angles
    // Two drivers' net responses and the total at each of the seven angles.
    EXPECT_EQ(d.hfr->view()->curves().size(), 21u);
    press(d.hfr.get(), "actLabels");
    EXPECT_TRUE(d.hfr->view()->state().showLabels);
    save(d.hfr.get(), "hfr.png");

    // Half a plane of angles, 0 to 90 degrees: the mirror layout shows the whole plane.
    d.hfr->viewFR()->mapOptions().layout = MapLayoutMirror;
    press(d.hfr.get(), "actMap");
    EXPECT_TRUE(d.request().mapH);
    EXPECT_TRUE(d.hfr->viewFR()->polarMap().raster().valid);
    EXPECT_EQ(d.hfr->viewFR()->polarMap().mapTotals().size(), 7u);
    save(d.hfr.get(), "hmap.png");

    d.open<ResponseWindow>(
        d.vfr, [&] { return new ResponseWindow(d.sim, Plane::V, vfrWindowTitle(), [&] { d.recalc(false); }); });
    d.vfr->rebuildPolarList();
    d.vfr->polarSelector()->setCurrentText(QStringLiteral("0"));
    EXPECT_EQ(d.vfr->view()->selectedPolar(), 3);
    EXPECT_EQ(d.vfr->view()->curves().size(), 3u);
    press(d.vfr.get(), "actPhase");
    press(d.vfr.get(), "actLabels");
    save(d.vfr.get(), "vfr.png");
    press(d.vfr.get(), "actMap");
    EXPECT_TRUE(d.vfr->viewFR()->polarMap().raster().valid);
    save(d.vfr.get(), "vmap.png");

    d.open<GainWindow>(d.gain, [&] { return new GainWindow(d.sim, gainWindowTitle()); });
    EXPECT_EQ(d.gain->view()->curves().size(), 2u);
    press(d.gain.get(), "actLabels");
    save(d.gain.get(), "gain.png");

    d.open<ImpedanceWindow>(d.imp, [&] { return new ImpedanceWindow(d.sim, impWindowTitle()); });
    EXPECT_EQ(d.sim.impedanceStore.find(keys::inputImpedance())->display.points.size(), d.sim.gridSize());
    EXPECT_EQ(d.imp->view()->curves().size(), 3u); // two drivers and the input impedance
    press(d.imp.get(), "actLabels");
    save(d.imp.get(), "impedance.png");

    // A tweak-like recalculation keeps every window's curves.
    EXPECT_TRUE(d.recalc(false).ok());
    EXPECT_EQ(d.gain->view()->curves().size(), 2u);
    QApplication::setFont(appFont);
}
