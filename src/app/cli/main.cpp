// quillborne-cli: the simulation core without a window, for scripts, tests and benchmarks.

#include "Export.h"

#include "app/ProjectFile.h"
#include "engine/Settings.h"
#include "engine/Simulation.h"
#include "schematic/SchematicModel.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStringList>
#include <clocale>
#include <cstdio>

using namespace qb;

namespace {

const char* usageText()
{
    return "Usage:\n"
           "  quillborne-cli export PROJECT.xvr --out DIR [--freq-min F] [--freq-max F]\n"
           "                        [--freq-points N] [--spl-ref DB] [--no-optimize]\n"
           "\n"
           "export  loads the project with every measurement file it names, simulates the\n"
           "        network and writes each curve (measured and simulated) in display form, one\n"
           "        text file per curve, into DIR. Exit status 2 when the network is inactive.\n";
}

// Returns the exit status for a wrong command line, so a caller can print and leave in one
// statement. Without a problem only the usage text is printed.
int usage(const char* problem = nullptr)
{
    if (problem)
        std::fprintf(stderr, "quillborne-cli: %s\n\n", problem);
    std::fputs(usageText(), stderr);
    return 64;
}

// Filled by parseExport. The settings are assigned only when parsing succeeds.
struct ExportArgs {
    QString project;
    QString out;
    SimSettings settings;
};

// Moves i onto the value, so the caller's loop continues behind it. When the option is the last
// argument i stays put and the result is false.
bool numberArg(const QStringList& args, int& i, double& value)
{
    if (i + 1 >= args.size())
        return false;
    bool ok = false;
    value = args[++i].toDouble(&ok);
    return ok;
}

// Parses the export arguments; the settings store gives the defaults that options override.
bool parseExport(const QStringList& args, ExportArgs& a, QString& problem)
{
    QSettings store(QString::fromLatin1(settings::organisation()), QString::fromLatin1(settings::application()));
    // Overrides are adjusted together with the stored values.
    SimSettings s = settings::readRawSimSettings(store);
    // Starts at 1 because args[0] is the command word. Options and the project may come in any
    // order, and a repeated option overrides the earlier one.
    for (int i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        double v = 0.0;
        if (arg == QLatin1String("--out")) {
            if (i + 1 >= args.size()) {
                problem = QStringLiteral("--out needs a folder");
                return false;
            }
            a.out = args[++i];
        } else if (arg == QLatin1String("--freq-min") || arg == QLatin1String("--freq-max")
                   || arg == QLatin1String("--freq-points") || arg == QLatin1String("--spl-ref")) {
            if (!numberArg(args, i, v)) {
                problem = arg + QStringLiteral(" needs a number");
                return false;
            }
            // The point count is clamped before the cast, since converting a double outside the
            // range of int is undefined. "1e12" becomes 1000000000 and then goes through adjust
            // like other values.
            if (arg == QLatin1String("--freq-min"))
                s.freq0 = v;
            else if (arg == QLatin1String("--freq-max"))
                s.freq1 = v;
            else if (arg == QLatin1String("--freq-points"))
                s.freqPoints = static_cast<int>(qBound(-1e9, v, 1e9));
            else
                s.splRef = v;
        } else if (arg == QLatin1String("--no-optimize")) {
            s.optimizeCircuit = false;
        } else if (arg.startsWith(QLatin1String("--"))) {
            problem = QStringLiteral("unknown option ") + arg;
            return false;
        } else if (a.project.isEmpty()) {
            // The first argument that is no option is the project, and a second one is an error.
            a.project = arg;
        } else {
            problem = QStringLiteral("more than one project given");
            return false;
        }
    }
    if (a.project.isEmpty() || a.out.isEmpty()) {
        problem = QStringLiteral("export needs a project and --out DIR");
        return false;
    }
    const QString note = s.adjust();
    if (!note.isEmpty())
        std::printf("%s\n", note.toLocal8Bit().constData());
    a.settings = s;
    return true;
}

// The exit status is 64 for wrong arguments, 1 when the project cannot be opened or a curve cannot
// be written, 2 for an inactive network and 0 otherwise.
int runExport(const QStringList& args)
{
    ExportArgs a;
    QString problem;
    if (!parseExport(args, a, problem))
        return usage(problem.toLocal8Bit().constData());

    Simulation sim(a.settings);
    sim.ensureTotals();
    // As if both response windows and the impedance window were open.
    sim.flags.hfrShown = true;
    // The shown flags have to be set before loadProject, because the recalculation takes place
    // inside it.
    sim.flags.vfrShown = true;
    sim.flags.impShown = true;
    SchematicModel model;
    LoadReport report;
    if (loadProject(model, sim, a.project, &report) != 0) {
        std::fprintf(stderr, "quillborne-cli: %s\n", report.error.toLocal8Bit().constData());
        return 1;
    }
    // Entries in this list neither stop the export nor change the exit status.
    for (const ReadProblem& p : report.dataFiles)
        std::fprintf(stderr, "quillborne-cli: cannot read %s\n", p.text().toLocal8Bit().constData());

    QString error;
    const int written = exportCurves(sim, a.out, &error);
    if (written < 0) {
        std::fprintf(stderr, "quillborne-cli: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    std::printf("%d curves written to %s\n", written, a.out.toLocal8Bit().constData());
    // Tested after the export, so the curves that are valid without a simulation have been written
    // even when the status is 2.
    if (!sim.solver.networkActive) {
        std::fprintf(stderr, "quillborne-cli: the network is inactive: no simulated results\n");
        return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before setlocale: on Unix the constructor takes the locale from the environment
    // and would undo the "C" setting.
    QCoreApplication app(argc, argv);
    // Measurement and project files use '.' decimals whatever the user's locale is.
    std::setlocale(LC_NUMERIC, "C");
    // Drops the program name, so args[0] is the command.
    const QStringList args = QCoreApplication::arguments().mid(1);
    // A call without arguments is an error and prints to stderr with 64. Asked-for help goes to
    // stdout with 0.
    if (args.isEmpty() || args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h")) {
        std::fputs(usageText(), args.isEmpty() ? stderr : stdout);
        return args.isEmpty() ? 64 : 0;
    }
    if (args[0] == QLatin1String("export"))
        return runExport(args);
    return usage("unknown command");
}
