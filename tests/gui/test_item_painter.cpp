#include "ItemPainter.h"
#include "SchematicItems.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace qb;

namespace {

constexpr int Pitch = 100; // one symbol unit is one pixel
constexpr int Centre = 200; // pixel position of grid point (1, 1)

// Paints one item at grid point (1, 1) the way the editor does: background, a black grid dot
// under the item, black pen, antialiasing.
QImage render(const SchematicItem& item)
{
    QImage img(400, 400, QImage::Format_RGB32);
    img.fill(SchematicStyle::standard().backgroundColor);
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 1));
    p.drawPoint(Centre, Centre);
    p.setRenderHint(QPainter::Antialiasing, true);
    ItemPainter(p, Pitch).paint(item);
    p.end();
    return img;
}

bool ink(const QImage& img, int x, int y, QColor colour = Qt::black) { return img.pixelColor(x, y) == colour; }

bool blank(const QImage& img, int x, int y)
{
    return img.pixelColor(x, y) == SchematicStyle::standard().backgroundColor;
}

// Some pixel of the rectangle is drawn in exactly the colour, and none in the other one.
bool textIn(const QImage& img, const QRect& r, QColor colour, QColor never)
{
    bool any = false;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c == never)
                return false;
            any = any || c == colour;
        }
    }
    return any;
}

bool nothingOutside(const QImage& img, const QRect& r)
{
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (!r.contains(x, y) && !blank(img, x, y))
                return false;
        }
    }
    return true;
}

} // namespace

TEST(ItemPainting, ResistorBodyLeadsAndLabels)
{
    PartItem r(ItemKind::Resistor, "R1 1 1 0 -1 0 1 0 6.8 0 0");
    QImage img = render(r);
    EXPECT_TRUE(ink(img, 200, 180)); // top of the body, 20 units above the centre
    EXPECT_TRUE(ink(img, 150, 200)); // left end of the body
    EXPECT_TRUE(ink(img, 120, 200)); // lead
    EXPECT_TRUE(blank(img, 180, 195)); // the body is not filled
    EXPECT_TRUE(blank(img, Centre, Centre)); // the grid dot under the centre is covered
    // "R1" on the baseline (150, 120), "6.8ohm" 12 pixels lower, in the caller's black.
    EXPECT_TRUE(textIn(img, QRect(150, 105, 40, 15), Qt::black, Qt::blue));
    EXPECT_TRUE(textIn(img, QRect(150, 120, 60, 12), Qt::black, Qt::blue));

    r.selected = true;
    img = render(r);
    EXPECT_TRUE(ink(img, 200, 180, Qt::blue));
    EXPECT_TRUE(textIn(img, QRect(150, 105, 40, 15), Qt::black, Qt::blue)); // labels keep the caller's pen

    r.selected = false;
    r.rotate(-1, -1);
    img = render(r);
    EXPECT_TRUE(ink(img, 180, 200)); // the body now stands upright
    EXPECT_TRUE(ink(img, 200, 280)); // lead below
    EXPECT_TRUE(blank(img, 200, 180));
    EXPECT_TRUE(textIn(img, QRect(250, 165, 40, 15), Qt::black, Qt::blue)); // label at (+50, -20)
}

TEST(ItemPainting, CapacitorInductorSourceGround)
{
    QImage img = render(PartItem(ItemKind::Capacitor, "C1 1 1 0 -1 0 1 0 0 22 0"));
    EXPECT_TRUE(ink(img, 185, 170));
    EXPECT_TRUE(ink(img, 215, 230));
    EXPECT_TRUE(ink(img, 130, 200));
    EXPECT_TRUE(blank(img, 182, 200)); // leads stop short of the plates
    EXPECT_TRUE(textIn(img, QRect(150, 85, 40, 15), Qt::black, Qt::blue));

    img = render(PartItem(ItemKind::Inductor, "L1 1 1 0 -1 0 1 0 0.3 0 0.56"));
    EXPECT_TRUE(ink(img, 120, 200));
    EXPECT_TRUE(ink(img, 280, 200));
    EXPECT_LT(qGray(img.pixel(160, 170)), 100); // top of the first arc
    EXPECT_TRUE(blank(img, 160, 215)); // only the upper halves are drawn

    img = render(PartItem(ItemKind::Source, "-- 1 1 1 0 -1 0 0 0 0 0"));
    EXPECT_TRUE(ink(img, 200, 130)); // lead to the driven terminal
    EXPECT_TRUE(ink(img, 167, 122)); // its marking square
    EXPECT_TRUE(ink(img, 200, 280));
    EXPECT_LT(qGray(img.pixel(200, 160)), 100); // top of the circle
    EXPECT_TRUE(nothingOutside(img, QRect(155, 95, 91, 211))); // and no text

    img = render(GroundItem(1, 1));
    EXPECT_TRUE(ink(img, 200, 150)); // up to the pin
    EXPECT_TRUE(ink(img, 160, 200)); // bar, half a pitch minus one each side
    EXPECT_TRUE(blank(img, 252, 200));
    EXPECT_LT(qGray(img.pixel(200, 248)), 100); // tip of the triangle
}

TEST(ItemPainting, DriverSymbolsAndPolarity)
{
    // A pixel that belongs to each symbol shape only.
    const QPoint shapes[] = {{275, 150}, {265, 150}, {240, 200}, {310, 150}};
    for (int symbol = -1; symbol <= 4; ++symbol) {
        DriverItem d;
        d.row = d.col = 1;
        d.symbol = symbol;
        const QImage img = render(d);
        EXPECT_TRUE(ink(img, 180, 200)); // body
        EXPECT_TRUE(ink(img, 200, 120)); // lead
        const int drawn = symbol < 0 ? 0 : symbol;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(qGray(img.pixel(shapes[k])) < 128, k == drawn) << "symbol " << symbol << " shape " << k;
    }

    DriverItem plus("Woofer 1 1 1 0 -1 0 0 0 +");
    DriverItem minus("Woofer 1 1 1 0 -1 0 0 0 -");
    const QImage a = render(plus);
    const QImage b = render(minus);
    EXPECT_TRUE(ink(a, 167, 122, ItemPainter::pen(plus).color()));
    EXPECT_TRUE(blank(a, 167, 282));
    EXPECT_TRUE(blank(b, 167, 122));
    EXPECT_TRUE(ink(b, 167, 282));
    EXPECT_TRUE(textIn(a, QRect(300, 165, 60, 15), Qt::black, Qt::blue)); // name at (+100, -20)
}
