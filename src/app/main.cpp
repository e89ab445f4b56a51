// The desktop program: the main window over one schematic and one simulation.

#include "MainWindow.h"
#include "engine/Settings.h"
#include "engine/Simulation.h"
#include "engine/Solver.h"
#include "schematic/SchematicModel.h"

#include <QApplication>
#include <QSettings>
#include <QStringList>
#include <clocale>
#include <cstdio>
#include <memory>

using namespace qb;

namespace {

SimSettings readStartupSettings()
{
    QSettings store(QString::fromLatin1(settings::organisation()), QString::fromLatin1(settings::application()));
    QString note;
    const SimSettings s = settings::readSimSettings(store, &note);
    if (!note.isEmpty())
        std::printf("%s\n", note.toLocal8Bit().constData());
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    Q_INIT_RESOURCE(resources);
    // Held by pointer so that it can be destroyed explicitly below, after the window. It is built
    // before setlocale because on Unix its constructor sets the locale from the environment.
    auto app = std::make_unique<QApplication>(argc, argv);
    // Project and measurement files use '.' decimals whatever the user's locale is.
    std::setlocale(LC_NUMERIC, "C");

    const QStringList args = QCoreApplication::arguments();
    // Only the first argument is used. Without one the window gets an empty path.
    const QString projectPath = args.size() > 1 ? args.at(1) : QString();

    Simulation sim(readStartupSettings());
    sim.ensureTotals();
    SchematicModel model;

    // The window works on model and sim by reference, so both are declared before it.
    auto window = std::make_unique<MainWindow>(model, sim, projectPath);
    window->show();
    app->exec();

    sim.clearAllStores(true);
    releaseSolverBuffers(sim);
    sim.flags.hMapShown = false;
    sim.flags.vMapShown = false;
    // The window goes before the application object, since widgets must not outlive QApplication.
    window.reset();
    app.reset();
    return 0;
}
