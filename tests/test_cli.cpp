/*
 * Runs the command line program as a child process and checks its exit status, its messages and
 * the files it writes. cli() starts it and collects the outcome in a CliRun, and lines() reads an
 * exported file back for the checks. Each test writes into a temporary folder of its own, removed
 * when the test ends. The paths of the program, the test data and the examples come in as macros.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct CliRun {
    // Stays -1 when the program did not start or did not finish within two minutes, with both
    // texts empty; -2 means it crashed, anything else is its exit code.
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
    if (!p.waitForFinished(120000))
        return r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// Empty lines are dropped, so a final newline adds no entry. A file that cannot be opened gives an
// empty list, which the size checks then report.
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
    const CliRun r = cli({QStringLiteral("export"), project, QStringLiteral("--out"), out.path(),
                       QStringLiteral("--freq-points"), QStringLiteral("150")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    for (const char* name : {"Woofer_Meas_H0.frd", "Woofer_Meas_H30.frd", "Woofer_Imp.zma"}) {
        const QStringList l = lines(out.filePath(QLatin1String(name)));
        // 150 points asked for plus the header line.
        ASSERT_EQ(l.size(), 151) << name;
        EXPECT_TRUE(l[0].startsWith(QStringLiteral("* Woofer@"))) << name;
        const QStringList first = l[1].split(QLatin1Char(' '));
        ASSERT_EQ(first.size(), 3);
        EXPECT_DOUBLE_EQ(first[0].toDouble(), 20.0);
    }
    // Outside the file's span a new response curve is zero: the display floor SPLref - 200.
    const QStringList h0 = lines(out.filePath(QStringLiteral("Woofer_Meas_H0.frd")));
    // The floor of -120 corresponds to a reference of 80 dB, as 80 - 200 = -120.
    EXPECT_DOUBLE_EQ(h0[1].split(QLatin1Char(' '))[1].toDouble(), -120.0);
}

TEST(CliExport, OptionsOverrideTheSettings)
{
    QTemporaryDir out;
    const CliRun r = cli({QStringLiteral("export"), project, QStringLiteral("--out"), out.path(), QStringLiteral("--freq-min"),
                       QStringLiteral("100"), QStringLiteral("--freq-max"), QStringLiteral("1000"),
                       QStringLiteral("--spl-ref"), QStringLiteral("90")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList l = lines(out.filePath(QStringLiteral("Woofer_Meas_H0.frd")));
    // No point count is given here, so the grid has 400 points, plus the header line.
    ASSERT_EQ(l.size(), 401);
    const QStringList first = l[1].split(QLatin1Char(' '));
    EXPECT_DOUBLE_EQ(first[0].toDouble(), 100.0);
    // The grid starts on the file's first point, which stays empty: the floor SPLref - 200.
    EXPECT_DOUBLE_EQ(first[1].toDouble(), -110.0);
    // 86 dB at 1 kHz in the file stays 86 dB whatever the reference.
    const QStringList last = l.last().split(QLatin1Char(' '));
    EXPECT_NEAR(last[0].toDouble(), 1000.0, 1e-6);
    EXPECT_NEAR(last[1].toDouble(), 86.0, 1e-6);
}

TEST(CliExport, ErrorsAndExitStatus)
{
    QTemporaryDir tmp;
    const CliRun missing = cli({QStringLiteral("export"), tmp.filePath(QStringLiteral("none.xvr")), QStringLiteral("--out"),
                             tmp.filePath(QStringLiteral("o"))});
    // A project that cannot be read is a complete failure with status 1, and the message names the
    // file.
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("none.xvr")));

    QFile f(tmp.filePath(QStringLiteral("p.xvr")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A minimal project with one driver whose response file does not exist.
    f.write("#\nD W 5 8 1 0 -1 0 0 0 +\n@ 1 2 3\n$ 0\n1\ngone_h0.frd\n0\n0\n");
    f.close();
    const CliRun partial = cli({QStringLiteral("export"), f.fileName(), QStringLiteral("--out"), tmp.filePath(QStringLiteral("o"))});
    // A lone driver without impedance data: the network is inactive.
    EXPECT_EQ(partial.status, 2);
    EXPECT_TRUE(partial.err.contains(QStringLiteral("gone_h0.frd")));
    EXPECT_TRUE(partial.err.contains(QStringLiteral("inactive")));

    // Wrong usage has its own status: first a missing output folder, then an unknown command.
    EXPECT_EQ(cli({QStringLiteral("export"), project}).status, 64);
    EXPECT_EQ(cli({QStringLiteral("frobnicate")}).status, 64);
}

TEST(CliExport, ExampleResultsAreWritten)
{
    QTemporaryDir out;
    const CliRun r = cli({QStringLiteral("export"), QStringLiteral(QB_EXAMPLES "/two-way/two-way.xvr"), QStringLiteral("--out"),
                          out.path()});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    for (const char* name : {"_H0.frd", "_V-30.frd", "_imp.zma", "Woofer_NetGain.frd", "Tweeter_NetResp_H90.frd"})
        EXPECT_EQ(lines(out.filePath(QLatin1String(name))).size(), 401) << name;
    // The input impedance of a sensible crossover stays within a few ohm to a few tens of ohm.
    for (const QString& line : lines(out.filePath(QStringLiteral("_imp.zma"))).mid(1)) {
        // The header is skipped by mid(1). The line count checked above also covers this file, so
        // an empty file cannot pass unnoticed.
        const double ohm = line.split(QLatin1Char(' '))[1].toDouble();
        EXPECT_GT(ohm, 3.0);
        EXPECT_LT(ohm, 60.0);
    }
}
