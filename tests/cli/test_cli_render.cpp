// quillborne-cli render on the example project: seven pictures of the requested size, the maps
// drawn from the solved totals, the directivity with its curves.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QSvgRenderer>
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
    EXPECT_EQ(runCli({"render", example, "--out", out.path(), "--format", "jpeg"}), 64);
    EXPECT_EQ(runCli({"render", QStringLiteral(QB_EXAMPLES "/missing.xvr"), "--out", out.path()}), 1);
}

namespace {

// Mean difference of two pictures per colour channel (0 to 255) after both were scaled down
// fourfold: lines drawn with or without antialiasing count alike, a shifted, scaled or
// missing part does not.
double blurredDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 255.0;
    const QSize small = a.size() / 4;
    const QImage p = a.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage q = b.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double sum = 0.0;
    for (int y = 0; y < small.height(); ++y) {
        for (int x = 0; x < small.width(); ++x) {
            const QColor c = p.pixelColor(x, y);
            const QColor d = q.pixelColor(x, y);
            sum += std::abs(c.red() - d.red()) + std::abs(c.green() - d.green()) + std::abs(c.blue() - d.blue());
        }
    }
    return sum / (3.0 * small.width() * small.height());
}

} // namespace

// --format svg: the same six pictures as vector files, text as text, and drawn they look like
// the PNG pictures.
TEST(CliRender, SvgPicturesAreVectorsThatLookLikeThePng)
{
    QTemporaryDir png;
    QTemporaryDir svg;
    ASSERT_EQ(runCli({"render", example, "--out", png.path(), "--size", "640x280"}), 0);
    QString err;
    ASSERT_EQ(runCli({"render", example, "--out", svg.path(), "--size", "640x280", "--format", "svg"}, &err), 0)
        << err.toStdString();
    for (const char* name : {"hfr", "vfr", "hmap", "vmap", "gain", "impedance"}) {
        SCOPED_TRACE(name);
        const QString path = QDir(svg.path()).filePath(QLatin1String(name) + ".svg");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        EXPECT_TRUE(text.contains(">1k</text>")) << "axis labels as text";
        EXPECT_TRUE(text.contains("<polyline") || text.contains("<path")) << "curves as lines";
        EXPECT_FALSE(QFile::exists(QDir(svg.path()).filePath(QLatin1String(name) + ".png")));

        QSvgRenderer renderer(path);
        ASSERT_TRUE(renderer.isValid());
        EXPECT_EQ(renderer.viewBox(), QRect(0, 0, 640, 280));
        QImage drawn(640, 280, QImage::Format_RGB32);
        drawn.fill(Qt::white);
        {
            QPainter p(&drawn);
            renderer.render(&p);
        }
        const QImage reference =
            QImage(QDir(png.path()).filePath(QLatin1String(name) + ".png")).convertToFormat(QImage::Format_RGB32);
        // Qt's SVG renderer draws text a little smaller and lines antialiased: near, not equal.
        EXPECT_LT(blurredDifference(drawn, reference), 6.0);
        // Pictures of other plots are far off.
        if (std::string(name) == "hfr") {
            const QImage other = QImage(QDir(png.path()).filePath("gain.png")).convertToFormat(QImage::Format_RGB32);
            EXPECT_GT(blurredDifference(drawn, other), 8.0);
        }
    }
}
