// The slider step as the desktop program takes it: the main window on the three-way example at
// 2000 grid points with every result window open (the horizontal chart with its phase, the
// vertical polar map, gain, impedance, directivity; each view 1000 x 500), a capacitor's value
// changed as the tweak dialog changes it, then the window's recalculation, which repaints and
// shows every result window before it returns. One iteration is the time a drag's step takes
// from the new value to the windows showing it (on the offscreen platform).

#include "Document.h"
#include "MainWindow.h"
#include "PlotView.h"
#include "PlotWindow.h"
#include "ResponseView.h"
#include "ResponseWindow.h"
#include "SchematicEditor.h"
#include "SchematicModel.h"
#include "SettingsAside.h"
#include "Simulation.h"
#include "TweakValue.h"

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>

using namespace qb;

namespace {

bool waitUntilExposed(QWidget& w)
{
    QElapsedTimer clock;
    clock.start();
    while (!(w.windowHandle() && w.windowHandle()->isExposed()) && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return w.windowHandle() && w.windowHandle()->isExposed();
}

SimSettings settings2000()
{
    SimSettings s;
    s.freqPoints = 2000;
    return s;
}

void BM_WindowStep2000AllWindows(benchmark::State& state)
{
    Document doc(settings2000());
    const SchematicModel& model = doc.model();
    const Simulation& sim = doc.simulation();
    auto window = std::make_unique<MainWindow>(doc, QStringLiteral(QB_EXAMPLES "/three-way/three-way.xvr"));
    window->show();
    window->viewHFR();
    window->viewVFR();
    window->viewGain();
    window->viewImp();
    window->viewDirectivity();
    int open = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* plot = qobject_cast<PlotWindow*>(w);
        if (!plot || !plot->isVisible())
            continue;
        ++open;
        const QSize view = plot->view()->size();
        plot->resize(plot->size() + QSize(1000, 500) - view);
        if (!waitUntilExposed(*plot)) {
            state.SkipWithError("a result window was not shown");
            return;
        }
        if (auto* fr = qobject_cast<ResponseWindow*>(plot)) {
            const bool vertical = fr->viewFR()->plane() == Plane::V;
            fr->findChild<QAction*>(vertical ? QStringLiteral("actMap") : QStringLiteral("actPhase"))->trigger();
        }
    }
    PartItem* capacitor = nullptr;
    for (const auto& p : model.parts)
        if (!capacitor && p->kind == ItemKind::Capacitor)
            capacitor = p.get();
    if (open != 5 || !capacitor || !sim.solver.networkActive) {
        state.SkipWithError("the three-way example did not open with its five result windows");
        return;
    }
    const double base = valueNumber(capacitor->capacitance);
    const QString values[2] = {tweakText(tweakedValue(base, 1)), tweakText(tweakedValue(base, -1))};
    int k = 0;
    for (auto _ : state) {
        doc.setPartValue(*capacitor, values[k], Solve::DragStep); // a drag's step, as the tweak dialog asks
        k ^= 1;
        QCoreApplication::processEvents(); // repaints still queued, as the event loop would run them
    }
    state.counters["windows"] = open;
}
BENCHMARK(BM_WindowStep2000AllWindows)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The windows keep their places and options in the settings: never the user's.
    QTemporaryDir settingsDir;
    qbtest::keepSettingsIn(settingsDir.path());
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(resources);
    qbtest::useCNumbers();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
