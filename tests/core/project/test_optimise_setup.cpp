// The optimiser's set-up in the project file, and the set-up turned into a problem, run and
// applied on a bundled example.

#include "Optimisation.h"
#include "ProjectFile.h"
#include "Recalc.h"
#include "SchematicModel.h"
#include "Simulation.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

using namespace qb;

namespace {

using qb::test::copyFolder;
using qb::test::readAll;
using qb::test::writeAll;

const QString smallProject = QStringLiteral(QB_TEST_DATA "/project");

class CwdGuard {
public:
    explicit CwdGuard(const QString& dir)
        : m_old(QDir::currentPath())
    {
        QDir::setCurrent(dir);
    }
    ~CwdGuard() { QDir::setCurrent(m_old); }

private:
    QString m_old;
};

const QByteArray setupLines = "X optimise-part R1 1.5 24.25\n"
                              "X optimise-target Woofer@NetResp@H0 200 2000 2 0.5 file targets/my target.frd\n"
                              "X optimise-target @H0 100 10000 0.25 0 slope -0.1234567891\n"
                              "X optimise-impedance-floor 3.2 10\n"
                              "X optimise-series E24\n";

} // namespace

// The set-up is read, written back in the same lines (file paths relative to the project's
// folder wherever the program runs), and other extension lines are left to their readers.
TEST(OptimiseSetupFile, RoundTrip)
{
    QTemporaryDir dir;
    copyFolder(smallProject, dir.path());
    QDir(dir.path()).mkdir(QStringLiteral("targets"));
    const QByteArray base = readAll(dir.filePath(QStringLiteral("small.xvr")));
    ASSERT_FALSE(base.isEmpty());
    ASSERT_TRUE(writeAll(dir.filePath(QStringLiteral("targets/my target.frd")), "100 80 0\n1000 80 0\n"));
    ASSERT_TRUE(
        writeAll(dir.filePath(QStringLiteral("with.xvr")), base + "X a-later-keyword Woofer 0.1 0 0\n" + setupLines));

    QTemporaryDir elsewhere;
    CwdGuard cwd(elsewhere.path());
    SchematicModel model;
    Simulation sim;
    const Result<LoadReport> loaded = loadProject(model, sim, dir.filePath(QStringLiteral("with.xvr")));
    ASSERT_TRUE(loaded.ok());
    EXPECT_TRUE(loaded.problems.empty()) << loaded.problems.front().text().toStdString();
    const OptimiseSetup& s = model.optimise;
    ASSERT_EQ(s.parts.size(), 1u);
    EXPECT_EQ(s.parts[0].label, QStringLiteral("R1"));
    EXPECT_EQ(s.parts[0].minimum, 1.5);
    EXPECT_EQ(s.parts[0].maximum, 24.25);
    ASSERT_EQ(s.targets.size(), 2u);
    EXPECT_EQ(s.targets[0].key, "Woofer@NetResp@H0");
    EXPECT_FALSE(s.targets[0].slope);
    EXPECT_EQ(QFileInfo(s.targets[0].file).canonicalFilePath(),
              QFileInfo(dir.filePath(QStringLiteral("targets/my target.frd"))).canonicalFilePath());
    EXPECT_EQ(s.targets[0].weight, 2.0);
    EXPECT_EQ(s.targets[0].deadBand, 0.5);
    EXPECT_TRUE(s.targets[1].slope);
    EXPECT_EQ(s.targets[1].slopeDb, -0.1234567891);
    EXPECT_EQ(s.floorOhm, 3.2);
    EXPECT_EQ(s.floorWeight, 10.0);
    EXPECT_EQ(s.series, QStringLiteral("E24"));

    const QString saved = dir.filePath(QStringLiteral("saved.xvr"));
    ASSERT_TRUE(saveProject(model, saved).ok());
    EXPECT_EQ(readAll(saved), base + setupLines);
}

// A malformed line is left out with a warning naming its line; the load and the other lines go on.
TEST(OptimiseSetupFile, MalformedLinesAreReportedAndLeftOut)
{
    const char* const bad[] = {
        "X optimise-part R1 2", // no maximum
        "X optimise-part R1 4 2", // minimum above maximum
        "X optimise-part R1 0 2", // not positive
        "X optimise-part R1 1 2 3", // a word too many
        "X optimise-part R1 1,5 2", // not a number in the C locale
        "X optimise-target @H0 100 50 1 0 slope 0", // fmax below fmin
        "X optimise-target @H0 100 1000 1 0 slope", // no slope
        "X optimise-target @H0 100 1000 1 0 slope x", // not a number
        "X optimise-target @H0 100 1000 1 0 curve a", // neither file nor slope
        "X optimise-target @H0 100 1000 -1 0 slope 0", // negative weight
        "X optimise-target @H0 100 1000 1 0 file", // no path
        "X optimise-impedance-floor 4", // no weight
        "X optimise-impedance-floor nan 1", // not finite
        "X optimise-series E48", // no such series
        "X optimise-parts R1 1 2", // no such line
    };
    QTemporaryDir dir;
    copyFolder(smallProject, dir.path());
    const QByteArray base = readAll(dir.filePath(QStringLiteral("small.xvr")));
    const int baseLines = base.count('\n');
    for (const char* line : bad) {
        const QString path = dir.filePath(QStringLiteral("bad.xvr"));
        ASSERT_TRUE(writeAll(path, base + line + "\nX optimise-part R1 1 2\n"));
        SchematicModel model;
        Simulation sim;
        const Result<LoadReport> loaded = loadProject(model, sim, path);
        ASSERT_TRUE(loaded.ok()) << line;
        ASSERT_EQ(loaded.problems.size(), 1u) << line;
        const Problem& p = loaded.problems[0];
        EXPECT_EQ(p.severity, Problem::Severity::Warning) << line;
        EXPECT_EQ(p.file, path) << line;
        EXPECT_EQ(p.line, baseLines + 1) << line;
        EXPECT_TRUE(p.reason.contains(QLatin1String(line))) << p.reason.toStdString();
        EXPECT_EQ(model.optimise.parts.size(), 1u) << line;
        EXPECT_EQ(model.parts.size(), 3u) << line;
    }
}

namespace {

// The two-way example loaded and solved, with its set-up.
struct TwoWay {
    QTemporaryDir dir;
    SchematicModel model;
    Simulation sim;
    std::unique_ptr<PartFit> fit;

    TwoWay()
        : sim([] {
            SimSettings s;
            s.freqPoints = 300;
            return s;
        }())
    {
        copyFolder(QStringLiteral(QB_EXAMPLES "/two-way"), dir.path());
    }

    // Loads the example with the set-up lines added and item lines replaced.
    bool load(const QByteArray& lines, const std::vector<std::pair<QByteArray, QByteArray>>& replace = {})
    {
        QByteArray text = readAll(dir.filePath(QStringLiteral("two-way.xvr")));
        for (const auto& [from, to] : replace) {
            if (!text.contains(from))
                return false;
            text.replace(from, to);
        }
        const QString path = dir.filePath(QStringLiteral("set-up.xvr"));
        if (!writeAll(path, text + lines))
            return false;
        model.clear();
        sim.ensureTotals();
        const Result<LoadReport> loaded = loadProject(model, sim, path);
        fit = std::make_unique<PartFit>(model, sim);
        return loaded.ok() && loaded.problems.empty() && recalculate(model, sim, true, PartFit::defaultRequest()).ok()
            && sim.solver.networkActive;
    }

    // Writes the levels of a result curve as a response file.
    bool writeTarget(const std::string& key, const QString& name)
    {
        const std::vector<double> levels = fit->levels(key);
        QByteArray text;
        for (std::size_t i = 0; i < levels.size(); ++i)
            text += QByteArray::number(sim.grid().values()[i], 'g', 17) + ' ' + QByteArray::number(levels[i], 'g', 17)
                + " 0\n";
        return !levels.empty() && writeAll(dir.filePath(name), text);
    }
};

} // namespace

// Targets taken from the example's own curves bring moved values back; rounded to E12 they land
// on the example's own values, which are E12 values; apply writes them into the parts' texts.
TEST(Optimisation, RecoversMovedValuesAndRoundsThem)
{
    TwoWay w;
    ASSERT_TRUE(w.load({}));
    ASSERT_TRUE(w.writeTarget("Woofer@NetResp@H0", QStringLiteral("woofer.frd")));
    ASSERT_TRUE(w.writeTarget("Tweeter@NetResp@H0", QStringLiteral("tweeter.frd")));

    // C1 15 uF -> 19, R1 6.8 -> 5.6, C3 7.5 -> 6.
    const QByteArray lines = "X optimise-part C1 4 60\n"
                             "X optimise-part R1 2 20\n"
                             "X optimise-part C3 2 30\n"
                             "X optimise-target Woofer@NetResp@H0 100 5000 1 0 file woofer.frd\n"
                             "X optimise-target Tweeter@NetResp@H0 1000 20000 1 0 file tweeter.frd\n";
    ASSERT_TRUE(w.load(lines,
                       {{"C C1 5 10 1 0 -1 0 1 0 15 0", "C C1 5 10 1 0 -1 0 1 0 19 0"},
                        {"R R1 5 16 1 0 -1 0 1 6.8 0 0", "R R1 5 16 1 0 -1 0 1 5.6 0 0"},
                        {"C C3 19 7 0 -1 0 1 0 0 7.5 0", "C C3 19 7 0 -1 0 1 0 0 6 0"}}));
    const Result<> ready = setUpFit(*w.fit, w.model.optimise);
    ASSERT_TRUE(ready.ok()) << ready.errorReason().toStdString();
    // Values go through the elements in SI units: equal within rounding.
    const auto near = [](const std::vector<double>& a, const std::vector<double>& b) {
        for (std::size_t j = 0; j < a.size(); ++j)
            EXPECT_NEAR(a[j] / b[j], 1.0, 1e-12) << j;
        EXPECT_EQ(a.size(), b.size());
    };
    near(w.fit->values(), {19.0, 5.6, 6.0});

    OptimiseOptions options;
    options.series = ESeries::E12;
    const OptimiseOutcome out = runOptimisation(*w.fit, options);
    ASSERT_TRUE(out.evaluable);
    const std::vector<double> wanted = {15.0, 6.8, 7.5};
    for (std::size_t j = 0; j < wanted.size(); ++j)
        EXPECT_NEAR(out.optimum[j] / wanted[j], 1.0, 0.005) << j;
    EXPECT_LT(out.optimumCost, 1e-6 * out.beforeCost);
    // 7.5 is no E12 value: its neighbours are 6.8 and 8.2.
    EXPECT_EQ(out.rounded[0], 15.0);
    EXPECT_EQ(out.rounded[1], 6.8);
    EXPECT_TRUE(out.rounded[2] == 6.8 || out.rounded[2] == 8.2) << out.rounded[2];
    near(w.fit->values(), out.rounded);

    const unsigned long long revision = w.model.revision;
    const std::vector<PartItem*> changed =
        applyPartValues(w.model, {QStringLiteral("C1"), QStringLiteral("R1"), QStringLiteral("C3")}, out.rounded);
    ASSERT_EQ(changed.size(), 3u);
    EXPECT_EQ(changed[0]->capacitance, QStringLiteral("15"));
    EXPECT_EQ(changed[1]->resistance, QStringLiteral("6.8"));
    EXPECT_GT(w.model.revision, revision);
}

TEST(Optimisation, SetUpsThatDoNotFitTheProjectAreErrors)
{
    const struct {
        const char* lines;
        const char* error;
    } cases[] = {
        {"X optimise-target @H0 100 1000 1 0 slope 0\n", "names no part"},
        {"X optimise-part C1 1 20\n", "has no target"},
        {"X optimise-part Cx 1 20\nX optimise-target @H0 100 1000 1 0 slope 0\n", "\"Cx\""},
        {"X optimise-part Woofer 1 20\nX optimise-target @H0 100 1000 1 0 slope 0\n", "\"Woofer\""},
        {"X optimise-part C1 1 20\nX optimise-target @H7 100 1000 1 0 slope 0\n", "\"@H7\""},
        {"X optimise-part C1 1 20\nX optimise-target @H0 100 1000 1 0 file missing.frd\n", "missing.frd"},
    };
    for (const auto& c : cases) {
        TwoWay w;
        ASSERT_TRUE(w.load(c.lines)) << c.lines;
        const Result<> ready = setUpFit(*w.fit, w.model.optimise);
        EXPECT_FALSE(ready.ok()) << c.lines;
        EXPECT_TRUE(ready.firstError()->text().contains(QLatin1String(c.error)))
            << ready.firstError()->text().toStdString();
    }
    // A floor alone is a target.
    TwoWay w;
    ASSERT_TRUE(w.load("X optimise-part R1 1 20\nX optimise-impedance-floor 6 1\n"));
    EXPECT_TRUE(setUpFit(*w.fit, w.model.optimise).ok());
}

// A run reports copies of the curves it fits at the best values so far, and ends with them at
// its result: the target's levels within its band (a slope's line at the level that fits best).
TEST(Optimisation, ReportsTheCurvesAtTheBestValuesSoFar)
{
    TwoWay w;
    ASSERT_TRUE(w.load({}));
    ASSERT_TRUE(w.writeTarget("Woofer@NetResp@H0", QStringLiteral("woofer.frd")));
    const std::vector<double> wooferLevels = w.fit->levels("Woofer@NetResp@H0");
    const QByteArray lines = "X optimise-part C1 4 60\n"
                             "X optimise-part R1 2 20\n"
                             "X optimise-target Woofer@NetResp@H0 100 5000 1 0 file woofer.frd\n"
                             "X optimise-target @H0 2000 10000 0.01 0 slope -1\n";
    ASSERT_TRUE(w.load(lines,
                       {{"C C1 5 10 1 0 -1 0 1 0 15 0", "C C1 5 10 1 0 -1 0 1 0 19 0"},
                        {"R R1 5 16 1 0 -1 0 1 6.8 0 0", "R R1 5 16 1 0 -1 0 1 5.6 0 0"}}));
    ASSERT_TRUE(setUpFit(*w.fit, w.model.optimise).ok());
    const std::vector<std::vector<double>> before = {w.fit->levels("Woofer@NetResp@H0"), w.fit->levels("@H0")};

    std::vector<OptimiseProgress> reports;
    const OptimiserControl control = reportingControl(
        *w.fit, nullptr, [&reports](OptimiseProgress p) { reports.push_back(std::move(p)); }, 0);
    const OptimiseOutcome out = runOptimisation(*w.fit, OptimiseOptions(), control);
    ASSERT_TRUE(out.evaluable);

    ASSERT_GE(reports.size(), 2u);
    for (std::size_t r = 0; r < reports.size(); ++r) {
        const OptimiseProgress& p = reports[r];
        EXPECT_EQ(p.curves.keys, (std::vector<std::string>{"Woofer@NetResp@H0", "@H0"}));
        EXPECT_EQ(p.curves.before, before);
        ASSERT_EQ(p.curves.best.size(), 2u);
        ASSERT_EQ(p.curves.target.size(), 2u);
        if (r > 0) { // only when the best moved, and it never gets worse
            EXPECT_NE(p.best, reports[r - 1].best) << r;
            EXPECT_LE(p.bestCost, reports[r - 1].bestCost) << r;
        }
    }
    EXPECT_LT(reports.back().bestCost, reports.front().bestCost);

    // The result's curves are the project's at the result.
    const FitCurves& c = out.curves;
    // Values pass through the elements in SI units: the curve before is equal within rounding.
    ASSERT_EQ(c.before.size(), 2u);
    for (std::size_t t = 0; t < 2; ++t) {
        ASSERT_EQ(c.before[t].size(), before[t].size());
        for (std::size_t i = 0; i < before[t].size(); ++i)
            EXPECT_NEAR(c.before[t][i], before[t][i], 1e-9) << t << ' ' << i;
    }
    EXPECT_EQ(c.best[0], w.fit->levels("Woofer@NetResp@H0"));
    EXPECT_EQ(c.best[1], w.fit->levels("@H0"));
    const std::vector<double>& grid = w.sim.grid().values();
    ASSERT_EQ(c.grid, grid);
    int inBand = 0;
    for (std::size_t i = 0; i < grid.size(); ++i) {
        const bool file = grid[i] >= 100.0 && grid[i] <= 5000.0;
        EXPECT_EQ(std::isnan(c.target[0][i]), !file) << grid[i];
        if (file)
            EXPECT_NEAR(c.target[0][i], wooferLevels[i], 1e-6) << grid[i];
        const bool slope = grid[i] >= 2000.0 && grid[i] <= 10000.0;
        EXPECT_EQ(std::isnan(c.target[1][i]), !slope) << grid[i];
        if (slope && !std::isnan(c.target[1][i - 1])) {
            EXPECT_NEAR(c.target[1][i] - c.target[1][i - 1], -std::log2(grid[i] / grid[i - 1]), 1e-9) << grid[i];
            ++inBand;
        }
    }
    EXPECT_GT(inBand, 10);
}

// A run computes what its targets read and no more.
TEST(Optimisation, TheRequestFollowsTheTargets)
{
    const struct {
        std::vector<std::string> keys;
        bool sumV, directivity;
    } cases[] = {
        {{}, false, false},
        {{"@H0", "Woofer@NetResp@H30"}, false, false},
        {{"@H0", "@V15"}, true, false},
        {{"Tweeter@NetResp@V-7.5"}, true, false},
        {{"@SP"}, false, true},
        {{"@H0", "@PIR", "@V0"}, true, true},
    };
    for (const auto& c : cases) {
        OptimiseSetup setup;
        for (const std::string& key : c.keys) {
            OptimiseTarget t;
            t.key = key;
            setup.targets.push_back(t);
        }
        const RecalcRequest r = targetsRequest(setup);
        EXPECT_TRUE(r.sumH && r.impedance);
        EXPECT_EQ(r.sumV, c.sumV) << c.keys.size();
        EXPECT_EQ(r.directivity, c.directivity) << c.keys.size();
    }
}
