// quillborne-cli render on the example project: six pictures of the requested size, the maps
// drawn from the solved totals.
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

TEST(CliRender, WritesTheSixPlotsOfTheExample)
{
    QTemporaryDir out;
    QString err;
    ASSERT_EQ(runCli({"render", example, "--out", out.path(), "--size", "640x280"}, &err), 0) << err.toStdString();
    for (const char* name : {"hfr.png", "vfr.png", "hmap.png", "vmap.png", "gain.png", "impedance.png"}) {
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

// Share of pixels whose colour differs by more than a third of the range in some channel.
double differingShare(const QImage& a, const QImage& b)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            if (std::abs(p.red() - q.red()) > 85 || std::abs(p.green() - q.green()) > 85
                || std::abs(p.blue() - q.blue()) > 85)
                ++differing;
        }
    }
    return double(differing) / (a.width() * a.height());
}

} // namespace

// --format svg: the same six pictures as vector files, text as text, and drawn they look like
// the PNG pictures (only the edges of antialiased lines and glyphs may differ).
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
        EXPECT_TRUE(text.contains("<text")) << "axis labels as text";
        EXPECT_TRUE(text.contains("<polyline") || text.contains("<path")) << "curves as lines";
        EXPECT_FALSE(QFile::exists(QDir(svg.path()).filePath(QLatin1String(name) + ".png")));

        QSvgRenderer renderer(path);
        ASSERT_TRUE(renderer.isValid());
        EXPECT_EQ(renderer.defaultSize(), QSize(640, 280));
        QImage drawn(640, 280, QImage::Format_RGB32);
        drawn.fill(Qt::white);
        {
            QPainter p(&drawn);
            renderer.render(&p);
        }
        const QImage reference = QImage(QDir(png.path()).filePath(QLatin1String(name) + ".png")).convertToFormat(QImage::Format_RGB32);
        EXPECT_LT(differingShare(drawn, reference), 0.02);
    }
}
