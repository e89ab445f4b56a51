// quillborne-cli optimise: the project's set-up run from the command line.
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using qb::test::copyFolder;
using qb::test::readAll;
using qb::test::writeAll;

// The defaults describe a run that never finished. A status of -1 means no result within the wait,
// -2 means the program ended abnormally, and anything from 0 up is its own exit code.
struct CliRun {
    int status = -1;
    QString out;
    QString err;
};

// Runs the program once and blocks until it ends. Both output streams are read only afterwards,
// when QProcess has buffered them whole.
CliRun optimise(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(QB_CLI), QStringList{QStringLiteral("optimise")} + args);
    CliRun r;
    // False on a timeout of two minutes and also when the program could not be started. The texts
    // then stay empty.
    if (!p.waitForFinished(120000))
        return r;
    // QProcess gives a meaningful exit code only after a normal exit, so a crash gets its own
    // value.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// The two-way example with its woofer's net response as a target file and C1 and R1 moved from
// 15 uF and 6.8 ohm, both E12 values.
struct MovedTwoWay {
    // Owns every file a test makes. The folder is deleted with this object, so it must outlive all
    // runs that use its paths.
    QTemporaryDir dir;
    QString project;

    MovedTwoWay()
    {
        copyFolder(QStringLiteral(QB_EXAMPLES "/two-way"), dir.path());
        QProcess p;
        // The export has to come before the values are moved: the curve it writes belongs to 15 uF
        // and 6.8 ohm and is what the optimiser should find its way back to.
        p.start(QStringLiteral(QB_CLI),
                {QStringLiteral("export"), dir.filePath(QStringLiteral("two-way.xvr")), QStringLiteral("--out"),
                 dir.filePath(QStringLiteral("curves"))});
        p.waitForFinished(120000);
        QByteArray text = readAll(dir.filePath(QStringLiteral("two-way.xvr")));
        // The patterns must match the example's lines byte for byte. If those lines change there,
        // replace() does nothing and the parts start at their old values.
        text.replace("C C1 5 10 1 0 -1 0 1 0 15 0", "C C1 5 10 1 0 -1 0 1 0 18 0");
        text.replace("R R1 5 16 1 0 -1 0 1 6.8 0 0", "R R1 5 16 1 0 -1 0 1 5.1 0 0");
        // The moved and the wanted values both lie between the numbers given for each part: 18 and
        // 15 in 4 to 60, 5.1 and 6.8 in 2 to 20.
        text += "X optimise-part C1 4 60\n"
                "X optimise-part R1 2 20\n"
                "X optimise-target Woofer@NetResp@H0 100 5000 1 0 file curves/Woofer_NetResp_H0.frd\n"
                "X optimise-series E12\n";
        // Written beside the curves folder, which the target names by a relative path. two-way.xvr
        // stays as it was, without a set-up.
        project = dir.filePath(QStringLiteral("moved.xvr"));
        writeAll(project, text);
    }
};

} // namespace

// The values come back, rounded to the project's series, in the written project; the table
// shows them with the change and the final cost.
TEST(CliOptimise, RecoversTheValuesAndWritesTheProject)
{
    MovedTwoWay w;
    // A failed export shows here, before it could look like a failure of the optimiser.
    ASSERT_TRUE(QFile::exists(w.dir.filePath(QStringLiteral("curves/Woofer_NetResp_H0.frd"))));
    const QString out = w.dir.filePath(QStringLiteral("out.xvr"));
    const CliRun r = optimise({w.project, QStringLiteral("--out"), out});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList rows = r.out.split(QLatin1Char('\n'));
    ASSERT_GE(rows.size(), 4);
    EXPECT_EQ(rows[0].simplified(), QStringLiteral("part unit before optimum rounded change %"));
    // A prefix on purpose: an optimum printed as 15.02 matches as well as 15.
    EXPECT_TRUE(rows[1].simplified().startsWith(QStringLiteral("C1 uF 18 15"))) << rows[1].toStdString();
    // The change is taken from the value before to the rounded one: (15 - 18) / 18 = -16.67%.
    EXPECT_TRUE(rows[1].simplified().endsWith(QStringLiteral("15 -16.67"))) << rows[1].toStdString();
    EXPECT_TRUE(rows[2].simplified().startsWith(QStringLiteral("R1 ohm 5.1 6.8"))) << rows[2].toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("series E12"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral(", final "))) << r.out.toStdString();

    // The written project is the example with the set-up, the values back where they were.
    QByteArray wanted = readAll(w.project);
    // Undoes the constructor's two replacements and nothing else, so the comparison also demands
    // that the set-up lines and the rest of the file come through unchanged.
    wanted.replace("C C1 5 10 1 0 -1 0 1 0 18 0", "C C1 5 10 1 0 -1 0 1 0 15 0");
    wanted.replace("R R1 5 16 1 0 -1 0 1 5.1 0 0", "R R1 5 16 1 0 -1 0 1 6.8 0 0");
    EXPECT_EQ(readAll(out), wanted);

    // --series none keeps the optimum, which is the example's values within 0.5%.
    const CliRun none =
        optimise({w.project, QStringLiteral("--out"), out, QStringLiteral("--series"), QStringLiteral("none")});
    ASSERT_EQ(none.status, 0) << none.err.toStdString();
    EXPECT_TRUE(none.out.contains(QStringLiteral("series none")));
    // Row 1 is C1. Its six fields follow the header, so index 4 is the rounded column, which holds
    // the unrounded optimum when the series is none. The tolerance 0.075 is 0.5% of 15.
    const QStringList c1 = none.out.split(QLatin1Char('\n'))[1].simplified().split(QLatin1Char(' '));
    ASSERT_EQ(c1.size(), 6);
    EXPECT_NEAR(c1[4].toDouble(), 15.0, 0.075);
}

// A search is deterministic for a seed.
TEST(CliOptimise, SearchWithTheSameSeedGivesTheSameResult)
{
    MovedTwoWay w;
    const QString a = w.dir.filePath(QStringLiteral("a.xvr"));
    const QString b = w.dir.filePath(QStringLiteral("b.xvr"));
    const CliRun first =
        optimise({w.project, QStringLiteral("--out"), a, QStringLiteral("--search"), QStringLiteral("--seed"),
                  QStringLiteral("7"), QStringLiteral("--series"), QStringLiteral("none")});
    const CliRun second =
        optimise({w.project, QStringLiteral("--out"), b, QStringLiteral("--search"), QStringLiteral("--seed"),
                  QStringLiteral("7"), QStringLiteral("--series"), QStringLiteral("none")});
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    // The text after "written to" differs between the runs, as a.xvr and b.xvr do, so only what
    // precedes it is compared.
    EXPECT_EQ(first.out.section(QStringLiteral("written to"), 0, 0),
              second.out.section(QStringLiteral("written to"), 0, 0));
    EXPECT_EQ(readAll(a), readAll(b));
}

// Status 64 stands for bad arguments and for a missing or refused set-up, 1 for a project file
// that does not exist, 2 for a set-up that cannot act on the circuit.
TEST(CliOptimise, ExitStatus)
{
    MovedTwoWay w;
    const QString out = w.dir.filePath(QStringLiteral("out.xvr"));
    // Without a set-up: the example itself. Inactive: the driver's wires removed.
    QByteArray inactive = readAll(w.project);
    QByteArray kept;
    for (const QByteArray& line : inactive.split('\n')) {
        // The set-up stays in the file; only the lines starting with "W " go.
        if (!line.startsWith("W "))
            kept += line + '\n';
    }
    writeAll(w.dir.filePath(QStringLiteral("inactive.xvr")), kept);
    writeAll(w.dir.filePath(QStringLiteral("broken.xvr")),
             readAll(w.dir.filePath(QStringLiteral("two-way.xvr")))
                 + "X optimise-part Cx 1 2\n"
                   "X optimise-target @H0 100 1000 1 0 slope 0\n");
    const std::vector<std::pair<QStringList, int>> cases = {
        {{w.project}, 64},
        {{w.project, QStringLiteral("--out")}, 64},
        {{w.project, QStringLiteral("--out"), out, QStringLiteral("--series"), QStringLiteral("E48")}, 64},
        {{w.project, QStringLiteral("--out"), out, QStringLiteral("--seed"), QStringLiteral("-1")}, 64},
        {{w.project, QStringLiteral("--out"), out, QStringLiteral("--fast")}, 64},
        {{w.dir.filePath(QStringLiteral("none.xvr")), QStringLiteral("--out"), out}, 1},
        {{w.dir.filePath(QStringLiteral("two-way.xvr")), QStringLiteral("--out"), out}, 64},
        {{w.dir.filePath(QStringLiteral("broken.xvr")), QStringLiteral("--out"), out}, 64},
        {{w.dir.filePath(QStringLiteral("inactive.xvr")), QStringLiteral("--out"), out}, 2},
    };
    for (const auto& [args, status] : cases) {
        const CliRun r = optimise(args);
        EXPECT_EQ(r.status, status) << args.join(QLatin1Char(' ')).toStdString() << "\n" << r.err.toStdString();
        // All cases name the same output or none, so a failing run must leave no file behind. One
        // written by an earlier case would fail the later ones too.
        EXPECT_FALSE(QFile::exists(out)) << args.join(QLatin1Char(' ')).toStdString();
    }
}
