// Lines set straight into an image must be the pixels QPainter would have set: the charts'
// pictures may not change with the faster path.
#include "CurveLines.h"
#include "LineRaster.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace qb;

namespace {

struct Case {
    const char* name;
    QSize size;
    QImage::Format format;
    bool antialias;
    int penWidth;
    QRect clip; // empty: no clip
    QPoint shift;
};

// A curve-like chain of short steps, long jumps, lines of every direction and of no length,
// lines that cross and leave the clip, and lines out of the image.
std::vector<QLine> someLines(std::mt19937& rng, QSize size)
{
    std::uniform_int_distribution<int> step(-3, 3), jump(-90, 90), any(-40, std::max(size.width(), size.height()) + 40),
        small(0, 4);
    std::vector<QLine> lines;
    QPoint at(10, 60);
    for (int i = 0; i < 400; ++i) {
        QPoint next(at.x() + small(rng), at.y() + (i % 17 == 0 ? jump(rng) : step(rng)));
        if (next != at)
            lines.emplace_back(at, next);
        at = next.x() > size.width() - 10 ? QPoint(-5, next.y()) : next;
    }
    for (int i = 0; i < 300; ++i) {
        const QLine l(any(rng), any(rng), any(rng), any(rng));
        if (l.p1() != l.p2())
            lines.push_back(l);
    }
    // Short lines of every length set from kept pixels, and a little longer, anywhere: near and
    // across the clip's edges too.
    std::uniform_int_distribution<int> shortStep(-16, 16);
    for (int i = 0; i < 400; ++i) {
        const QPoint a(any(rng), any(rng));
        const QPoint b = a + QPoint(shortStep(rng), shortStep(rng));
        if (a != b)
            lines.emplace_back(a, b);
    }
    for (int dx = -6; dx <= 6; ++dx)
        for (int dy = -6; dy <= 6; ++dy)
            lines.emplace_back(QPoint(100, 100), QPoint(100 + dx, 100 + dy));
    return lines;
}

QImage background(QImage::Format format, QSize size)
{
    QImage image(size, format);
    image.fill(QColor(250, 250, 240));
    QPainter p(&image);
    p.fillRect(QRect(30, 30, 100, 80), QColor(20, 60, 200)); // lines blended over other colours
    return image;
}

// A painter shifted and clipped (an empty clip: none), antialiased or not, with the pen.
void setUpPainter(QPainter& p, QPoint shift, const QRect& clip, bool antialias, const QPen& pen)
{
    p.translate(shift);
    if (!clip.isEmpty())
        p.setClipRect(clip);
    p.setRenderHint(QPainter::Antialiasing, antialias);
    p.setPen(pen);
}

int differingPixels(const QImage& a, const QImage& b)
{
    int differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differ += a.pixel(x, y) != b.pixel(x, y);
    return differ;
}

TEST(LineRaster, SetsThePixelsQPainterSets)
{
    const QSize Small(220, 200);
    const Case cases[] = {
        {"aliased", Small, QImage::Format_RGB32, false, 1, {}, {}},
        {"antialiased", Small, QImage::Format_RGB32, true, 1, {}, {}},
        {"cosmetic pen", Small, QImage::Format_RGB32, true, 0, {}, {}},
        {"clipped", Small, QImage::Format_RGB32, false, 1, QRect(20, 15, 150, 120), {}},
        {"clipped antialiased", Small, QImage::Format_ARGB32_Premultiplied, true, 1, QRect(20, 15, 150, 120), {}},
        {"clip beyond the image", Small, QImage::Format_RGB32, true, 1, QRect(-10, 50, 400, 400), {}},
        {"long lines", QSize(1300, 1100), QImage::Format_RGB32, true, 1, {}, {}},
        {"long lines aliased", QSize(1300, 1100), QImage::Format_RGB32, false, 1, {}, {}},
        {"shifted", Small, QImage::Format_ARGB32_Premultiplied, true, 1, QRect(5, 5, 100, 100), QPoint(7, -3)},
    };
    const QColor colours[] = {QColor(255, 0, 0), QColor(0, 128, 64), QColor(13, 200, 255)};
    std::mt19937 rng(7);
    for (const Case& c : cases) {
        for (const QColor& colour : colours) {
            const std::vector<QLine> lines = someLines(rng, c.size);
            QImage expected = background(c.format, c.size), actual = expected;
            for (QImage* image : {&expected, &actual}) {
                QPainter p(image);
                setUpPainter(p, c.shift, c.clip, c.antialias, QPen(QBrush(colour), c.penWidth, Qt::SolidLine));
                if (image == &expected) {
                    for (const QLine& l : lines) // each on its own, as the curves are drawn
                        p.drawLines(&l, 1);
                } else {
                    const std::optional<LineTarget> t = lineTarget(p);
                    ASSERT_TRUE(t) << c.name;
                    rasterLines(*t, lines.data(), static_cast<int>(lines.size()));
                }
            }
            EXPECT_EQ(differingPixels(expected, actual), 0) << c.name << " " << colour.name().toStdString();
        }
    }
}

// Lines between points off the pixel grid, as contour lines are: the same pixels too.
TEST(LineRaster, LinesBetweenAnyPointsSetThePixelsQPainterSets)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> any(-30.0, 250.0), step(-4.0, 4.0);
    std::vector<QLineF> lines;
    for (int i = 0; i < 600; ++i) {
        const QPointF a(any(rng), any(rng));
        lines.emplace_back(a, i % 2 ? QPointF(any(rng), any(rng)) : a + QPointF(step(rng), step(rng)));
    }
    for (const bool antialias : {false, true}) {
        for (const QRect& clip : {QRect(), QRect(20, 15, 150, 120)}) {
            QImage expected = background(QImage::Format_RGB32, QSize(220, 200)), actual = expected;
            for (QImage* image : {&expected, &actual}) {
                QPainter p(image);
                if (!clip.isEmpty())
                    p.setClipRect(clip);
                p.setRenderHint(QPainter::Antialiasing, antialias);
                p.setPen(QPen(QBrush(Qt::black), 0, Qt::SolidLine));
                if (image == &expected) {
                    for (const QLineF& l : lines)
                        p.drawLine(l);
                } else {
                    const std::optional<LineTarget> t = lineTarget(p);
                    ASSERT_TRUE(t);
                    rasterLines(*t, lines.data(), static_cast<int>(lines.size()));
                }
            }
            EXPECT_EQ(actual, expected) << "antialias " << antialias << " clip " << !clip.isEmpty();
        }
    }
}

// Wide curves (totals, impedance, directivity) are drawn from kept coverage: the pixels must be
// QPainter's wherever a line lies, over any colours, and near the clip where QPainter draws.
TEST(LineRaster, WideLinesSetThePixelsQPainterSets)
{
    struct WideCase {
        const char* name;
        qreal width;
        bool antialias;
        QImage::Format format;
        QRect clip;
        QPoint shift;
    };
    const QSize size(1400, 900);
    const WideCase cases[] = {
        {"two pixels", 2, true, QImage::Format_ARGB32_Premultiplied, {}, {}},
        {"two pixels aliased", 2, false, QImage::Format_RGB32, {}, {}},
        {"three pixels, clipped", 3, true, QImage::Format_RGB32, QRect(50, 40, 1200, 700), {}},
        {"two pixels, shifted and clipped", 2, true, QImage::Format_ARGB32_Premultiplied, QRect(50, 40, 900, 600),
         QPoint(37, -11)},
    };
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> stepX(0, 4), stepY(-40, 40), anyX(-20, size.width() + 20),
        anyY(-20, size.height() + 20), channel(0, 255);
    for (const WideCase& c : cases) {
        // Curves walking across the whole image, so that each vector recurs far from where it
        // was first seen, and lines anywhere.
        std::vector<QLine> lines;
        for (int curve = 0; curve < 6; ++curve) {
            QPoint at(-10, anyY(rng));
            while (at.x() < size.width() + 10) {
                const QPoint next(at.x() + stepX(rng),
                                  std::clamp(at.y() + stepY(rng) / (1 + curve), -30, size.height() + 30));
                if (next != at)
                    lines.emplace_back(at, next);
                at = next;
            }
        }
        for (int i = 0; i < 300; ++i)
            lines.emplace_back(anyX(rng), anyY(rng), anyX(rng), anyY(rng));
        // Lines across an octave's edge on one axis, each vector at many places along the other.
        std::uniform_int_distribution<int> offset(-8, 3), vector(-12, 12);
        for (const int edge : {64, 128, 256, 512, 1024}) {
            for (int i = 0; i < 40; ++i) {
                const int at = edge + offset(rng), dx = vector(rng), dy = vector(rng);
                for (int k = 0; k < 6; ++k) {
                    const int along = anyY(rng) % 500 + 20;
                    lines.emplace_back(at, along, at + dx, along + dy);
                    lines.emplace_back(along + 300, at, along + 300 + dy, at + dx);
                }
            }
        }

        QImage expected(size, c.format);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                expected.setPixel(x, y, qRgb(channel(rng), channel(rng), channel(rng)));
        QImage actual = expected;
        QImage banded = expected;
        WideLines wide;
        const QPen pen(QBrush(QColor(200, 30, 90)), c.width, Qt::SolidLine);
        for (QImage* image : {&expected, &actual}) {
            QPainter p(image);
            setUpPainter(p, c.shift, c.clip, c.antialias, pen);
            if (image == &expected)
                p.drawLines(lines.data(), static_cast<int>(lines.size()));
            else
                wide.draw(p, lines.data(), static_cast<int>(lines.size()));
        }
        EXPECT_EQ(differingPixels(expected, actual), 0) << c.name;

        // In bands of columns, each with coverage of its own and clipped to its part of the
        // whole clip, as a chart is painted on several threads.
        const QRect whole = c.clip.isEmpty() ? QRect(QPoint(0, 0), size).translated(-c.shift) : c.clip;
        constexpr int Bands = 5;
        for (int k = 0; k < Bands; ++k) {
            const int left = size.width() * k / Bands, right = size.width() * (k + 1) / Bands;
            const QRect band = QRect(left, 0, right - left, size.height()).translated(-c.shift);
            if ((whole & band).isEmpty())
                continue; // a band beside the clip paints nothing
            WideLines bandWide;
            QPainter p(&banded);
            setUpPainter(p, c.shift, whole & band, c.antialias, pen);
            bandWide.draw(p, lines.data(), static_cast<int>(lines.size()), whole);
        }
        EXPECT_EQ(differingPixels(expected, banded), 0) << c.name << " in bands";
    }
}

} // namespace
