#include "ProjectFile.h"
#include "MeasurementFiles.h"
#include "WireCleanup.h"
#include "Simulation.h"
#include "SchematicModel.h"
#include "Netlist.h"
#include "Recalc.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qb;

namespace {

using qb::test::readAll;
using qb::test::writeAll;

const QString dataDir = QStringLiteral(QB_TEST_DATA "/project");

// Runs with the working directory set to dir for the lifetime of the guard.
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

// Copies the files of the project fixture folder into dir.
void copyFixture(const QString& dir)
{
    for (const QString& name : QDir(dataDir).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(dataDir + QLatin1Char('/') + name, dir + QLatin1Char('/') + name))
            << name.toStdString();
}

// The problems of a load as the program shows them: the first error, what of the project was
// dropped (warnings on its own path), and the problems and notes of the measurement files it
// names.
struct ShownProblems {
    QString error;
    QStringList dropped;
    std::vector<Problem> dataFiles;

    ShownProblems(const ProblemList& loaded, const QString& path)
    {
        if (const Problem* e = loaded.firstError())
            error = e->text();
        for (const Problem& p : loaded.problems) {
            if (p.isError())
                continue;
            if (p.file == path) {
                EXPECT_EQ(p.severity, Problem::Severity::Warning) << p.text().toStdString();
                dropped << p.reason;
            } else {
                dataFiles.push_back(p);
            }
        }
    }
};

// A project loaded and then recalculated, as the program opens one.
struct Loaded {
    Simulation sim;
    SchematicModel model;
    QString path;
    Result<LoadReport> loaded;
    ShownProblems report;
    int status = -1;
    explicit Loaded(const QString& projectPath)
        : path(projectPath)
        , loaded(loadProject(model, sim, path))
        , report(loaded, path)
    {
        status = loaded.ok() ? 0 : -1;
        if (loaded.ok())
            recalculate(model, sim, true, RecalcRequest());
    }
};

DriverItem* firstDriver(SchematicModel& m)
{
    for (auto& p : m.parts)
        if (p->kind == ItemKind::Driver)
            return static_cast<DriverItem*>(p.get());
    return nullptr;
}

} // namespace

TEST(ProjectFile, LoadsItemsColoursFilesAndCurves)
{
    CwdGuard cwd(dataDir);
    Loaded p(QStringLiteral("small.xvr"));
    ASSERT_EQ(p.status, 0);
    EXPECT_TRUE(p.report.dataFiles.empty());
    ASSERT_EQ(p.model.parts.size(), 3u);
    EXPECT_EQ(p.model.wires.size(), 3u);
    EXPECT_EQ(p.model.grounds.size(), 2u);
    EXPECT_EQ(p.model.labels.count(QStringLiteral("R1")), 1u);
    EXPECT_EQ(p.model.labels.count(QStringLiteral("Woofer")), 1u);

    DriverItem* d = firstDriver(p.model);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->color, QColor(40, 40, 160));
    EXPECT_EQ(d->hFiles, QStringList({"woofer_h0.frd", "woofer_h30.frd"}));
    EXPECT_TRUE(d->vFiles.isEmpty());
    EXPECT_EQ(d->impFile, QStringLiteral("woofer.zma"));
    EXPECT_FALSE(d->params.imported);

    const ResponseCurve* h0 = p.sim.measurementStore.find("Woofer@Meas@H0");
    const ResponseCurve* h30 = p.sim.measurementStore.find("Woofer@Meas@H30");
    const ResponseCurve* imp = p.sim.impedanceStore.find("Woofer@Imp");
    ASSERT_TRUE(h0 && h30 && imp);
    EXPECT_TRUE(h0->valid && h30->valid && imp->valid);
    EXPECT_EQ(h0->colour, QColor(40, 40, 160));
    EXPECT_EQ(h0->name, QStringLiteral("Woofer"));
    // Display forms are ready after a load.
    EXPECT_EQ(h0->display.points.size(), p.sim.gridSize());
    EXPECT_EQ(imp->display.points.size(), p.sim.gridSize());
}

// Saved where it was loaded from, a project stays byte for byte what it was, wherever the
// program was started.
TEST(ProjectFile, SavesBackByteIdenticalAndReloadsTheSame)
{
    QTemporaryDir project;
    copyFixture(project.path());
    QTemporaryDir elsewhere;
    CwdGuard cwd(elsewhere.path());
    Loaded first(project.filePath(QStringLiteral("small.xvr")));
    ASSERT_EQ(first.status, 0);
    EXPECT_TRUE(first.report.dataFiles.empty());
    const QString saved = project.filePath(QStringLiteral("copy.xvr"));
    const Result<> save = saveProject(first.model, saved);
    ASSERT_TRUE(save.ok()) << save.errorReason().toStdString();
    EXPECT_EQ(readAll(saved), readAll(dataDir + QStringLiteral("/small.xvr")));

    Loaded second(saved);
    ASSERT_EQ(second.status, 0);
    ASSERT_EQ(second.model.parts.size(), first.model.parts.size());
    for (std::size_t i = 0; i < first.model.parts.size(); ++i)
        EXPECT_EQ(second.model.parts[i]->toLine(), first.model.parts[i]->toLine());
    for (auto [a, b] : {std::pair{&first.sim.measurementStore, &second.sim.measurementStore},
                        std::pair{&first.sim.impedanceStore, &second.sim.impedanceStore}}) {
        ASSERT_EQ(a->size(), b->size());
        for (const auto& [key, c] : a->curves()) {
            const ResponseCurve* other = b->find(key);
            ASSERT_NE(other, nullptr) << key;
            EXPECT_EQ(other->values, c.values) << key;
            EXPECT_EQ(other->colour, c.colour) << key;
        }
    }
}

// The driver block's optional lines, and files that end inside a block: the driver keeps what
// was read, an import block read in part is not applied, and the report says what is missing.
TEST(ProjectFile, DriverBlockVariants)
{
    QTemporaryDir tmp;
    CwdGuard cwd(tmp.path());
    const QByteArray block = "$ 1\nrun.irb\n2\n1 0.000000\n6 4.000000\n0.000000 10.000000 0.500000 9.000000\n"
                             "44100.000000 1 3\n";
    struct Case {
        const char* name;
        QByteArray text;
        bool imported;
        int hFiles;
        bool impFile;
        const char* note; // in the report's list of what was dropped, or null for none
    } cases[] = {
        {"no colour and no import lines", "x\nD W 5 8 1 0 -1 0 0 0 +\n1\na_h0.frd\n0\n0\n", false, 1, false, nullptr},
        {"first line is anything", "\nD W 5 8 1 0 -1 0 0 0 +\n@ 1 2 3\n$ 0\n0\n0\n1\nw.zma\n", false, 0, true, nullptr},
        {"import block", "#\nD W 5 8 1 0 -1 0 0 0 +\n@ 1 2 3\n" + block + "0\n0\n0\n", true, 0, false, nullptr},
        // A short import block: reading goes on from where it stopped, the block is not applied.
        {"short import block", "#\nD W 5 8 1 0 -1 0 0 0 +\n@ 1 2 3\n$ 1\nrun.irb\n2\n1 0.000000\n0\n0\n0\n0\n", false,
         0, false, "The import settings of driver \"W\" are incomplete and were not applied."},
        // A count line that holds no count ends the block there: what follows up to the next item
        // cannot be told apart.
        {"count that is no number", "#\nD W 5 8 1 0 -1 0 0 0 +\n@ 1 2 3\n$ 0\nmany\n0\n0\n", false, 0, false,
         "\"many\" is not the number of horizontal response files of driver \"W\""},
        {"negative count", "#\nD W 5 8 1 0 -1 0 0 0 +\n$ 0\n-1\n0\n0\n", false, 0, false, "\"-1\" is not the number"},
        {"count with more after it", "#\nD W 5 8 1 0 -1 0 0 0 +\n$ 0\n1 2\na_h0.frd\n0\n0\n", false, 0, false,
         "\"1 2\" is not the number"},
        {"two impedance files", "#\nD W 5 8 1 0 -1 0 0 0 +\n$ 0\n0\n0\n2\na.zma\nb.zma\n", false, 0, false,
         "\"2\" is not the number of impedance file of driver \"W\""},
        {"file ends after the item line", "#\nD W 5 8 1 0 -1 0 0 0 +\n", false, 0, false,
         "The file ends inside the block of driver \"W\"; incomplete: horizontal response files, vertical response "
         "files and impedance file."},
        {"file ends after the colour line", "#\nD W 5 8 1 0 -1 0 0 0 +\n@ 1 2 3\n", false, 0, false, "horizontal"},
        {"file ends inside the import block", "#\nD W 5 8 1 0 -1 0 0 0 +\n@ 1 2 3\n" + block.left(30), false, 0, false,
         "incomplete: import settings (not applied), horizontal response files, vertical"},
        {"file ends inside the response paths", "#\nD W 5 8 1 0 -1 0 0 0 +\n@ 1 2 3\n$ 0\n3\na_h0.frd\na_h10.frd",
         false, 2, false, "incomplete: horizontal response files, vertical"},
        {"file ends before the impedance path", "#\nD W 5 8 1 0 -1 0 0 0 +\n$ 0\n1\na_h0.frd\n0\n1\n", false, 1, false,
         "incomplete: impedance file."},
        {"huge count", "#\nD W 5 8 1 0 -1 0 0 0 +\n@ 1 2 3\n$ 0\n2147483647\nx1.frd\n", false, 0, false,
         "\"2147483647\" is not the number of horizontal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeAll(QStringLiteral("p.xvr"), c.text));
        Loaded p(QStringLiteral("p.xvr"));
        ASSERT_EQ(p.status, 0) << p.report.error.toStdString();
        ASSERT_EQ(p.model.parts.size(), 1u);
        DriverItem* d = firstDriver(p.model);
        EXPECT_EQ(d->label, QStringLiteral("W"));
        EXPECT_EQ(d->params.imported, c.imported);
        if (!c.imported) { // nothing of a block read in part reaches the driver
            EXPECT_TRUE(d->params.batchFile.isEmpty() && d->params.format.empty());
        }
        EXPECT_EQ(d->hFiles.size(), c.hFiles);
        EXPECT_EQ(!d->impFile.isEmpty(), c.impFile);
        EXPECT_EQ(p.loaded.value.partial, c.note != nullptr) << "a save would not write back what was left out";
        if (!c.note) {
            EXPECT_TRUE(p.report.dropped.isEmpty()) << p.report.dropped.join('\n').toStdString();
            continue;
        }
        ASSERT_GE(p.report.dropped.size(), 1);
        EXPECT_TRUE(p.report.dropped[0].contains(QLatin1String(c.note))) << p.report.dropped[0].toStdString();
    }
}

// A data path written twice makes the next count line a path: the block ends there, the lines
// up to the next item are left out and named by number, and the items after them load.
TEST(ProjectFile, AListThatDoesNotFitItsCountEndsTheBlockAndTheRestLoads)
{
    QTemporaryDir tmp;
    CwdGuard cwd(tmp.path());
    const QByteArray text = "#\nD W 5 8 1 0 -1 0 0 0 +\n@ 1 2 3\n$ 0\n2\na_h0.frd\na_h0.frd\na_h30.frd\n1\n"
                            "a_v15.frd\n1\nw.zma\nR R1 3 5 0 -1 0 1 0 8 0 0\nW 1 1 1 4\n";
    ASSERT_TRUE(writeAll(QStringLiteral("p.xvr"), text));
    Loaded p(QStringLiteral("p.xvr"));
    ASSERT_EQ(p.status, 0);
    ASSERT_EQ(p.model.parts.size(), 2u);
    const DriverItem* d = firstDriver(p.model);
    EXPECT_EQ(d->hFiles, QStringList({"a_h0.frd", "a_h0.frd"}));
    EXPECT_TRUE(d->vFiles.isEmpty());
    EXPECT_TRUE(d->impFile.isEmpty()) << "never a response file read as the impedance";
    EXPECT_EQ(p.model.parts[1]->label, QStringLiteral("R1"));
    EXPECT_EQ(p.model.wires.size(), 1u);
    EXPECT_TRUE(p.loaded.value.partial);
    std::vector<const Problem*> dropped;
    for (const Problem& q : p.loaded.problems)
        if (q.file == p.path)
            dropped.push_back(&q);
    ASSERT_EQ(dropped.size(), 2u);
    EXPECT_EQ(dropped[0]->line, 8);
    EXPECT_TRUE(dropped[0]->reason.startsWith(QStringLiteral("\"a_h30.frd\" is not the number of vertical")))
        << dropped[0]->text().toStdString();
    EXPECT_EQ(dropped[1]->line, 9);
    EXPECT_EQ(dropped[1]->reason, QStringLiteral("lines 9 to 12 were left out"));
}

// Anything that is not a project is refused with the reason before the model or the stores
// are touched; every form a project may take still opens.
TEST(ProjectFile, FilesThatAreNotProjectsAreRefused)
{
    QTemporaryDir tmp;
    CwdGuard cwd(tmp.path());
    const QByteArray header = projectHeaderLine();
    const QByteArray driver = "D W 5 8 1 0 -1 0 0 0 +\n@ 1 2 3\n$ 0\n0\n0\n0\n";
    struct Case {
        const char* name;
        QByteArray text;
        const char* refused; // the reason, or null for a project
    } cases[] = {
        {"empty", "", "not a project: the file is empty."},
        {"garbage text", "Dear reader,\nthis is a letter.\nWith regards\n",
         "not a project: it has neither a project header nor a schematic item line."},
        {"only blank lines", "\n\n\n", "neither a project header nor"},
        {"binary bytes", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
         "not a project: it holds binary data (line 2)."},
        {"a project with a zeroed tail", header + driver + QByteArray(64, '\0'), "binary data (line 8)"},
        {"text in two bytes per character", QByteArray("#\0 \0v\0", 6), "binary data"},
        {"header only: an empty schematic", header, nullptr},
        {"header of another version", "# v2.1 Quillborne File\r\n", nullptr},
        {"a source only, any first line", "\nS -- 4 2 1 0 -1 0 0 0 0 0\n", nullptr},
        {"a driver without header", "x\n" + driver, nullptr},
        {"unknown lines beside the items", header + "% later extension\nG 6 2\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeAll(QStringLiteral("p.xvr"), c.text));
        Simulation sim;
        SchematicModel model;
        model.addWire(std::make_unique<WireItem>(1, 1, 1, 4));
        sim.measurementStore.curve("kept");
        const Result<LoadReport> loaded = loadProject(model, sim, QStringLiteral("p.xvr"));
        if (!c.refused) {
            EXPECT_TRUE(loaded.ok()) << loaded.errorReason().toStdString();
            continue;
        }
        ASSERT_EQ(loaded.problems.size(), 1u);
        const Problem& refusal = loaded.problems[0];
        EXPECT_TRUE(refusal.isError());
        EXPECT_EQ(refusal.file, QStringLiteral("p.xvr"));
        EXPECT_TRUE(refusal.reason.startsWith(QStringLiteral("not a project: ")));
        EXPECT_TRUE(refusal.reason.contains(QLatin1String(c.refused))) << refusal.reason.toStdString();
        EXPECT_EQ(model.wires.size(), 1u);
        EXPECT_TRUE(model.parts.empty());
        EXPECT_TRUE(sim.measurementStore.contains("kept"));
    }
}

TEST(ProjectFile, ImportBlockRoundTrip)
{
    QTemporaryDir tmp;
    CwdGuard cwd(tmp.path());
    const QByteArray text = "# v2.0.2 Quillborne File\n"
                            "D Tw 5 8 1 0 -1 0 0 0 -\n@ 200 20 40\n$ 1\nmeasurements/run.irb\n3\n1 7.500000\n"
                            "3 0.000000\n4 4.000000\n0.100000 3.000000 0.200000 4.500000\n96000.000000 0 4\n0\n0\n0\n";
    ASSERT_TRUE(writeAll(QStringLiteral("p.xvr"), text));
    Loaded p(QStringLiteral("p.xvr"));
    ASSERT_EQ(p.status, 0);
    DriverItem* d = firstDriver(p.model);
    ASSERT_NE(d, nullptr);
    const IrImportParams& ip = d->params;
    EXPECT_TRUE(ip.imported);
    EXPECT_EQ(ip.batchFile, QStringLiteral("measurements/run.irb"));
    EXPECT_EQ(ip.driverName, "Tw");
    EXPECT_EQ(ip.format, (std::vector<FormatEntry>{{1, 7.5}, {3, 0.0}, {4, 4.0}}));
    EXPECT_DOUBLE_EQ(ip.gateEndV, 4.5);
    EXPECT_DOUBLE_EQ(ip.sampleRate, 96000.0);
    EXPECT_EQ(ip.smoothingH, 0);
    EXPECT_EQ(ip.smoothingV, 4);
    EXPECT_EQ(ip.color, QColor(200, 20, 40));
    EXPECT_EQ(ip.separator, ',');

    ASSERT_TRUE(saveProject(p.model, QStringLiteral("q.xvr")).ok());
    EXPECT_EQ(readAll(QStringLiteral("q.xvr")), text);
}

// A driver marked as imported gets its curves again from its batch file, found beside the
// project when not in the working directory; the curves carry the driver's colour and label.
TEST(ProjectFile, RepeatsImportsOnLoad)
{
    QTemporaryDir projectDir;
    QTemporaryDir elsewhere;
    CwdGuard cwd(elsewhere.path());
    ASSERT_TRUE(QFile::copy(dataDir + QStringLiteral("/tiny.irb"), projectDir.filePath(QStringLiteral("tiny.irb"))));
    // Columns: H0, ImpMeas/Ref, ImpMeas/Load, ImpCal/Ref, ImpCal/Load with 4 ohm; one line of
    // impulses 0.5, 3, 1, 1, 1: a flat response of 0.5 and Z = 4 x 3 = 12 ohm.
    const QByteArray block = "$ 1\ntiny.irb\n5\n1 0\n5 0\n6 0\n3 0\n4 4\n0 10 0 10\n48000 0 0\n";
    const QString path = projectDir.filePath(QStringLiteral("p.xvr"));
    ASSERT_TRUE(writeAll(path, "#\nD Wf 5 8 1 0 -1 0 0 0 +\n@ 1 2 3\n" + block + "0\n0\n0\n"));
    Loaded p(path);
    ASSERT_EQ(p.status, 0);
    // The file is two lines long: it is read, the rest counts as 0, and the user is told.
    ASSERT_EQ(p.report.dataFiles.size(), 1u);
    EXPECT_TRUE(p.report.dataFiles[0].file.endsWith(QStringLiteral("tiny.irb")));
    EXPECT_TRUE(p.report.dataFiles[0].reason.contains(QStringLiteral("ends after 2 of 4801 lines")))
        << p.report.dataFiles[0].reason.toStdString();
    // The model's path opens from the working directory.
    const QString batch = firstDriver(p.model)->params.batchFile;
    EXPECT_EQ(QFileInfo(batch).absoluteFilePath(), projectDir.filePath(QStringLiteral("tiny.irb")));

    const ResponseCurve* h0 = p.sim.measurementStore.find("Wf@Meas@H0");
    ASSERT_TRUE(h0 && h0->valid);
    EXPECT_EQ(h0->kind, CurveKind::MeasH);
    EXPECT_EQ(h0->colour, QColor(1, 2, 3));
    EXPECT_EQ(h0->name, QStringLiteral("Wf"));
    EXPECT_EQ(h0->sourcePath, batch.toStdString());
    for (const Complex& v : h0->values)
        ASSERT_NEAR(std::abs(v - Complex(0.5, 0.0)), 0.0, 1e-12);

    const ResponseCurve* z = p.sim.impedanceStore.find("Wf@Imp");
    ASSERT_TRUE(z && z->valid);
    EXPECT_EQ(z->colour, QColor(1, 2, 3));
    EXPECT_EQ(z->name, QStringLiteral("Wf"));
    for (const Complex& v : z->values)
        ASSERT_NEAR(std::abs(v - Complex(12.0, 0.0)), 0.0, 1e-9);
    EXPECT_FALSE(z->display.points.empty()); // shown like a file-read curve
}

// A repeated import writes under the driver's whole name, however long or accented, and marks
// as its own only what it made: without all four impedance channels the impedance stays the
// one read from the driver's impedance file.
TEST(ProjectFile, RepeatedImportsUseTheDriversNameAndKeepTheImpedanceFile)
{
    QTemporaryDir tmp;
    CwdGuard cwd(tmp.path());
    ASSERT_TRUE(QFile::copy(dataDir + QStringLiteral("/tiny.irb"), QStringLiteral("tiny.irb")));
    ASSERT_TRUE(QFile::copy(dataDir + QStringLiteral("/woofer.zma"), QStringLiteral("w.zma")));
    const QByteArray allChannels = "5\n1 0\n5 0\n6 0\n3 0\n4 4\n";
    const struct Case {
        const char* name;
        QByteArray label; // as the file holds it: Latin-1
        QByteArray format;
        const char* impedanceSource;
    } cases[] = {
        {"all impedance channels", "Wf", allChannels, "tiny.irb"},
        {"no impedance channel", "Wf", "1\n1 0\n", "w.zma"},
        {"three impedance channels", "Wf", "4\n1 0\n5 0\n6 0\n3 0\n", "w.zma"},
        {"label of 40 characters", QByteArray(40, 'L'), allChannels, "tiny.irb"},
        {"label beyond 7-bit", "Hocht\xf6ner", allChannels, "tiny.irb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeAll(QStringLiteral("p.xvr"),
                             "#\nD " + c.label + " 5 8 1 0 -1 0 0 0 +\n@ 1 2 3\n$ 1\ntiny.irb\n" + c.format
                                 + "0 10 0 10\n48000 0 0\n0\n0\n1\nw.zma\n"));
        Loaded p(QStringLiteral("p.xvr"));
        ASSERT_EQ(p.status, 0);
        const DriverItem* d = firstDriver(p.model);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->label, QString::fromLatin1(c.label));
        EXPECT_EQ(d->params.driverName, d->name8());
        const ResponseCurve* h0 = p.sim.measurementStore.find(keys::measured(d->name8(), Plane::H, "0"));
        ASSERT_NE(h0, nullptr);
        EXPECT_TRUE(h0->valid);
        EXPECT_EQ(h0->sourcePath, "tiny.irb");
        EXPECT_EQ(h0->name, d->label);
        const ResponseCurve* z = p.sim.impedanceStore.find(keys::impedance(d->name8()));
        ASSERT_NE(z, nullptr);
        EXPECT_TRUE(z->valid);
        EXPECT_EQ(z->sourcePath, c.impedanceSource);
        EXPECT_EQ(z->name, d->label);
    }
}

// A truncated import block imports nothing; a batch file that cannot be read is reported and
// the rest of the project still loads.
TEST(ProjectFile, ImportsThatCannotBeRepeated)
{
    QTemporaryDir tmp;
    CwdGuard cwd(tmp.path());
    ASSERT_TRUE(QFile::copy(dataDir + QStringLiteral("/tiny.irb"), QStringLiteral("tiny.irb")));
    ASSERT_TRUE(QFile::copy(dataDir + QStringLiteral("/woofer.zma"), QStringLiteral("w.zma")));
    const struct Case {
        const char* name;
        QByteArray text;
        const char* reported; // path in the load report, or null
    } cases[] = {
        {"truncated block", "#\nD Wf 5 8 1 0 -1 0 0 0 +\n@ 1 2 3\n$ 1\ntiny.irb\n2\n1 0\n5 0\n0 10\n0\n0\n1\nw.zma\n",
         nullptr},
        {"missing batch file",
         "#\nD Wf 5 8 1 0 -1 0 0 0 +\n@ 1 2 3\n$ 1\nmissing.irb\n1\n1 0\n0 10 0 10\n48000 2 2\n0\n0\n1\nw.zma\n",
         "missing.irb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeAll(QStringLiteral("p.xvr"), c.text));
        Loaded p(QStringLiteral("p.xvr"));
        ASSERT_EQ(p.status, 0);
        EXPECT_EQ(p.sim.measurementStore.find("Wf@Meas@H0"), nullptr);
        ASSERT_NE(p.sim.impedanceStore.find("Wf@Imp"), nullptr); // from w.zma
        EXPECT_EQ(p.sim.impedanceStore.find("Wf@Imp")->sourcePath, "w.zma");
        if (!c.reported) {
            EXPECT_TRUE(p.report.dataFiles.empty());
            EXPECT_EQ(p.report.dropped,
                      QStringList{"The import settings of driver \"Wf\" are incomplete and were not applied."});
            continue;
        }
        ASSERT_EQ(p.report.dataFiles.size(), 1u);
        EXPECT_EQ(p.report.dataFiles[0].file, QLatin1String(c.reported));
    }
}

// The way a user meets it: data attached with the program started in one folder, the project
// saved into another, the program started from a third. Paths are written relative to the
// project's folder and found from anywhere.
TEST(ProjectFile, DataPathsAreWrittenRelativeToTheProjectFolder)
{
    QTemporaryDir root;
    QDir top(root.path());
    for (const char* dir : {"start/meas", "projects/p1", "projects/p1/data", "third"})
        ASSERT_TRUE(top.mkpath(QLatin1String(dir)));
    const QString start = root.filePath(QStringLiteral("start"));
    for (const char* name : {"woofer_h0.frd", "woofer_h30.frd", "woofer.zma", "tiny.irb"})
        ASSERT_TRUE(QFile::copy(dataDir + QLatin1Char('/') + QLatin1String(name),
                                start + QStringLiteral("/meas/") + QLatin1String(name)));
    ASSERT_TRUE(QFile::copy(dataDir + QStringLiteral("/woofer_h0.frd"),
                            root.filePath(QStringLiteral("projects/p1/data/woofer_v0.frd"))));

    SchematicModel model;
    {
        CwdGuard cwd(start);
        auto driver = std::make_unique<DriverItem>("Wf 5 8 1 0 -1 0 0 0 +");
        // As the file dialogs give them: relative to the working directory, or absolute.
        driver->hFiles =
            QStringList{QStringLiteral("meas/woofer_h0.frd"), start + QStringLiteral("/meas/woofer_h30.frd")};
        driver->vFiles = QStringList{QStringLiteral("../projects/p1/data/woofer_v0.frd")};
        driver->impFile = QStringLiteral("./meas/woofer.zma");
        driver->params.imported = true;
        driver->params.batchFile = QStringLiteral("meas/tiny.irb");
        driver->params.format = {{1, 0.0}, {5, 0.0}, {6, 0.0}, {3, 0.0}, {4, 4.0}};
        model.addPart(std::move(driver));
        ASSERT_TRUE(saveProject(model, QStringLiteral("../projects/p1/p.xvr")).ok());
    }
    const QString path = root.filePath(QStringLiteral("projects/p1/p.xvr"));
    const QList<QByteArray> lines = readAll(path).split('\n');
    ASSERT_GE(lines.size(), 20);
    EXPECT_EQ(lines[4], "../../start/meas/tiny.irb");
    const QList<QByteArray> files = lines.mid(13, 7);
    EXPECT_EQ(files,
              (QList<QByteArray>{"2", "../../start/meas/woofer_h0.frd", "../../start/meas/woofer_h30.frd", "1",
                                 "data/woofer_v0.frd", "1", "../../start/meas/woofer.zma"}));

    CwdGuard cwd(root.filePath(QStringLiteral("third")));
    Loaded p(path);
    ASSERT_EQ(p.status, 0);
    // Every file is found; the only note is the tiny batch file's early end.
    for (const auto& f : p.report.dataFiles)
        EXPECT_TRUE(f.reason.contains(QStringLiteral("ends after"))) << f.text().toStdString();
    EXPECT_TRUE(p.report.dropped.isEmpty());
    for (const char* key : {"Wf@Meas@H0", "Wf@Meas@H30", "Wf@Meas@V0"})
        EXPECT_NE(p.sim.measurementStore.find(key), nullptr) << key;
    EXPECT_NE(p.sim.impedanceStore.find("Wf@Imp"), nullptr);
    // The model holds paths that open from the working directory, and writes them back as they were.
    const DriverItem* d = firstDriver(p.model);
    EXPECT_EQ(d->vFiles, QStringList{QStringLiteral("../projects/p1/data/woofer_v0.frd")});
    EXPECT_EQ(d->params.batchFile, QStringLiteral("../start/meas/tiny.irb"));
    ASSERT_TRUE(saveProject(p.model, root.filePath(QStringLiteral("projects/p1/q.xvr"))).ok());
    EXPECT_EQ(readAll(root.filePath(QStringLiteral("projects/p1/q.xvr"))), readAll(path));
}

// A relative path is looked for in the project's folder first, then in the working directory,
// where older versions wrote paths relative to; a file in neither place belongs to the project.
TEST(ProjectFile, RelativeDataPathsAreLookedForBesideTheProjectFirst)
{
    QTemporaryDir project;
    QTemporaryDir elsewhere;
    CwdGuard cwd(elsewhere.path());
    const struct {
        const char* name;
        bool inProject;
        bool inWorkingDir;
        double level; // dB the curve shows; 0 for no curve
        bool fromProject;
    } cases[] = {
        {"a_h0.frd", true, true, 86.0, true},
        {"b_h0.frd", true, false, 86.0, true},
        {"c_h0.frd", false, true, 80.0, false},
        {"d_h0.frd", false, false, 0.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QLatin1String(c.name);
        if (c.inProject) {
            ASSERT_TRUE(writeAll(project.filePath(name), "10 86 0\n30000 86 0\n"));
        }
        if (c.inWorkingDir) {
            ASSERT_TRUE(writeAll(name, "10 80 0\n30000 80 0\n"));
        }
        ASSERT_TRUE(writeAll(project.filePath(QStringLiteral("p.xvr")),
                             "#\nD W 5 8 1 0 -1 0 0 0 +\n$ 0\n1\n" + name.toLatin1() + "\n0\n0\n"));
        Loaded p(project.filePath(QStringLiteral("p.xvr")));
        ASSERT_EQ(p.status, 0);
        const QString held = firstDriver(p.model)->hFiles.value(0);
        EXPECT_EQ(QFileInfo(held).absoluteFilePath(),
                  c.fromProject ? project.filePath(name) : QDir(elsewhere.path()).filePath(name));
        const ResponseCurve* h0 = p.sim.measurementStore.find("W@Meas@H0");
        EXPECT_EQ(h0 != nullptr, c.level > 0.0);
        if (h0) {
            EXPECT_NEAR(20.0 * std::log10(std::abs(h0->values[h0->values.size() / 2])) + p.sim.SPLref(), c.level, 1e-9);
        }
        EXPECT_EQ(p.report.dataFiles.size(), c.level > 0.0 ? 0u : 1u);
        // Saved in place, the line stays as it was unless the file was found in the working directory.
        ASSERT_TRUE(saveProject(p.model, project.filePath(QStringLiteral("p.xvr"))).ok());
        EXPECT_EQ(readAll(project.filePath(QStringLiteral("p.xvr"))).split('\n').value(5),
                  c.fromProject ? name.toLatin1()
                                : QDir(project.path()).relativeFilePath(QFileInfo(name).absoluteFilePath()).toLatin1());
    }
}

TEST(ProjectFile, MissingDataFilesAreReported)
{
    QTemporaryDir tmp;
    CwdGuard cwd(tmp.path());
    ASSERT_TRUE(writeAll(QStringLiteral("p.xvr"),
                         "#\nD W 5 8 1 0 -1 0 0 0 +\n@ 1 2 3\n$ 0\n1\nnothere_h0.frd\n0\n1\nnothere.zma\n"));
    Loaded p(QStringLiteral("p.xvr"));
    ASSERT_EQ(p.status, 0);
    ASSERT_EQ(p.report.dataFiles.size(), 2u);
    EXPECT_TRUE(p.report.dataFiles[0].file.contains(QStringLiteral("nothere_h0.frd")));
}

TEST(ProjectFile, UnreadableProjectGivesAnErrorWithReason)
{
    Loaded p(QStringLiteral("/nonexistent/folder/p.xvr"));
    EXPECT_EQ(p.status, -1);
    EXPECT_TRUE(p.report.error.startsWith(QStringLiteral("/nonexistent/folder/p.xvr: cannot be opened (")))
        << p.report.error.toStdString();
    EXPECT_TRUE(p.model.empty());

    SchematicModel m;
    const Result<> save = saveProject(m, QStringLiteral("/nonexistent/folder/p.xvr"));
    ASSERT_FALSE(save.ok());
    EXPECT_EQ(save.firstError()->file, QStringLiteral("/nonexistent/folder/p.xvr"));
    EXPECT_EQ(save.errorReason(),
              QStringLiteral("cannot write '/nonexistent/folder/p.xvr' (No such file or directory)"));
}

TEST(ProjectFile, InterruptedSaveKeepsThePreviousFile)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("p.xvr"));
    const QByteArray previous = "# previous project\n";
    ASSERT_TRUE(writeAll(path, previous));

    SchematicModel m;
    for (int i = 0; i < 200; ++i)
        m.addWire(std::make_unique<WireItem>(i % 30, 0, i % 30, 5));

    // A file-size limit makes the write fail part-way, as a full disk would.
    struct rlimit old { };
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const Result<> save = saveProject(m, path);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    // The system's reason, not "Unknown error".
    EXPECT_EQ(save.errorReason(), QStringLiteral("cannot write '%1' (File too large)").arg(path));
    EXPECT_EQ(readAll(path), previous);
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("p.xvr")});
}

// The examples, copied with their data into another folder and loaded from a third, save back
// byte for byte.
TEST(ProjectFile, ExamplesSaveBackByteIdentical)
{
    struct Case {
        const char* folder;
        const char* file;
        std::size_t measuredCurves;
        std::size_t impedanceCurves; // the drivers' and "@imp"
    } cases[] = {
        {"two-way", "two-way.xvr", 24, 3},
        {"three-way", "three-way.xvr", 78, 4},
        // 13 imported horizontal responses, the jig's 4 raw channels, 5 vertical files and the
        // tweeter's 12 files.
        {"two-way-ir", "two-way-ir.xvr", 34, 3},
    };
    // The copy links to the data folders (the IR example also uses the two-way example's data).
    QTemporaryDir copy;
    for (const Case& c : cases) {
        const QString from = QStringLiteral(QB_EXAMPLES "/") + QLatin1String(c.folder);
        const QString to = copy.filePath(QLatin1String(c.folder));
        ASSERT_TRUE(QDir().mkpath(to));
        ASSERT_TRUE(QFile::link(from + QStringLiteral("/data"), to + QStringLiteral("/data")));
        ASSERT_TRUE(QFile::copy(from + QLatin1Char('/') + QLatin1String(c.file),
                                to + QLatin1Char('/') + QLatin1String(c.file)));
    }
    QTemporaryDir elsewhere;
    CwdGuard cwd(elsewhere.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QDir dir(copy.filePath(QLatin1String(c.folder)));
        Loaded p(dir.filePath(QLatin1String(c.file)));
        ASSERT_EQ(p.status, 0);
        EXPECT_TRUE(p.report.dataFiles.empty());
        EXPECT_TRUE(p.report.dropped.isEmpty());
        EXPECT_EQ(p.sim.measurementStore.size(), c.measuredCurves);
        EXPECT_EQ(p.sim.impedanceStore.size(), c.impedanceCurves);
        EXPECT_TRUE(p.sim.solver.networkActive);
        // The wire clean-up that follows every load must leave the drawing as it is.
        std::vector<std::string> wires;
        for (const auto& w : p.model.wires)
            wires.push_back(w->toLine());
        cleanUpWires(p.model);
        for (std::size_t i = 0; i < wires.size() && i < p.model.wires.size(); ++i)
            EXPECT_EQ(p.model.wires[i]->toLine(), wires[i]);
        EXPECT_EQ(p.model.wires.size(), wires.size());
        ASSERT_TRUE(saveProject(p.model, dir.filePath(QStringLiteral("copy.xvr"))).ok());
        EXPECT_EQ(readAll(dir.filePath(QStringLiteral("copy.xvr"))), readAll(dir.filePath(QLatin1String(c.file))));
    }
}

// Files as published ones come: data on the grid's end frequencies, a coarse spacing whose
// phase wraps between two points, and an angle that only the file name gives (folders named
// after models hold digits too). Loading, saving and loading again give the same curves.
TEST(ProjectFile, MeasurementFileQuirksRoundTrip)
{
    QTemporaryDir tmp;
    CwdGuard cwd(tmp.path());
    for (const char* dir : {"data", "kit 378 big", "mk3"})
        ASSERT_TRUE(QDir().mkpath(QString::fromLatin1(dir)));
    ASSERT_TRUE(writeAll(QStringLiteral("data/edges_h0.frd"), "20 85 10\n1000 86 20\n20000 87 30\n"));
    ASSERT_TRUE(
        writeAll(QStringLiteral("kit 378 big/coarse_h15.frd"), "10 80 0\n100 80 170\n200 80 -170\n30000 80 0\n"));
    ASSERT_TRUE(writeAll(QStringLiteral("mk3/Woofer.frd"), "10 75 0\n30000 75 0\n"));
    const QByteArray project = "# v2.0.2 Quillborne File\nD Woofer 5 8 1 0 -1 0 0 0 +\n@ 40 40 160\n$ 0\n2\n"
                               "data/edges_h0.frd\nkit 378 big/coarse_h15.frd\n1\nmk3/Woofer.frd\n0\n";
    ASSERT_TRUE(writeAll(QStringLiteral("p.xvr"), project));

    const auto check = [](Loaded& p) {
        ASSERT_EQ(p.status, 0);
        ASSERT_EQ(p.report.dataFiles.size(), 1u);
        EXPECT_EQ(p.report.dataFiles[0].severity, Problem::Severity::Note);
        EXPECT_EQ(p.report.dataFiles[0].file, QStringLiteral("mk3/Woofer.frd"));

        const FrequencyGrid& grid = p.sim.grid();
        const std::size_t last = grid.size() - 1;
        ResponseCurve* edges = p.sim.measurementStore.find("Woofer@Meas@H0");
        ResponseCurve* coarse = p.sim.measurementStore.find("Woofer@Meas@H15");
        ResponseCurve* named = p.sim.measurementStore.find("Woofer@Meas@V0");
        ASSERT_TRUE(edges && coarse && named);
        const auto& e = edges->display.points;
        EXPECT_NEAR(e[0].first, 85.0, 1e-9);
        EXPECT_NEAR(e[0].second, 10.0, 1e-9);
        EXPECT_NEAR(e[last].first, 87.0, 1e-9);
        EXPECT_NEAR(e[last].second, 30.0, 1e-9);

        // Between 100 and 200 Hz the phase turns 20 degrees through 180, in proportion.
        int checked = 0;
        for (std::size_t i = 0; i < grid.size(); ++i) {
            if (grid[i] <= 100.0 || grid[i] >= 200.0)
                continue;
            const double expected = 170.0 + 20.0 * (grid[i] - 100.0) / 100.0;
            EXPECT_NEAR(std::remainder(coarse->display.points[i].second - expected, 360.0), 0.0, 1e-9) << grid[i];
            ++checked;
        }
        EXPECT_GT(checked, 10);
        EXPECT_NEAR(named->display.points[last / 2].first, 75.0, 1e-9);
    };
    Loaded first(QStringLiteral("p.xvr"));
    check(first);
    const Result<> save = saveProject(first.model, QStringLiteral("copy.xvr"));
    ASSERT_TRUE(save.ok()) << save.errorReason().toStdString();
    EXPECT_EQ(readAll(QStringLiteral("copy.xvr")), project);
    Loaded second(QStringLiteral("copy.xvr"));
    check(second);
    for (const auto& [key, c] : first.sim.measurementStore.curves())
        EXPECT_EQ(second.sim.measurementStore.find(key)->values, c.values) << key;
}

// Files in another program's layout are not read, but the report says what converting them
// would give; nothing is written.
TEST(ProjectFile, FilesInAnotherLayoutComeWithTheirConversion)
{
    QTemporaryDir tmp;
    CwdGuard cwd(tmp.path());
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("meas")));
    ASSERT_TRUE(writeAll(QStringLiteral("meas/w 30.csv"), "Freq,SPL\n20,86\n20000,86\n"));
    ASSERT_TRUE(writeAll(QStringLiteral("meas/w.zma"), "Hz;Ohm;deg\n20;6,5;10\n20000;6,5;10\n"));
    ASSERT_TRUE(writeAll(QStringLiteral("meas/bad_h15.frd"), "20 86 0\n30 x\n"));
    ASSERT_TRUE(writeAll(QStringLiteral("p.xvr"),
                         "#\nD W 5 8 1 0 -1 0 0 0 +\n@ 1 2 3\n$ 0\n2\nmeas/w 30.csv\n"
                         "meas/bad_h15.frd\n0\n1\nmeas/w.zma\n"));
    Loaded p(QStringLiteral("p.xvr"));
    ASSERT_EQ(p.status, 0);
    ASSERT_EQ(p.report.dataFiles.size(), 3u);
    const struct {
        const char* path;
        const char* planned; // "" when the converter does not read it either
    } cases[] = {{"meas/w 30.csv", "w 30_h30.frd"}, {"meas/bad_h15.frd", ""}, {"meas/w.zma", "w.zma"}};
    const QString message = dataFilesMessage(p.loaded, p.path);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const ConversionReport* conversion = p.loaded.value.conversionOf(QString::fromUtf8(c.path));
        ASSERT_EQ(conversion != nullptr, *c.planned != '\0');
        if (conversion) {
            EXPECT_EQ(conversion->planned, QStringList({QString::fromUtf8(c.planned)}));
        }
        const int at = message.indexOf(QString::fromUtf8(c.path));
        ASSERT_GE(at, 0) << message.toStdString();
        const QString line = message.mid(at, message.indexOf(QLatin1Char('\n'), at) - at);
        EXPECT_EQ(line.contains(QStringLiteral("driver's dialog")), conversion != nullptr) << line.toStdString();
    }
    EXPECT_EQ(QDir(QStringLiteral("meas")).entryList(QDir::Files).size(), 3) << "nothing written";
    EXPECT_FALSE(message.contains(QStringLiteral("Notes:")));
}

// Placement and listening distance go into "X" lines after the driver's block and at the end,
// which a reader without them skips: without those lines the file is the one saved without
// placement, byte for byte.
TEST(ProjectFile, PlacementLinesRoundTrip)
{
    QTemporaryDir project;
    copyFixture(project.path());
    CwdGuard cwd(project.path());
    Loaded first(QStringLiteral("small.xvr"));
    ASSERT_EQ(first.status, 0);
    DriverItem* woofer = firstDriver(first.model);
    ASSERT_NE(woofer, nullptr);
    woofer->placement = {12.5, -171.5, 0.1234567891234, 500.0};
    first.model.listeningDistance = 2.5;
    recalculate(first.model, first.sim, false, RecalcRequest::allCurves());
    ASSERT_TRUE(saveProject(first.model, QStringLiteral("placed.xvr")).ok());

    const QByteArray text = readAll(QStringLiteral("placed.xvr"));
    EXPECT_TRUE(text.contains("woofer.zma\nX placement Woofer 12.5 -171.5 0.1234567891 500\nW 3 2 0 2\n"))
        << text.constData();
    EXPECT_TRUE(text.endsWith("G 7 8\nX listening-distance 2.5\n")) << text.constData();
    QByteArray withoutExtensions;
    for (const QByteArray& line : text.split('\n'))
        if (!line.startsWith('X'))
            withoutExtensions += line + '\n';
    withoutExtensions.chop(1);
    EXPECT_EQ(withoutExtensions, readAll(QStringLiteral("small.xvr")));

    Loaded second(QStringLiteral("placed.xvr"));
    ASSERT_EQ(second.status, 0);
    EXPECT_TRUE(second.report.dropped.isEmpty()) << second.report.dropped.join(QLatin1Char('\n')).toStdString();
    const DriverPlacement expected{12.5, -171.5, 0.1234567891, 500.0};
    EXPECT_EQ(firstDriver(second.model)->placement, expected);
    EXPECT_EQ(second.model.listeningDistance, 2.5);
    ASSERT_TRUE(saveProject(second.model, QStringLiteral("again.xvr")).ok());
    EXPECT_EQ(readAll(QStringLiteral("again.xvr")), text);

    // A project without the lines reads as unplaced, far away.
    Loaded plain(QStringLiteral("small.xvr"));
    EXPECT_TRUE(firstDriver(plain.model)->placement.isZero());
    EXPECT_EQ(plain.model.listeningDistance, 0.0);
}

// Extension lines are read after the whole file, so a placement may stand anywhere; those that
// cannot be used are reported and leave the values at zero without failing the load, and lines
// of unknown keywords are skipped in silence.
TEST(ProjectFile, ExtensionLinesThatCannotBeUsed)
{
    struct Case {
        const char* line;
        bool atStart;
        const char* reported; // part of the report's sentence; empty: nothing reported
        double x; // the woofer's x afterwards
        double distance;
    };
    const Case cases[] = {
        {"X placement Woofer 1 2 3 4", true, "", 1.0, 0.0},
        {"X placement Woofer +1e1 2 3 4", false, "", 10.0, 0.0},
        {"X placement Nobody 1 2 3 4", false, "names no driver \"Nobody\"", 0.0, 0.0},
        {"X placement Woofer 1 2 x 4", false, "unreadable numbers", 0.0, 0.0},
        {"X placement Woofer 1 2 3", false, "unreadable numbers", 0.0, 0.0},
        {"X placement Woofer 1 2 3 4 5", false, "unreadable numbers", 0.0, 0.0},
        {"X placement Woofer 1 2 3 nan", false, "unreadable numbers", 0.0, 0.0},
        {"X placement Woofer 1mm 2 3 4", false, "unreadable numbers", 0.0, 0.0},
        {"X placement Woofer 20000 0 0 0", false, "x: at most 10000 mm", 0.0, 0.0},
        {"X placement Woofer 0 0 0 -100001", false, "delay: at most", 0.0, 0.0},
        {"X listening-distance 0.05", false, "listening distance is out of range", 0.0, 0.0},
        {"X listening-distance far", false, "listening distance is unreadable", 0.0, 0.0},
        {"X listening-distance 100", false, "", 0.0, 100.0},
        {"X colour-scheme dark", false, "", 0.0, 0.0},
        {"X", false, "", 0.0, 0.0},
    };
    QTemporaryDir project;
    copyFixture(project.path());
    CwdGuard cwd(project.path());
    const QByteArray original = readAll(QStringLiteral("small.xvr"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        QByteArray text = original;
        if (c.atStart)
            text.insert(text.indexOf('\n') + 1, QByteArray(c.line) + '\n');
        else
            text += QByteArray(c.line) + '\n';
        ASSERT_TRUE(writeAll(QStringLiteral("x.xvr"), text));
        Loaded p(QStringLiteral("x.xvr"));
        ASSERT_EQ(p.status, 0);
        ASSERT_EQ(p.model.parts.size(), 3u);
        EXPECT_TRUE(p.sim.solver.networkActive);
        EXPECT_EQ(firstDriver(p.model)->placement.x, c.x);
        EXPECT_EQ(p.model.listeningDistance, c.distance);
        const QString report = p.report.dropped.join(QLatin1Char('\n'));
        if (*c.reported)
            EXPECT_TRUE(report.contains(QLatin1String(c.reported))) << report.toStdString();
        else
            EXPECT_TRUE(report.isEmpty()) << report.toStdString();
    }
}

// Files that would hold the reader up or fill the memory are refused before anything is read
// from them, with the reason: a FIFO (open() would wait for a writer forever), a device that
// never ends, a folder, a file larger than any export, a line without end. The alarm turns a
// reader that waits into a failure instead of a hang.
TEST(ProjectFile, FilesThatCannotEndAreRefusedWithoutWaiting)
{
    QTemporaryDir tmp;
    CwdGuard cwd(tmp.path());
    alarm(20);
    ASSERT_EQ(::mkfifo(QFile::encodeName(tmp.filePath("fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(tmp.path()).mkdir("folder"));
    {
        QFile huge(tmp.filePath("huge.frd")); // sparse: takes no room on the disk
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(300) * 1024 * 1024));
        QFile endless(tmp.filePath("endless.frd"));
        ASSERT_TRUE(endless.open(QIODevice::WriteOnly));
        ASSERT_TRUE(endless.write(QByteArray(17 * 1024 * 1024, '1')) > 0);
    }
    const struct {
        const char* path;
        const char* reason;
    } cases[] = {
        {"fifo", "is not a regular file (a FIFO, a device or a socket)"},
        {"/dev/zero", "is not a regular file (a FIFO, a device or a socket)"},
        {"folder", "is a folder"},
        {"huge.frd", "is 300 MB; files of at most 256 MB are read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // As the project itself.
        ProjectSource source;
        const Result<> opened = source.open(QLatin1String(c.path));
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(opened.firstError()->reason, QLatin1String(c.reason));
        // As a driver's data file and as its impulse-response batch.
        const QByteArray project = QByteArray("# v2.0.2 Quillborne File\nD W 5 8 1 0 -1 0 0 0 +\n$ 1\n") + c.path
            + "\n1\n1 0.000000\n0.000000 10.000000 0.000000 10.000000\n48000.000000 1 1\n1\n" + c.path + "\n0\n0\n";
        ASSERT_TRUE(writeAll(QStringLiteral("p.xvr"), project));
        Loaded p(QStringLiteral("p.xvr"));
        ASSERT_EQ(p.status, 0);
        int named = 0;
        for (const Problem& q : p.loaded.problems)
            named += q.reason == QLatin1String(c.reason);
        EXPECT_EQ(named, 2) << "the response file and the batch file";
        EXPECT_FALSE(firstDriver(p.model)->params.imported && p.sim.measurementStore.contains("W@Meas@H0"))
            << "nothing imported from it";
    }
    // A line longer than any measurement's is not held whole.
    Simulation sim;
    const Result<ResponseCurve*> endless =
        readResponseFile("W@Meas@H0", CurveKind::MeasH, QStringLiteral("endless.frd"),
                         ReadTarget{sim.measurementStore, sim.grid(), sim.SPLref()});
    ASSERT_FALSE(endless.ok());
    EXPECT_EQ(endless.firstError()->reason, QStringLiteral("line 1 is longer than 16 MB"));
    alarm(0);
}

// A save killed before its rename leaves its part file beside the project; the next save of the
// project clears it, and leaves a running writer's part alone.
TEST(ProjectFile, ASaveClearsWhatAKilledSaveLeft)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("p.xvr"));
    const QString dead = tmp.filePath(QStringLiteral(".p.xvr.part-2147483646-0")); // no such process
    const QString running = tmp.filePath(QStringLiteral(".p.xvr.part-%1-7").arg(::getpid()));
    const QString other = tmp.filePath(QStringLiteral("p.xvr.backup")); // the user's, whatever it is
    for (const QString& f : {dead, running, other})
        ASSERT_TRUE(writeAll(f, "x\n"));
    SchematicModel m;
    ASSERT_TRUE(saveProject(m, path).ok());
    EXPECT_FALSE(QFileInfo::exists(dead));
    EXPECT_TRUE(QFileInfo::exists(running));
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_TRUE(readAll(path).startsWith("# v2.0.2 Quillborne File"));
}

// Names are keys: a second driver named like an earlier one gets a name of its own, keeps its own
// data, and the load says so (the project is not read as it was written).
TEST(ProjectFile, ASecondDriverOfOneNameGetsANameOfItsOwn)
{
    QTemporaryDir tmp;
    CwdGuard cwd(tmp.path());
    ASSERT_TRUE(writeAll(QStringLiteral("a.zma"), "20 5.18 0\n20000 5.18 0\n"));
    ASSERT_TRUE(writeAll(QStringLiteral("b.zma"), "20 3.10 0\n20000 3.10 0\n"));
    ASSERT_TRUE(writeAll(QStringLiteral("p.xvr"),
                         "#\nD Woofer 5 8 1 0 -1 0 0 0 +\n$ 0\n0\n0\n1\na.zma\n"
                         "D Woofer 5 12 1 0 -1 0 0 0 +\n$ 0\n0\n0\n1\nb.zma\n"));
    Loaded p(QStringLiteral("p.xvr"));
    ASSERT_EQ(p.status, 0);
    ASSERT_EQ(p.model.parts.size(), 2u);
    EXPECT_EQ(p.model.parts[1]->label, QStringLiteral("Woofer_2"));
    const ResponseCurve* first = p.sim.impedanceStore.find("Woofer@Imp");
    const ResponseCurve* second = p.sim.impedanceStore.find("Woofer_2@Imp");
    ASSERT_TRUE(first && second);
    EXPECT_NEAR(first->values[0].real(), 5.18, 1e-9);
    EXPECT_NEAR(second->values[0].real(), 3.10, 1e-9) << "its own data, not the first one's";
    EXPECT_TRUE(p.loaded.value.partial);
    ASSERT_EQ(p.report.dropped.size(), 1);
    EXPECT_EQ(p.report.dropped[0],
              QStringLiteral("a second driver is named \"Woofer\"; it is called \"Woofer_2\" now"));
}
