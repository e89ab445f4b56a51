// quillborne-cli: the simulation core without a window, for scripts, tests and benchmarks.

#include "CliOptions.h"
#include "Convert.h"
#include "Export.h"
#include "Optimise.h"
#include "ProgramInfo.h"
#include "Render.h"

#include "ProjectFile.h"
#include "Settings.h"
#include "Simulation.h"
#include "Converter.h"
#include "SchematicModel.h"
#include "Placement.h"
#include "Recalc.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSettings>
#include <QStringList>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

using namespace qb;

// render runs on Qt's offscreen platform, whose plugin leaks a little at exit; keep
// LeakSanitizer builds from failing on it.
extern "C" const char* __lsan_default_suppressions();
// The sanitizer's runtime finds this function by its name, so it needs C linkage and must stay
// outside the unnamed namespace below.
extern "C" const char* __lsan_default_suppressions() { return "leak:libqoffscreen.so\n"; }

namespace {

// Shared by --help, which prints it to standard output, and usage(), which prints it to standard
// error. It repeats values held elsewhere, such as the 700x300 of RenderArgs and the exit statuses
// of resultStatus, so a change there needs one here.
const char* usageText()
{
    return "Usage:\n"
           "  quillborne-cli export PROJECT.xvr --out DIR [--freq-min F] [--freq-max F]\n"
           "                        [--freq-points N] [--spl-ref DB] [--no-optimize]\n"
           "                        [--listening-distance M]\n"
           "  quillborne-cli render PROJECT.xvr --out DIR [--size WxH] [--format png|svg]\n"
           "                        [--listening-distance M]\n"
           "  quillborne-cli convert IN... --out DIR [--kind response|impedance] [--angle-from-name]\n"
           "                         [--tail-low DB_PER_OCT] [--tail-high DB_PER_OCT]\n"
           "  quillborne-cli optimise PROJECT.xvr --out NEW.xvr [--search] [--seed N]\n"
           "                          [--series none|E6|E12|E24]\n"
           "  quillborne-cli --help | --version\n"
           "\n"
           "export   loads the project with every measurement file it names, simulates the\n"
           "         network and writes each curve (measured and simulated) in display form, one\n"
           "         text file per curve, into DIR, with the directivity curves (@ON, @LW, @ER,\n"
           "         @SP, @PIR, @ERDI, @SPDI, @Floor, @Ceiling, @FrontWall, @SideWall, @RearWall;\n"
           "         the indices in dB with phase 0). Exit status 2 when the network is inactive.\n"
           "render   loads and solves the project and writes the result plots as the windows show\n"
           "         them: hfr.png, vfr.png, hmap.png, vmap.png, gain.png, impedance.png and\n"
           "         directivity.png (default size 700x300); --format svg writes .svg files with\n"
           "         vector lines and text instead. Exit status 2 when the network is inactive.\n"
           "         With --listening-distance both sum the drivers for a listener M metres away\n"
           "         (0 for far away, else 0.1 to 100) instead of the project's distance.\n"
           "convert  reads measurement exports (comma, semicolon, tab or space separated, decimal\n"
           "         commas, headers and comments, empty cells, one column per angle, curves side\n"
           "         by side with their own frequencies, named curves) and writes standard\n"
           "         three-column files into DIR: <name>_h<angle>.frd for responses (angle 0, the\n"
           "         angle in the column names, or with --angle-from-name the one in the file\n"
           "         name), <name>_<curve>_h0.frd for named curves, <name>.zma for impedances.\n"
           "         Files without phase get the minimum phase, the magnitude falling beyond the\n"
           "         data at the tail slopes (default 12 dB/oct).\n"
           "optimise varies the parts of the project's optimiser set-up (its X optimise-... lines)\n"
           "         towards its targets: one refinement from the current values, or with --search\n"
           "         a search from many starts (the same --seed, default 1, gives the same result),\n"
           "         then rounds to the series (default: the project's, else none). Prints the\n"
           "         values and the costs and writes the project with the rounded values to NEW.xvr.\n"
           "         Exit status 2 when the network is inactive, 64 without a set-up.\n";
}

// Prints the problem, if there is one, then the whole help, and returns the exit status so that
// callers can write "return usage(...)". The text is used before the call returns, so a pointer
// into a temporary byte array is fine.
int usage(const char* problem = nullptr)
{
    if (problem)
        std::fprintf(stderr, "quillborne-cli: %s\n\n", problem);
    std::fputs(usageText(), stderr);
    return 64;
}

// What parseExport hands to runExport. An empty listeningDistance means that the project's own
// distance stands, which 0 could not express because 0 is a valid distance (far away).
struct ExportArgs {
    QString project;
    QString out;
    SimSettings settings;
    std::optional<double> listeningDistance;
};

// The --listening-distance option, for export and render.
CliOption listeningDistanceOption(std::optional<double>& target)
{
    // The handler keeps a reference to target, so the option must not outlive the arguments struct
    // it fills. A refused value leaves target as it was.
    return {"--listening-distance", " needs 0 (far away) or 0.1 to 100 metres", takeNumber([&target](double v) {
                if (!listeningDistanceProblem(v).isEmpty())
                    return false;
                target = v;
                return true;
            })};
}

// Parses the export arguments; the settings store gives the defaults that options override.
bool parseExport(const QStringList& args, ExportArgs& a, QString& problem)
{
    QSettings store = settings::store();
    // Overrides are adjusted together with the stored values.
    SimSettings s = settings::readRawSimSettings(store);
    // The handlers write straight into s and a, so a setting without an option keeps its stored
    // value.
    const std::vector<CliOption> options = {
        {"--out", " needs a folder", storeText(a.out)},
        {"--freq-min", " needs a number", storeNumber(s.freq0)},
        {"--freq-max", " needs a number", storeNumber(s.freq1)},
        {"--freq-points", " needs a whole number from 100 to 2000", takeNumber([&s](double v) {
             // Written as a negated range so that NaN is refused too. The floor test then turns
             // down fractions: 250 passes, 250.5 does not. After both tests the cast to int is
             // exact.
             if (!(v >= MinFreqPoints && v <= MaxFreqPoints) || v != std::floor(v))
                 return false;
             s.freqPoints = static_cast<int>(v);
             return true;
         })},
        {"--spl-ref", " needs a number", storeNumber(s.splRef)},
        {"--no-optimize", nullptr, setFlag(s.optimizeCircuit, false)},
        listeningDistanceOption(a.listeningDistance),
    };
    if (!parseArgs(args, options, oneProject(a.project), problem))
        return false;
    // Both strings start out empty, so an empty one here means that the argument was not given.
    if (a.project.isEmpty() || a.out.isEmpty()) {
        problem = QStringLiteral("export needs a project and --out DIR");
        return false;
    }
    // Runs once after the last option, so limits that depend on each other are judged as a set and
    // the order of the options does not matter. A note is information on standard output and does
    // not stop the export.
    const QString note = s.adjust();
    if (!note.isEmpty())
        std::printf("%s\n", note.toLocal8Bit().constData());
    // Copied after adjust(), so the simulation gets the adjusted values; on the failing returns
    // above a.settings keeps its defaults.
    a.settings = s;
    return true;
}

// The prefix goes directly before the problem's text, so it brings its own trailing space or
// colon, as in "cannot read " and "note: ".
void printProblem(const char* prefix, const Problem& p)
{
    std::fprintf(stderr, "quillborne-cli: %s%s\n", prefix, p.text().toLocal8Bit().constData());
}

// Loads the project and solves it for every curve the commands write: both planes' sums, the
// impedances and the directivity. A listening distance given replaces the project's. Lists on
// standard error what could not be loaded and what the solve met short of failing, on standard
// output what the directivity lacks (unless directivityNotes is false: the optimiser's table
// stands alone); `solved` is the solve's outcome, `partial` whether lines of the project were
// left out. False when the project cannot be read.
bool loadSolved(SchematicModel& model, Simulation& sim, const QString& project, std::optional<double> listeningDistance,
                Result<>& solved, bool& partial, bool directivityNotes = true)
{
    sim.ensureTotals();
    // A result that is ok can still carry problems, which are listed below; one that is not ok
    // must hold at least one error, since firstError() is dereferenced. On that return solved and
    // partial keep the caller's values.
    const Result<LoadReport> loaded = loadProject(model, sim, project);
    if (!loaded.ok()) {
        printProblem("", *loaded.firstError());
        return false;
    }
    partial = loaded.value.partial;
    for (const Problem& p : loaded.problems) {
        // Problems on the project's own path say what of it was dropped; the others name the
        // measurement files.
        if (p.file == project) {
            printProblem("", p);
            continue;
        }
        // A note does not mean that the file failed to load, so it must not get the "cannot read"
        // prefix below.
        if (p.severity == Problem::Severity::Note) {
            printProblem("note: ", p);
            continue;
        }
        printProblem("cannot read ", p);
        // A file in another program's layout: the conversion it needs, nothing written for it.
        if (const ConversionReport* c = loaded.value.conversionOf(p.file)) {
            // Picks the options of the suggested command: an impedance file has no angle, so
            // --angle-from-name is proposed for responses alone.
            const bool impedance = c->kind == DataKind::Impedance;
            std::fprintf(stderr,
                         "quillborne-cli: %s needs converting (nothing was written for it); "
                         "'quillborne-cli convert %s --out DIR' would read it:\n%s",
                         p.file.toLocal8Bit().constData(),
                         impedance ? "--kind impedance" : "--kind response --angle-from-name",
                         c->text(nullptr).toLocal8Bit().constData());
        }
    }
    // Has to come after loading, which brings in the project's own distance, and before
    // recalculate, which works from the model. The change is made in memory.
    if (listeningDistance)
        model.listeningDistance = *listeningDistance;
    // The outcome is kept whole for the caller: resultStatus later takes the reason for an
    // inactive network from it.
    solved = recalculate(model, sim, true, RecalcRequest::allCurves());
    // Errors are passed over here because resultStatus reports their reason; printing them too
    // would say the same thing twice.
    for (const Problem& p : solved.problems) {
        if (!p.isError())
            printProblem("", p);
    }
    // What the directivity curves lack is no fault of the files: part of the report.
    if (directivityNotes && sim.solver.networkActive) {
        for (const QString& note : sim.directivity.report().notes)
            std::printf("Directivity: %s\n", note.toLocal8Bit().constData());
    }
    // True even when the solve failed or the network is inactive. Callers must look at
    // sim.solver.networkActive, directly or through resultStatus.
    return true;
}

// Exit status after the results were written: 1 when lines of the project were left out (listed
// above), else 2, with the reason, when the network is inactive.
int resultStatus(const Simulation& sim, const ProblemList& solved, bool partial)
{
    // Tested first, so a project that was read in part gives 1 even if its network is inactive as
    // well.
    if (partial) {
        std::fprintf(stderr,
                     "quillborne-cli: the project was not read whole (see above): the results are of what "
                     "was read\n");
        return 1;
    }
    if (sim.solver.networkActive)
        return 0;
    const QString reason = solved.errorReason();
    // The reason is put in brackets when there is one. The temporary byte array behind constData()
    // lives until the end of this statement, so the pointer holds for the whole call.
    std::fprintf(stderr, "quillborne-cli: the network is inactive%s: no simulated results\n",
                 reason.isEmpty() ? "" : (" (" + reason + ')').toLocal8Bit().constData());
    return 2;
}

// What parseConvert hands to runConvert. Unlike the other commands, convert takes several inputs,
// kept in the order given.
struct ConvertArgs {
    QStringList inputs;
    QString out;
    ConvertOptions options;
};

// Parses the convert arguments.
bool parseConvert(const QStringList& args, ConvertArgs& a, QString& problem)
{
    // Slopes must be finite.
    const auto tail = [](double& target) {
        // The handler refers to the option's field itself, not to a copy, so the value lands in
        // the caller's ConvertArgs. Infinity and NaN are refused before target is touched.
        return takeNumber([&target](double v) {
            if (!std::isfinite(v))
                return false;
            target = v;
            return true;
        });
    };
    const std::vector<CliOption> options = {
        {"--out", " needs a folder", storeText(a.out)},
        {"--kind", " needs response or impedance",
         [&a](const QString& kind, QString&) {
             // The comparison is exact, so "Response" with a capital is refused. A refused word
             // leaves the kind unchanged.
             if (kind == QLatin1String("response"))
                 a.options.kind = DataKind::Response;
             else if (kind == QLatin1String("impedance"))
                 a.options.kind = DataKind::Impedance;
             else
                 return false;
             return true;
         }},
        {"--angle-from-name", nullptr, setFlag(a.options.angleFromName, true)},
        {"--tail-low", " needs a slope in dB per octave", tail(a.options.tailLow)},
        {"--tail-high", " needs a slope in dB per octave", tail(a.options.tailHigh)},
    };
    // Accepts any number of plain arguments, where the other commands use oneProject. Whether the
    // files exist is not checked here.
    const auto input = [&a](const QString& arg, QString&) {
        a.inputs << arg;
        return true;
    };
    if (!parseArgs(args, options, input, problem))
        return false;
    if (a.inputs.isEmpty() || a.out.isEmpty()) {
        problem = QStringLiteral("convert needs input files and --out DIR");
        return false;
    }
    return true;
}

// Needs no simulation and no stored settings: after parsing, the exit status is whatever
// convertFiles returns.
int runConvert(const QStringList& args)
{
    ConvertArgs a;
    QString problem;
    if (!parseConvert(args, a, problem))
        return usage(problem.toLocal8Bit().constData());
    return convertFiles(a.inputs, a.out, a.options);
}

// Parses, loads and solves, writes the curves, then works out the status. The curves are written
// before the network's state is judged, so with an inactive network the files are still produced
// and the status is 2.
int runExport(const QStringList& args)
{
    ExportArgs a;
    QString problem;
    if (!parseExport(args, a, problem))
        return usage(problem.toLocal8Bit().constData());

    Simulation sim(a.settings);
    SchematicModel model;
    Result<> solved;
    bool partial = false;
    if (!loadSolved(model, sim, a.project, a.listeningDistance, solved, partial))
        return 1;

    QString error;
    // A negative count signals failure, with the reason in error; 0 would count as success.
    const int written = exportCurves(sim, a.out, &error);
    if (written < 0) {
        std::fprintf(stderr, "quillborne-cli: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    // Printed ahead of the status, so the count appears even when the run ends with 1 or 2.
    std::printf("%d curves written to %s\n", written, a.out.toLocal8Bit().constData());
    return resultStatus(sim, solved, partial);
}

// What parseRender hands to runRender. It has no simulation settings because render takes those
// from the store; size and format hold the defaults for options not given.
struct RenderArgs {
    QString project;
    QString out;
    QSize size{700, 300};
    PictureFormat format = PictureFormat::Png;
    std::optional<double> listeningDistance;
};

// Parses WxH into size within the sizes a plot can take.
bool parseSize(const QString& text, QSize& size)
{
    // "700x300" splits into "700" and "300". The separator is a small x, so "700X300" stays in one
    // piece and is refused.
    const QStringList wh = text.split(QLatin1Char('x'));
    bool okW = false;
    bool okH = false;
    // The count is checked before indexing. With "700" or "7x3x2" neither toInt runs, both flags
    // stay false and the test below refuses the text.
    const int w = wh.size() == 2 ? wh[0].toInt(&okW) : 0;
    const int h = wh.size() == 2 ? wh[1].toInt(&okH) : 0;
    // A plot needs room for its margins; beyond 8000 px the images are mere memory.
    if (!okW || !okH || w < 200 || h < 100 || w > 8000 || h > 8000)
        return false;
    // Assigned after the checks, so a refused text leaves the previous size in place.
    size = QSize(w, h);
    return true;
}

bool parseRender(const QStringList& args, RenderArgs& a, QString& problem)
{
    const std::vector<CliOption> options = {
        {"--out", " needs a value", storeText(a.out)},
        {"--size", " needs a value",
         [&a](const QString& value, QString& reason) {
             if (parseSize(value, a.size))
                 return true;
             // Gives a more precise reason than the option's general text. The limits repeat those
             // tested in parseSize and must change with them.
             reason = QStringLiteral("--size needs WxH between 200x100 and 8000x8000");
             return false;
         }},
        {"--format", " needs png or svg",
         [&a](const QString& value, QString&) {
             if (value == QLatin1String("png"))
                 a.format = PictureFormat::Png;
             else if (value == QLatin1String("svg"))
                 a.format = PictureFormat::Svg;
             else
                 return false;
             return true;
         }},
        listeningDistanceOption(a.listeningDistance),
    };
    if (!parseArgs(args, options, oneProject(a.project), problem))
        return false;
    if (a.project.isEmpty() || a.out.isEmpty()) {
        problem = QStringLiteral("render needs a project and --out DIR");
        return false;
    }
    return true;
}

// The simulation settings the user stored; a note on standard output when one was unusable.
SimSettings storedSimSettings()
{
    // No options are laid over these values, so they are read ready for use, whereas parseExport
    // reads the raw ones and adjusts them itself.
    QSettings store = settings::store();
    QString note;
    SimSettings values = settings::readSimSettings(store, &note);
    if (!note.isEmpty())
        std::printf("%s\n", note.toLocal8Bit().constData());
    return values;
}

// Follows the same steps as runExport, but with the stored simulation settings and with pictures
// as the result. It needs the QApplication that main creates for this command.
int runRender(const QStringList& args)
{
    RenderArgs a;
    QString problem;
    if (!parseRender(args, a, problem))
        return usage(problem.toLocal8Bit().constData());

    Simulation sim(storedSimSettings());
    SchematicModel model;
    Result<> solved;
    bool partial = false;
    if (!loadSolved(model, sim, a.project, a.listeningDistance, solved, partial))
        return 1;

    QString error;
    // The plots are drawn with the view settings the user stored.
    QSettings store = settings::store();
    // The solve is finished by now; renderViews reads the simulation through a const reference and
    // takes its axis ranges from this store.
    const int written = renderViews(sim, store, a.out, a.size, &error, a.format);
    if (written < 0) {
        std::fprintf(stderr, "quillborne-cli: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    std::printf("%d pictures written to %s\n", written, a.out.toLocal8Bit().constData());
    return resultStatus(sim, solved, partial);
}

// What parseOptimise hands to runOptimise. seriesGiven tells "--series none" from no --series at
// all, in which case the project's own series applies.
struct OptimiseArgs {
    QString project;
    QString out;
    OptimiseOptions options;
    bool seriesGiven = false;
};

bool parseOptimise(const QStringList& args, OptimiseArgs& a, QString& problem)
{
    const std::vector<CliOption> options = {
        {"--out", " needs a file", storeText(a.out)},
        {"--search", nullptr, setFlag(a.options.search, true)},
        {"--seed", " needs a whole number from 0",
         [&a](const QString& value, QString&) {
             // ok turns false for text that is not a whole number and for one too large for 64
             // bits.
             bool ok = false;
             a.options.seed = value.toULongLong(&ok);
             return ok;
         }},
        {"--series", " needs none, E6, E12 or E24",
         [&a](const QString& value, QString&) {
             // Records that the option was present, whatever series it names; the value alone
             // could not show that.
             a.seriesGiven = true;
             return seriesFromText(value, a.options.series);
         }},
    };
    if (!parseArgs(args, options, oneProject(a.project), problem))
        return false;
    if (a.project.isEmpty() || a.out.isEmpty()) {
        problem = QStringLiteral("optimise needs a project and --out NEW.xvr");
        return false;
    }
    return true;
}

// Stricter than export and render: a project read in part or an inactive network ends the command
// before optimiseProject is called, so no new project is written from such a state.
int runOptimise(const QStringList& args)
{
    OptimiseArgs a;
    QString problem;
    if (!parseOptimise(args, a, problem))
        return usage(problem.toLocal8Bit().constData());

    Simulation sim(storedSimSettings());
    SchematicModel model;
    Result<> solved;
    bool partial = false;
    // There is no --listening-distance here, so the project's distance is used. The last argument
    // keeps the directivity notes off standard output, where the table of values goes.
    if (!loadSolved(model, sim, a.project, std::nullopt, solved, partial, false))
        return 1;
    if (partial) {
        // The new project would lose the lines left out.
        std::fprintf(stderr, "quillborne-cli: the project was not read whole (see above): nothing was optimised\n");
        return 1;
    }
    // partial is known to be false at this point and the network is inactive, so this prints the
    // reason and returns 2.
    if (!sim.solver.networkActive)
        return resultStatus(sim, solved, false);
    return optimiseProject(model, sim, a.project, a.out, a.options, a.seriesGiven);
}

} // namespace

// The order of the steps matters. The Qt platform has to be chosen before the application object
// exists, and LC_NUMERIC is set after it because on Unix Qt's constructor takes over the user's
// locale, which would undo an earlier setting.
int main(int argc, char** argv)
{
    // Rendering paints through the widget library (the polar map's Qwt) but needs no screen.
    const bool render = argc > 1 && std::strcmp(argv[1], "render") == 0;
    // A platform the user has set is respected; an empty variable counts as unset.
    if (render && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Lives until main returns, so it outlasts the simulation and the painting done in the run
    // functions. The commands that draw nothing get by without the widget application.
    const std::unique_ptr<QCoreApplication> app =
        render ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    // Measurement and project files use '.' decimals whatever the user's locale is.
    std::setlocale(LC_NUMERIC, "C");
    // Drops the program's name, so args[0] is the command. The run functions receive the list with
    // the command still in front.
    const QStringList args = QCoreApplication::arguments().mid(1);
    // The empty test comes first and guards args[0]. Running without arguments is a usage error,
    // with the text on standard error and status 64; asking for help is a success on standard
    // output.
    if (args.isEmpty() || args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h")) {
        std::fputs(usageText(), args.isEmpty() ? stderr : stdout);
        return args.isEmpty() ? 64 : 0;
    }
    if (args[0] == QLatin1String("--version") || args[0] == QLatin1String("-v")) {
        std::printf("quillborne-cli %s\n", program::version);
        return 0;
    }
    // Command names are matched exactly, and options are looked at by the command's own parser, so
    // the command has to come first.
    if (args[0] == QLatin1String("export"))
        return runExport(args);
    if (args[0] == QLatin1String("render"))
        return runRender(args);
    if (args[0] == QLatin1String("convert"))
        return runConvert(args);
    if (args[0] == QLatin1String("optimise"))
        return runOptimise(args);
    return usage("unknown command");
}
