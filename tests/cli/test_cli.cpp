/*
 * Runs the command line program as a separate process on small projects, the examples and
 * hand-written input, then checks its exit status, its messages and the files it leaves. Most
 * tests go through one helper that returns status and both output streams, and read results back
 * as lines whose first entry is a comment header. Output goes to temporary folders that vanish
 * with the test. The statuses expected here are 0 for a full result, 1 for input or output that
 * failed, 2 for an export with an inactive network and 64 for wrong usage. The number formatter is
 * tested directly, without a process.
 */
#include "NumberText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace {

// Status keeps -1 when the program did not start or finish in time, and becomes -2 when it
// crashed, so neither can be mistaken for one of the program's own exit codes.
struct CliRun {
    int status = -1;
    QString out;
    QString err;
};

CliRun cli(const QStringList& args, const QString& cwd = QString())
{
    QProcess p;
    if (!cwd.isEmpty())
        p.setWorkingDirectory(cwd);
    p.start(QStringLiteral(QB_CLI), args);
    CliRun r;
    // Two minutes is the limit for one run. On a timeout the streams stay empty, and the QProcess
    // destructor kills the child.
    if (!p.waitForFinished(120000))
        return r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// A file that cannot be opened gives an empty list, so a missing result shows up as a wrong line
// count. Empty parts are skipped, which keeps the final newline from counting as a line.
QStringList lines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

const QString project = QStringLiteral(QB_TEST_DATA "/project/small.xvr");

} // namespace

TEST(CliExport, WritesOneFilePerCurveInDisplayForm)
{
    QTemporaryDir out;
    // With 150 grid points each file should have 151 lines: the header and one line per point.
    const CliRun r = cli({QStringLiteral("export"), project, QStringLiteral("--out"), out.path(),
                          QStringLiteral("--freq-points"), QStringLiteral("150")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    for (const char* name : {"Woofer_Meas_H0.frd", "Woofer_Meas_H30.frd", "Woofer_Imp.zma"}) {
        const QStringList l = lines(out.filePath(QLatin1String(name)));
        ASSERT_EQ(l.size(), 151) << name;
        EXPECT_TRUE(l[0].startsWith(QStringLiteral("* Woofer@"))) << name;
        const QStringList first = l[1].split(QLatin1Char(' '));
        // A data line holds three numbers separated by single spaces: frequency, level or
        // magnitude, and phase.
        ASSERT_EQ(first.size(), 3);
        EXPECT_DOUBLE_EQ(first[0].toDouble(), 20.0);
    }
    // Outside the file's span a new response curve is zero: the display floor SPLref - 200.
    const QStringList h0 = lines(out.filePath(QStringLiteral("Woofer_Meas_H0.frd")));
    // The value -120 follows from a reference of 80: 80 - 200 = -120.
    EXPECT_DOUBLE_EQ(h0[1].split(QLatin1Char(' '))[1].toDouble(), -120.0);
}

TEST(CliExport, OptionsOverrideTheSettings)
{
    QTemporaryDir out;
    // No point count is given here, so the default of 400 applies, and the file has 401 lines with
    // its header.
    const CliRun r = cli({QStringLiteral("export"), project, QStringLiteral("--out"), out.path(),
                          QStringLiteral("--freq-min"), QStringLiteral("100"), QStringLiteral("--freq-max"),
                          QStringLiteral("1000"), QStringLiteral("--spl-ref"), QStringLiteral("90")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList l = lines(out.filePath(QStringLiteral("Woofer_Meas_H0.frd")));
    ASSERT_EQ(l.size(), 401);
    const QStringList first = l[1].split(QLatin1Char(' '));
    EXPECT_DOUBLE_EQ(first[0].toDouble(), 100.0);
    // The grid starts on the file's first point, which gives it its 80 dB.
    EXPECT_NEAR(first[1].toDouble(), 80.0, 1e-6);
    // 86 dB at 1 kHz in the file stays 86 dB whatever the reference.
    const QStringList last = l.last().split(QLatin1Char(' '));
    // The last grid point is compared with a tolerance since it is a computed frequency, unlike
    // the first one, which must be the given minimum exactly.
    EXPECT_NEAR(last[0].toDouble(), 1000.0, 1e-6);
    EXPECT_NEAR(last[1].toDouble(), 86.0, 1e-6);
}

TEST(CliExport, ErrorsAndExitStatus)
{
    QTemporaryDir tmp;
    const CliRun missing = cli({QStringLiteral("export"), tmp.filePath(QStringLiteral("none.xvr")),
                                QStringLiteral("--out"), tmp.filePath(QStringLiteral("o"))});
    // A project that cannot be read gives status 1, and the message has to name the file.
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("none.xvr")));

    QFile f(tmp.filePath(QStringLiteral("p.xvr")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Driver W lists one horizontal response file that does not exist, no vertical ones and no
    // impedance file. The project itself is well formed, so it loads and the export goes on to
    // report the faults.
    f.write("#\nD W 5 8 1 0 -1 0 0 0 +\n@ 1 2 3\n$ 0\n1\ngone_h0.frd\n0\n0\n");
    f.close();
    const CliRun partial =
        cli({QStringLiteral("export"), f.fileName(), QStringLiteral("--out"), tmp.filePath(QStringLiteral("o"))});
    // A lone driver: the network is inactive, and standard error says why.
    EXPECT_EQ(partial.status, 2);
    EXPECT_TRUE(partial.err.contains(QStringLiteral("cannot read ")));
    EXPECT_TRUE(partial.err.contains(QStringLiteral("gone_h0.frd: cannot be opened"))) << partial.err.toStdString();
    EXPECT_TRUE(partial.err.contains(QStringLiteral("the network is inactive (Driver W has no impedance data!)")))
        << partial.err.toStdString();

    // An export without an output folder and an unknown command are both usage errors.
    EXPECT_EQ(cli({QStringLiteral("export"), project}).status, 64);
    EXPECT_EQ(cli({QStringLiteral("frobnicate")}).status, 64);

    // A file that is not a project: status 1 with the reason, nothing written.
    const struct {
        const char* command;
        // A QByteArray with an explicit length can carry the binary case, whose first byte is
        // zero. Taken as a C string, that text would end at once and be the empty case again.
        QByteArray text;
        const char* reason;
    } refused[] = {
        {"export", "", "the file is empty"},
        {"render", "just some notes\n", "it has neither a project header nor a schematic item line"},
        {"export", QByteArray("\0\1\2\3", 4), "it holds binary data"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.reason);
        // The same file is rewritten for every case, truncated on opening so that no bytes of the
        // preceding text remain.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        f.close();
        const QString out = tmp.filePath(QStringLiteral("refused"));
        const CliRun r = cli({QLatin1String(c.command), f.fileName(), QStringLiteral("--out"), out});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.contains(f.fileName() + QStringLiteral(": not a project: ") + QLatin1String(c.reason)))
            << r.err.toStdString();
        // Refusal has to come before the output folder is created, not just before files are
        // written into it.
        EXPECT_FALSE(QDir(out).exists());
    }

    // A project read in part: what was read is used and written, what was left out is named, and
    // the exit status says the project was not read whole.
    const struct {
        const char* name;
        // The first text stops after the driver's position line, before its data block. In the
        // second, one horizontal file is announced but two names follow, so the second name stands
        // where the count of vertical files is expected.
        QByteArray text;
        const char* said;
    } readInPart[] = {
        {"ends inside a driver block", "#\nD W 5 8 1 0 -1 0 0 0 +\n@ 1 2 3\n",
         "The file ends inside the block of driver \"W\""},
        {"a data path written twice",
         "#\nS -- 4 2 1 0 -1 0 0 0 0 0\nD W 5 8 1 0 -1 0 0 0 +\n$ 0\n1\nw_h0.frd\nw_h0.frd\n0\n0\nG 6 2\n",
         "\"w_h0.frd\" is not the number of vertical response files of driver \"W\""},
    };
    for (const auto& c : readInPart) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        f.close();
        const CliRun cut =
            cli({QStringLiteral("export"), f.fileName(), QStringLiteral("--out"), tmp.filePath(QStringLiteral("o"))});
        // An incomplete read gives 1 rather than the 2 seen above for a project that was read
        // whole but has an inactive network.
        EXPECT_EQ(cut.status, 1);
        EXPECT_TRUE(cut.err.contains(QLatin1String(c.said))) << cut.err.toStdString();
        EXPECT_TRUE(cut.err.contains(QStringLiteral("the project was not read whole"))) << cut.err.toStdString();
        EXPECT_TRUE(QDir(tmp.filePath(QStringLiteral("o"))).exists()) << "what was read is written";
    }
}

// A project naming a file in another program's layout: the export says which conversion the
// file needs and writes nothing for it; a name without an angle is noted.
TEST(CliExport, ReportsTheConversionAFileNeeds)
{
    QTemporaryDir tmp;
    // Returns whether all bytes were accepted. The file object closes at the end of the lambda, so
    // the text is on disk before the program starts.
    const auto write = [&tmp](const char* name, const QByteArray& text) {
        QFile f(tmp.filePath(QLatin1String(name)));
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    };
    ASSERT_TRUE(write("w 30.csv", "Freq;SPL;Phase\n20;86,5;0\n20000;86,5;0\n"));
    ASSERT_TRUE(write("Woofer.frd", "20 80 0\n20000 80 0\n"));
    ASSERT_TRUE(write("p.xvr", "#\nD W 5 8 1 0 -1 0 0 0 +\n@ 1 2 3\n$ 0\n2\nw 30.csv\nWoofer.frd\n0\n0\n"));
    const QString out = tmp.filePath(QStringLiteral("out"));
    const CliRun r =
        cli({QStringLiteral("export"), tmp.filePath(QStringLiteral("p.xvr")), QStringLiteral("--out"), out});
    EXPECT_EQ(r.status, 2) << "a driver without impedance: inactive";
    // The file is found beside the project, and named as the project names it.
    EXPECT_TRUE(r.err.contains(QStringLiteral("cannot read w 30.csv:2: Format error: fewer than three numbers")))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("w 30.csv needs converting"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("--kind response --angle-from-name")));
    // The suggested output name takes its angle from the 30 at the end of the input's name, as the
    // suggested option --angle-from-name would.
    EXPECT_TRUE(r.err.contains(QStringLiteral("  would write: w 30_h30.frd\n")));
    EXPECT_TRUE(r.err.contains(QStringLiteral("quillborne-cli: note: Woofer.frd: the file name holds no angle")));
    // The file without an angle in its name is still used, as the response at 0 degrees. The file
    // at 30 degrees was not read, so no curve is written for it.
    EXPECT_TRUE(QFile::exists(QDir(out).filePath(QStringLiteral("W_Meas_H0.frd"))));
    EXPECT_FALSE(QFile::exists(QDir(out).filePath(QStringLiteral("W_Meas_H30.frd"))));
    // The three files are the two responses and the project. The output folder is a directory and
    // is not counted by this filter.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files).size(), 3) << "nothing written beside the project";
}

TEST(CliExport, ExampleResultsAreWritten)
{
    QTemporaryDir out;
    const CliRun r = cli({QStringLiteral("export"), QStringLiteral(QB_EXAMPLES "/two-way/two-way.xvr"),
                          QStringLiteral("--out"), out.path()});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // These names sample the kinds of result: totals in both planes, the input impedance, a
    // driver's gain and its response through the network.
    for (const char* name : {"_H0.frd", "_V-30.frd", "_imp.zma", "Woofer_NetGain.frd", "Tweeter_NetResp_H90.frd"})
        EXPECT_EQ(lines(out.filePath(QLatin1String(name))).size(), 401) << name;
    // The input impedance of a sensible crossover stays within a few ohm to a few tens of ohm.
    for (const QString& line : lines(out.filePath(QStringLiteral("_imp.zma"))).mid(1)) {
        // The second column is the impedance magnitude. Taking the list from index 1 leaves out
        // the header, which has no number there.
        const double ohm = line.split(QLatin1Char(' '))[1].toDouble();
        EXPECT_GT(ohm, 3.0);
        EXPECT_LT(ohm, 60.0);
    }
}

// The directivity curves among the results: the indices as dB with phase 0 and the difference
// of their averages; a curve without data is not written; the report says what is missing.
TEST(CliExport, DirectivityCurvesAndTheirReport)
{
    QTemporaryDir out;
    const CliRun r = cli({QStringLiteral("export"), QStringLiteral(QB_EXAMPLES "/two-way/two-way.xvr"),
                          QStringLiteral("--out"), out.path()});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Reads column k of a result file as numbers, without its header: 0 is frequency, 1 the level
    // and 2 the phase.
    const auto column = [&out](const char* name, int k) {
        std::vector<double> v;
        const QStringList l = lines(out.filePath(QLatin1String(name)));
        for (const QString& line : l.mid(1))
            v.push_back(line.split(QLatin1Char(' '))[k].toDouble());
        return v;
    };
    for (const char* name : {"_ON.frd", "_LW.frd", "_ER.frd", "_SP.frd", "_PIR.frd", "_ERDI.frd", "_SPDI.frd",
                             "_Floor.frd", "_FrontWall.frd", "_SideWall.frd", "_RearWall.frd"}) {
        SCOPED_TRACE(name);
        const QStringList l = lines(out.filePath(QLatin1String(name)));
        ASSERT_EQ(l.size(), 401);
        // The header names the curve as the file does: dropping the leading underscore and the
        // four characters of ".frd" turns "_ON.frd" into "* @ON".
        EXPECT_EQ(l[0], QStringLiteral("* @") + QString::fromLatin1(name + 1).chopped(4));
        for (double phase : column(name, 2))
            EXPECT_EQ(phase, 0.0);
    }
    EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("_Ceiling.frd"))));
    const std::vector<double> lw = column("_LW.frd", 1), sp = column("_SP.frd", 1), spdi = column("_SPDI.frd", 1);
    // A ratio of two averages is a difference in dB, so the index must equal the two written
    // levels subtracted. The tolerance covers the rounding of the numbers in the files.
    for (std::size_t i = 0; i < lw.size(); ++i)
        EXPECT_NEAR(spdi[i], lw[i] - sp[i], 1e-8) << i;
    // The example's horizontal plane is measured on one side to 90, the vertical one to +-30.
    EXPECT_TRUE(r.out.contains(QStringLiteral("Directivity: Horizontal plane measured on one side only: mirrored\n")))
        << r.out.toStdString();
    EXPECT_TRUE(
        r.out.contains(QStringLiteral("Directivity: Ceiling bounce is not available: no data at V40 to V60\n")));
    // The text is matched up to the list of angles, so this check does not depend on which angles
    // the example lacks.
    EXPECT_TRUE(r.out.contains(QStringLiteral("Directivity: Sound power is partial: no data at ")));
}

// The IR example: the woofer's curves come from its impulse responses.
TEST(CliExport, IrExampleExports)
{
    QTemporaryDir out;
    const CliRun r = cli({QStringLiteral("export"), QStringLiteral(QB_EXAMPLES "/two-way-ir/two-way-ir.xvr"),
                          QStringLiteral("--out"), out.path()});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The tweeter lacks the woofer's odd angles: the woofer's nets there through the network, no
    // totals, and a note that says so.
    EXPECT_EQ(r.err.trimmed(),
              QStringLiteral("quillborne-cli: no total at H7.5 (Tweeter), H22.5 (Tweeter), H37.5 "
                             "(Tweeter), H52.5 (Tweeter), H67.5 (Tweeter), H82.5 (Tweeter): the "
                             "drivers named have no response there"));
    EXPECT_EQ(lines(out.filePath(QStringLiteral("Woofer_NetResp_H0.frd"))).size(), 401);
    // At an angle the woofer has and the tweeter lacks, the woofer's net curve must differ from
    // its measured one, which shows the network was applied. Headers are cut off so that the data
    // decide.
    EXPECT_NE(lines(out.filePath(QStringLiteral("Woofer_NetResp_H7.5.frd"))).mid(1),
              lines(out.filePath(QStringLiteral("Woofer_Meas_H7.5.frd"))).mid(1));
}

// A driver 100 mm ahead of the reference point: heard from 0.5 m it is 0.4 m away, 1.94 dB
// louder than far away; far away only its phase moves. --listening-distance replaces the
// project's distance for export and render.
TEST(CliExport, ListeningDistanceOverridesTheProjects)
{
    QTemporaryDir tmp;
    // The project is copied together with its data files because the modified project is written
    // next to them and refers to them by the same names.
    for (const char* name : {"small.xvr", "woofer_h0.frd", "woofer_h30.frd", "woofer.zma"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(QB_TEST_DATA "/project/") + QLatin1String(name),
                                tmp.filePath(QLatin1String(name))));
    QFile plain(tmp.filePath(QStringLiteral("small.xvr")));
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    QFile placed(tmp.filePath(QStringLiteral("placed.xvr")));
    ASSERT_TRUE(placed.open(QIODevice::WriteOnly));
    // The placement and the distance are added as lines at the end of the unchanged project, so
    // the two projects differ in nothing else.
    placed.write(plain.readAll() + "X placement Woofer 0 0 100 0\nX listening-distance 0.5\n");
    placed.close();

    // Exports one project with extra options and returns the data lines of the total at H0. The
    // output folder is removed first, so a run that writes nothing cannot pass on the result of
    // the run before it.
    const auto total = [&tmp](const QString& project, const QStringList& options) {
        const QString out = tmp.filePath(QStringLiteral("out"));
        QDir(out).removeRecursively();
        const CliRun r =
            cli(QStringList{QStringLiteral("export"), tmp.filePath(project), QStringLiteral("--out"), out} + options);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        return lines(QDir(out).filePath(QStringLiteral("_H0.frd"))).mid(1);
    };
    const QStringList near = total(QStringLiteral("placed.xvr"), {});
    // A distance of 0 means far away, and it has to win over the 0.5 m stored in the project.
    const QStringList far =
        total(QStringLiteral("placed.xvr"), {QStringLiteral("--listening-distance"), QStringLiteral("0")});
    const QStringList unplaced = total(QStringLiteral("small.xvr"), {});
    const QStringList overridden =
        total(QStringLiteral("small.xvr"), {QStringLiteral("--listening-distance"), QStringLiteral("0.5")});
    ASSERT_EQ(near.size(), 400);
    ASSERT_EQ(far.size(), 400);
    ASSERT_EQ(unplaced.size(), 400);
    EXPECT_EQ(overridden, unplaced) << "an unplaced driver at the reference point is heard alike from any distance";
    int phaseMoved = 0;
    // Every seventh of the 400 points is sampled, indices 0 to 399, which makes 58 comparisons at
    // most.
    for (int i = 0; i < 400; i += 7) {
        const QStringList n = near[i].split(QLatin1Char(' '));
        const QStringList f = far[i].split(QLatin1Char(' '));
        const QStringList u = unplaced[i].split(QLatin1Char(' '));
        if (u[1].toDouble() < -100.0)
            continue; // outside the data: no level to compare
        // The level follows the inverse of the distance: 20 log10(0.5 / 0.4) is about 1.94 dB, the
        // same at all frequencies.
        EXPECT_NEAR(n[1].toDouble() - f[1].toDouble(), 20.0 * std::log10(0.5 / 0.4), 1e-3) << i;
        // Far away the 100 mm offset is negligible against the distance, so the level must match
        // the driver that was not placed.
        EXPECT_NEAR(f[1].toDouble(), u[1].toDouble(), 1e-4) << i;
        phaseMoved += std::abs(f[2].toDouble() - u[2].toDouble()) > 1.0;
    }
    // Not every sample has to move. Where 100 mm is a whole number of wavelengths, near 3.4 kHz
    // for the first time, the phase comes round to its old value.
    EXPECT_GT(phaseMoved, 30);

    const CliRun render =
        cli({QStringLiteral("render"), tmp.filePath(QStringLiteral("placed.xvr")), QStringLiteral("--out"),
             tmp.filePath(QStringLiteral("png")), QStringLiteral("--listening-distance"), QStringLiteral("2")});
    EXPECT_EQ(render.status, 0) << render.err.toStdString();
    EXPECT_TRUE(QFile::exists(tmp.filePath(QStringLiteral("png/hmap.png"))));
    for (const char* command : {"export", "render"}) {
        // The values lie between 0 and the lower limit, above the upper limit, below zero, and
        // outside numbers altogether. Both commands must refuse them with the same message.
        for (const char* bad : {"0.05", "101", "-1", "far"}) {
            const CliRun r =
                cli({QLatin1String(command), tmp.filePath(QStringLiteral("placed.xvr")), QStringLiteral("--out"),
                     tmp.filePath(QStringLiteral("bad")), QStringLiteral("--listening-distance"), QLatin1String(bad)});
            EXPECT_EQ(r.status, 64) << command << ' ' << bad;
            EXPECT_TRUE(r.err.contains(QStringLiteral("--listening-distance needs 0 (far away) or 0.1 to 100 metres")))
                << r.err.toStdString();
        }
    }
    EXPECT_FALSE(QDir(tmp.filePath(QStringLiteral("bad"))).exists());
}

TEST(CliConvert, SplitsAMultiAngleFileAndRefusesAnotherWithItsLine)
{
    QTemporaryDir out;
    const QString multi = QStringLiteral(QB_TEST_DATA "/convert/multi_angle_phase.csv");
    const QString ragged = QStringLiteral(QB_TEST_DATA "/convert/ragged.txt");
    // The file that fails is named first, so the test also shows that a refusal does not stop the
    // files after it. The status is still 1 although one file was converted.
    const CliRun r = cli({QStringLiteral("convert"), ragged, multi, QStringLiteral("--out"), out.path()});
    EXPECT_EQ(r.status, 1);
    // The message gives the line at fault and the line that set the column count, so that the user
    // can compare the two.
    EXPECT_TRUE(r.err.contains(ragged + QStringLiteral(":3: 2 columns where line 1 has 3"))) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(multi + QStringLiteral(": converted"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("separator ';', decimal mark ','")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("frequency, then 2 angles (0, -15)")));

    const struct {
        const char* name;
        const char* first;
    } files[] = {{"multi_angle_phase_h0.frd", "20 86.25 -12.5"}, {"multi_angle_phase_h-15.frd", "20 85.25 -22.5"}};
    // One file is written per angle. Each has the comment line and four data rows, and its header
    // must name the source columns of its own angle, chosen here by whether the file name holds
    // "-15".
    for (const auto& f : files) {
        const QStringList l = lines(out.filePath(QLatin1String(f.name)));
        ASSERT_EQ(l.size(), 5) << f.name;
        EXPECT_EQ(l[0],
                  QStringLiteral("* Converted from multi_angle_phase.csv, columns '%1 dB' and '%1 deg'")
                      .arg(QLatin1String(f.name).contains(QLatin1String("-15")) ? QStringLiteral("-15")
                                                                                : QStringLiteral("0")));
        EXPECT_EQ(l[1], QLatin1String(f.first));
    }
    // Two files in the folder means the refused input left nothing behind.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 2);

    QTemporaryDir out2;
    const CliRun two =
        cli({QStringLiteral("convert"), QStringLiteral(QB_TEST_DATA "/convert/two_columns.txt"),
             QStringLiteral("--out"), out2.path(), QStringLiteral("--kind"), QStringLiteral("impedance"),
             QStringLiteral("--tail-low"), QStringLiteral("0"), QStringLiteral("--tail-high"), QStringLiteral("-6")});
    EXPECT_EQ(two.status, 0) << two.err.toStdString();
    // The kind decides the extension: impedance gives .zma where responses give .frd. Six lines
    // are the header and five data rows.
    const QStringList z = lines(out2.filePath(QStringLiteral("two_columns.zma")));
    ASSERT_EQ(z.size(), 6);
    // The slopes given for the tails are recorded in the header, and a slope of 0 counts as given
    // rather than as absent.
    EXPECT_TRUE(z[0].endsWith(QStringLiteral("(tails 0 dB/oct low, -6 dB/oct high)")));
}

TEST(CliConvert, UsageErrors)
{
    const QString in = QStringLiteral(QB_TEST_DATA "/convert/comma_dot.csv");
    QTemporaryDir out;
    const QStringList convertTo = {QStringLiteral("convert"), in, QStringLiteral("--out"), out.path()};
    // The first three lack the output folder, the input and the folder's name. The others add one
    // fault each to a command line that is otherwise complete, so the refusal can come from that
    // fault alone. The text "inf" reads as a number in many parsers, but a tail slope has to be
    // finite.
    const QStringList bad[] = {
        {QStringLiteral("convert"), in},
        {QStringLiteral("convert"), QStringLiteral("--out"), out.path()},
        {QStringLiteral("convert"), in, QStringLiteral("--out")},
        convertTo + QStringList{QStringLiteral("--kind"), QStringLiteral("spl")},
        convertTo + QStringList{QStringLiteral("--tail-low"), QStringLiteral("x")},
        convertTo + QStringList{QStringLiteral("--tail-high"), QStringLiteral("inf")},
        convertTo + QStringList{QStringLiteral("--phase")},
    };
    for (const QStringList& args : bad) {
        const CliRun r = cli(args);
        EXPECT_EQ(r.status, 64) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("quillborne-cli convert IN...")));
    }
    EXPECT_TRUE(QDir(out.path()).isEmpty());
}

// The commands share one argument parser: each refusal names its fault on standard error, ahead
// of the usage text, and exits 64 before anything is read or written.
TEST(CliUsage, RefusalsNameTheFault)
{
    QTemporaryDir tmp;
    const QString out = tmp.filePath(QStringLiteral("o"));
    // Each case pairs arguments with the exact message. The point count is tried just below its
    // range (99), far above it (32000) and between whole numbers (400.5), and --size is refused
    // for export though render takes it.
    const struct {
        QStringList args;
        const char* problem;
    } cases[] = {
        {{"export", project, "--out"}, "--out needs a folder"},
        {{"export", project, "--out", out, "--freq-min", "x"}, "--freq-min needs a number"},
        {{"export", project, "--out", out, "--freq-points", "32000"},
         "--freq-points needs a whole number from 100 to 2000"},
        {{"export", project, "--out", out, "--freq-points", "99"},
         "--freq-points needs a whole number from 100 to 2000"},
        {{"export", project, "--out", out, "--freq-points", "400.5"},
         "--freq-points needs a whole number from 100 to 2000"},
        {{"export", project, "--out", out, "--size", "700x300"}, "unknown option --size"},
        {{"export", project, project, "--out", out}, "more than one project given"},
        {{"export", "--no-optimize", "--out", out}, "export needs a project and --out DIR"},
        {{"render", project, "--out"}, "--out needs a value"},
        {{"render", project, "--out", out, "--size"}, "--size needs a value"},
        {{"render", project, project, "--out", out}, "more than one project given"},
        {{"convert", "--angle-from-name", "--out", out}, "convert needs input files and --out DIR"},
        {{"convert", project, "--out", out, "--kind"}, "--kind needs response or impedance"},
    };
    for (const auto& c : cases) {
        const CliRun r = cli(c.args);
        const std::string args = c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(r.status, 64) << args;
        // The pattern runs from the program's name to the word Usage, so the fault must stand
        // directly before the usage text with one blank line between them.
        EXPECT_TRUE(r.err.contains(QStringLiteral("quillborne-cli: %1\n\nUsage:").arg(QLatin1String(c.problem))))
            << args << "\n"
            << r.err.toStdString();
    }
    EXPECT_FALSE(QDir(out).exists());
}

// Exported and converted files are written without printf; they must read exactly as printf's.
TEST(NumberText, WritesWhatPrintfWrites)
{
    // The values sit where %g changes its form. It uses an exponent below 1e-4 and from ten to the
    // power of the precision, judged after rounding: 999999.5 at 6 digits becomes 1e+06, and at 10
    // digits stays 999999.5. Signed zero and the smallest normal and subnormal doubles are
    // included too.
    const double values[] = {0.0,
                             -0.0,
                             1.0,
                             -1.0,
                             0.1,
                             1.0 / 3.0,
                             2.0 / 3.0,
                             19999.999999,
                             20000.0,
                             1e-5,
                             1e-4,
                             9.9999999995e9,
                             1e10,
                             123456789012.0,
                             1e300,
                             -1e-300,
                             4.9e-324,
                             2.2250738585072014e-308,
                             0.5,
                             5e-7,
                             999999.5,
                             9999999999.5,
                             -273.15,
                             85.123456789012,
                             179.99999999999};
    // Both 6 and 10 significant digits are tried, because the switch to an exponent moves with the
    // precision.
    for (int precision : {6, 10}) {
        for (double v : values) {
            char expected[64];
            std::snprintf(expected, sizeof expected, "%.*g", precision, v);
            // The number is appended to the array, so each value needs a fresh one.
            QByteArray got;
            qb::appendNumber(got, v, precision);
            EXPECT_EQ(got.toStdString(), std::string(expected)) << "precision " << precision;
        }
    }
}

// Results replace a link that stands in the output folder under their name, never write through
// it: a link planted there must not overwrite a file elsewhere. The three commands that write
// results, each with a link where one of its files goes.
TEST(CliOutputs, LinksInTheOutputFolderAreReplacedNotFollowed)
{
    QTemporaryDir tmp;
    const QString victim = tmp.filePath(QStringLiteral("victim.txt"));
    const QByteArray kept = "not to be overwritten\n";
    {
        // The block closes both files before any command runs, so their contents are on disk when
        // the program reads them and when the victim is compared later.
        QFile v(victim);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly) && v.write(kept) == kept.size());
        QFile in(tmp.filePath(QStringLiteral("sheet.txt")));
        ASSERT_TRUE(in.open(QIODevice::WriteOnly));
        in.write("Hz dB\n100 80\n1000 85\n10000 82\n");
    }
    const struct {
        const char* command;
        const char* file; // what the command writes, where the link is
        QStringList args;
    } cases[] = {
        {"export", "Woofer_Meas_H0.frd", {project}},
        {"render", "hfr.png", {project}},
        {"convert", "sheet_h0.frd", {tmp.filePath(QStringLiteral("sheet.txt"))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Each command gets its own output folder holding one planted link, so the cases cannot
        // affect one another.
        const QString out = tmp.filePath(QLatin1String(c.command));
        ASSERT_TRUE(QDir().mkpath(out));
        const QString link = QDir(out).filePath(QLatin1String(c.file));
        ASSERT_TRUE(QFile::link(victim, link));
        const CliRun r =
            cli(QStringList{QLatin1String(c.command)} + c.args + QStringList{QStringLiteral("--out"), out});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        // A regular file with contents must now stand under the link's name. Together with the
        // check of the victim, this tells replacing the link from writing through it and from
        // skipping the file.
        EXPECT_FALSE(QFileInfo(link).isSymLink());
        EXPECT_GT(QFileInfo(link).size(), 0);
        QFile v(victim);
        ASSERT_TRUE(v.open(QIODevice::ReadOnly));
        EXPECT_EQ(v.readAll(), kept);
    }
}

// A write that fails says the system's reason; a driver's name too long for a file name gives
// a shortened name, the same at every export.
TEST(CliOutputs, FailuresGiveTheSystemsReasonAndLongNamesFit)
{
    QTemporaryDir tmp;
    // A file-size limit of one block, as a full disk would stop a write.
    QProcess p;
    // The shell sets the limit and then replaces itself with the program: $0 is its path and "$@"
    // the arguments after it. The limit would normally end a process with the XFSZ signal.
    // Ignoring it, which carries over exec, makes the write return an error that the program can
    // report.
    p.start(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\""),
             QStringLiteral(QB_CLI), QStringLiteral("export"), project, QStringLiteral("--out"),
             tmp.filePath(QStringLiteral("full"))});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    // This is the system's text for the error of a write beyond the size limit. It must reach the
    // user through the program's own handling.
    EXPECT_TRUE(err.contains(QStringLiteral("(File too large)"))) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("Unknown error"))) << err.toStdString();

    QFile source(project);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // With 250 letters, "_Meas_H0.frd" brings the name to 262 characters, over the usual limit of
    // 255 for a file name.
    const QString name(250, QLatin1Char('W'));
    QByteArray text = source.readAll();
    // The replacement is case sensitive, so the driver is renamed while the data files, written in
    // lower case, keep their names and can be copied unchanged.
    text.replace("Woofer", name.toLatin1());
    const QString longProject = tmp.filePath(QStringLiteral("long.xvr"));
    QFile f(longProject);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(text) == text.size());
    f.close();
    for (const QString& data :
         {QStringLiteral("woofer_h0.frd"), QStringLiteral("woofer_h30.frd"), QStringLiteral("woofer.zma")})
        ASSERT_TRUE(QFile::copy(QStringLiteral(QB_TEST_DATA "/project/") + data, tmp.filePath(data)));
    QStringList written[2];
    // The project is exported twice into separate empty folders. Sorting the listings by name
    // makes them comparable entry by entry, so a shortened name that varied between runs would
    // show.
    for (QStringList& files : written) {
        QTemporaryDir out;
        const CliRun r = cli({QStringLiteral("export"), longProject, QStringLiteral("--out"), out.path()});
        ASSERT_EQ(r.status, 0) << r.err.toStdString() << r.out.toStdString();
        files = QDir(out.path()).entryList(QDir::Files, QDir::Name);
    }
    EXPECT_EQ(written[0], written[1]);
    int shortened = 0;
    for (const QString& file : written[0]) {
        EXPECT_LE(file.size(), 255) << file.toStdString();
        // The tilde marks a shortened name, and each file that has one adds 1 to the count.
        shortened += file.contains(QLatin1Char('~'));
    }
    EXPECT_GE(shortened, 3) << "the woofer's measured, net and gain curves at least";
}
