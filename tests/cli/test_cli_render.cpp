// quillborne-cli render on the example project: seven pictures of the requested size, the maps
// drawn from the solved totals, the directivity with its curves.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

int runCli(const QStringList& args, QString* err = nullptr)
{
    QProcess p;
    p.start(QStringLiteral(QB_CLI), args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    if (err)
        *err = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitCode();
}

const QString example = QStringLiteral(QB_EXAMPLES "/two-way/two-way.xvr");

} // namespace

TEST(CliRender, WritesThePlotsOfTheExample)
{
    QTemporaryDir out;
    QString err;
    ASSERT_EQ(runCli({"render", example, "--out", out.path(), "--size", "640x280"}, &err), 0) << err.toStdString();
    for (const char* name :
         {"hfr.png", "vfr.png", "hmap.png", "vmap.png", "gain.png", "impedance.png", "directivity.png"}) {
        const QImage img(QDir(out.path()).filePath(QLatin1String(name)));
        ASSERT_FALSE(img.isNull()) << name;
        EXPECT_EQ(img.size(), QSize(640, 280)) << name;
    }
    // Both planes have enough angles for a map: no "(NOT ENOUGH DATA)" box in the middle,
    // and the loudest region of a two-way system on axis is red.
    for (const char* name : {"hmap.png", "vmap.png"}) {
        const QImage map(QDir(out.path()).filePath(QLatin1String(name)));
        const QColor middle = map.pixelColor(45 + (640 - 95) / 2, 10 + (280 - 32) / 2);
        EXPECT_NE(middle, QColor(Qt::white)) << name;
        EXPECT_NE(middle, QColor(Qt::darkBlue)) << name;
    }
    // The directivity: the on-axis curve (black, drawn on top) crosses the plot at its level of
    // about 87 dB between 40 and 100 dB.
    const QImage dir(QDir(out.path()).filePath(QStringLiteral("directivity.png")));
    int dark = 0;
    for (int y = 10; y < 280 - 22; ++y)
        dark += dir.pixelColor(45 + (640 - 95) / 4, y).lightness() < 40 ? 1 : 0;
    EXPECT_GT(dark, 0);
}

TEST(CliRender, RefusesBadArguments)
{
    QTemporaryDir out;
    EXPECT_EQ(runCli({"render", example, "--out", out.path(), "--size", "10x10"}), 64);
    EXPECT_EQ(runCli({"render", example, "--out", out.path(), "--size", "wide"}), 64);
    EXPECT_EQ(runCli({"render", example}), 64);
    EXPECT_EQ(runCli({"render", QStringLiteral(QB_EXAMPLES "/missing.xvr"), "--out", out.path()}), 1);
}
