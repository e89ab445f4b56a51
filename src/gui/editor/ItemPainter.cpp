/*
 * Paints each schematic item from its data: paint picks a routine by the item's kind, and that
 * routine turns the grid position into pixels. Junctions, wires and grounds are drawn directly in
 * pixels, while parts and drivers are drawn inside a SymbolFrame, in units that scale with the
 * grid and turn with the part. Labels come after the frame has closed, so they stay level and use
 * the caller's pen. Pens come from one shared style and depend only on the item's selected flag.
 */
#include "ItemPainter.h"

#include "SchematicItems.h"

#include <QPainter>
#include <QPointF>
#include <QRect>
#include <QRectF>

namespace qb {

namespace {

// Draws with an item's pen and gives the painter its previous pen back afterwards, so the
// caller's pen (used for the part labels) never depends on what was painted before.
class PenScope {
public:
    // The old pen is copied in the initializer list, before setPen replaces it.
    PenScope(QPainter* p, const QPen& pen)
        : m_p(p)
        , m_previous(p->pen())
    {
        p->setPen(pen);
    }
    ~PenScope() { m_p->setPen(m_previous); }
    PenScope(const PenScope&) = delete;
    PenScope& operator=(const PenScope&) = delete;

private:
    QPainter* m_p;
    QPen m_previous;
};

// Painter set up for drawing a part symbol in symbol units (100 per grid step), turned by
// the part's orientation; restores the painter's state when it goes out of scope.
class SymbolFrame {
public:
    SymbolFrame(QPainter* p, int x, int y, int g, int orientation, const QPen& pen)
        : m_p(p)
    {
        // At a pitch of 20 the scale is 0.2, so 100 units come to 20 pixels, one grid step.
        const double s = 0.01 * g;
        p->save();
        // The origin moves to the part's centre first, so the scaling and the turn both happen
        // about that centre.
        p->translate(x, y);
        p->scale(s, s);
        p->rotate(90.0 * quarterTurns(orientation));
        // Covers the grid dot under the centre, which the symbols leave open.
        QPen background(SchematicStyle::standard().backgroundColor, pen.widthF());
        // A cosmetic pen keeps its width in pixels; otherwise the scale above would shrink it
        // along with the symbol.
        background.setCosmetic(true);
        p->setPen(background);
        p->drawPoint(QPointF(0, 0));
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
    }
    // Undoes transform, pen and brush together, so whatever is to be drawn in plain pixels has to
    // wait until the frame is gone.
    ~SymbolFrame() { m_p->restore(); }
    SymbolFrame(const SymbolFrame&) = delete;
    SymbolFrame& operator=(const SymbolFrame&) = delete;

private:
    QPainter* m_p;
};

void segment(QPainter* p, double x0, double y0, double x1, double y1) { p->drawLine(QPointF(x0, y0), QPointF(x1, y1)); }

// Adds the part of a driver symbol that lies to the right of its body box, whose edge is at x =
// 20. Values of 0 and below share the first shape, and a value above 3 adds nothing.
void paintDriverShape(QPainter* p, int symbol)
{
    if (symbol <= 0) {
        segment(p, 20, -40, 70, -90);
        segment(p, 75, -90, 75, 90);
        segment(p, 20, 40, 70, 90);
    } else if (symbol == 1) {
        segment(p, 20, -30, 60, -70);
        segment(p, 65, -70, 65, 70);
        segment(p, 20, 30, 60, 70);
    } else if (symbol == 2) {
        // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock: from
        // -90 degrees over 180 this is the right half of the ellipse, reaching x = 40.
        p->drawArc(QRectF(0, -30, 40, 60), -90 * 16, 180 * 16);
    } else if (symbol == 3) {
        // m mirrors the upper outline about the axis to give the lower one.
        for (int m : {1, -1}) {
            segment(p, 20, -20 * m, 30, -20 * m);
            segment(p, 30, -20 * m, 50, -35 * m);
            segment(p, 50, -35 * m, 100, -110 * m);
            segment(p, 100, -110 * m, 110, -130 * m);
        }
        segment(p, 110, -130, 110, 130);
    }
}

} // namespace

// Built once, on the first call, and shared from then on, so the references that pen hands out
// stay valid. Both pens are cosmetic because symbols are drawn under a scale.
const SchematicStyle& SchematicStyle::standard()
{
    static const SchematicStyle style = [] {
        SchematicStyle s;
        s.normalPen = QPen(Qt::black, 2, Qt::SolidLine);
        s.normalPen.setCosmetic(true);
        s.selectedPen = QPen(Qt::blue, 2, Qt::SolidLine);
        s.selectedPen.setCosmetic(true);
        s.backgroundColor = QColor(QStringLiteral("#f0eae5"));
        return s;
    }();
    return style;
}

const QPen& ItemPainter::pen(const SchematicItem& item)
{
    const SchematicStyle& style = SchematicStyle::standard();
    return item.selected ? style.selectedPen : style.normalPen;
}

// The casts are unchecked: an item's kind must match its class, so Driver has to be a DriverItem
// and the four part kinds PartItems.
void ItemPainter::paint(const SchematicItem& item, int r, int c) const
{
    switch (item.kind) {
    case ItemKind::Junction: paintJunction(item, r, c); break;
    case ItemKind::Wire: paintWire(item, r, c); break;
    case ItemKind::Ground: paintGround(item, r, c); break;
    case ItemKind::Driver: paintDriver(static_cast<const DriverItem&>(item), r, c); break;
    case ItemKind::Resistor:
    case ItemKind::Capacitor:
    case ItemKind::Inductor:
    case ItemKind::Source: paintPart(static_cast<const PartItem&>(item), r, c); break;
    default: break;
    }
}

void ItemPainter::paintJunction(const SchematicItem& item, int r, int c) const
{
    const int x = gridToPixelX(c == -1 ? item.col : c, m_g);
    const int y = gridToPixelY(r == -1 ? item.row : r, m_g);
    const PenScope scope(m_p, pen(item));
    // Both corners are inclusive: at x = 100 the square covers 98 to 101, four pixels at every
    // pitch.
    m_p->drawRect(QRect(QPoint(x - 2, y - 2), QPoint(x + 1, y + 1)));
}

void ItemPainter::paintWire(const SchematicItem& item, int r, int c) const
{
    const auto& wire = static_cast<const WireItem&>(item);
    if (r == -1)
        r = wire.row;
    if (c == -1)
        c = wire.col;
    const PenScope scope(m_p, pen(wire));
    // The far end is taken relative to the near one, so a wire painted at another place keeps its
    // length and direction.
    m_p->drawLine(gridToPixelX(c, m_g), gridToPixelY(r, m_g), gridToPixelX(c + wire.dCol, m_g),
                  gridToPixelY(r + wire.dRow, m_g));
}

void ItemPainter::paintGround(const SchematicItem& item, int r, int c) const
{
    const int x = gridToPixelX(c == -1 ? item.col : c, m_g);
    const int y = gridToPixelY(r == -1 ? item.row : r, m_g);
    // At a pitch of 20 this is 9, so the triangle stays just inside half a grid step on each side.
    const int h = m_g / 2 - 1;
    const PenScope scope(m_p, pen(item));
    // The stem comes down from the grid point above; the item's own point is the middle of the
    // bar.
    m_p->drawLine(x, y - m_g, x, y);
    m_p->drawLine(x - h, y, x + h, y);
    m_p->drawLine(x - h, y, x, y + h);
    m_p->drawLine(x, y + h, x + h, y);
}

void ItemPainter::paintPart(const PartItem& part, int r, int c) const
{
    const int x = gridToPixelX(c == -1 ? part.col : c, m_g);
    const int y = gridToPixelY(r == -1 ? part.row : r, m_g);
    {
        const SymbolFrame frame(m_p, x, y, m_g, part.orientation, pen(part));
        // The leads end 100 units from the centre, which puts them on the neighbouring grid points
        // at any pitch.
        switch (part.kind) {
        case ItemKind::Resistor:
            m_p->drawRect(QRectF(-50, -20, 100, 40));
            segment(m_p, -100, 0, -50, 0);
            segment(m_p, 50, 0, 100, 0);
            break;
        case ItemKind::Capacitor:
            segment(m_p, -15, -40, -15, 40);
            segment(m_p, 15, -40, 15, 40);
            segment(m_p, -100, 0, -20, 0);
            segment(m_p, 20, 0, 100, 0);
            break;
        case ItemKind::Inductor:
            segment(m_p, -100, 0, -60, 0);
            segment(m_p, 60, 0, 100, 0);
            // Three upper half ellipses, each 40 wide, fill the space from -60 to 60 between the
            // leads.
            for (int ax : {-60, -20, 20})
                m_p->drawArc(QRectF(ax, -30, 40, 60), 0, 180 * 16);
            break;
        case ItemKind::Source:
            m_p->drawEllipse(QRectF(-40, -40, 80, 80));
            segment(m_p, 0, -100, 0, -40);
            segment(m_p, 0, 40, 0, 100);
            m_p->fillRect(QRectF(-40, -85, 15, 15), pen(part).color());
            break;
        default: break;
        }
    }
    if (!isTweakable(part.kind))
        return;
    const bool sideways = quarterTurns(part.orientation) % 2 == 1;
    if (sideways) {
        paintLabels(part, x, y, 50, -20);
    } else {
        // Indexed by the distance from Resistor, so the kinds that isTweakable lets through must
        // be three consecutive enum values starting there, in the order of these rows.
        static const int upright[3][2] = {{-50, -80}, {-50, -100}, {-100, -90}};
        const int* o = upright[static_cast<int>(part.kind) - static_cast<int>(ItemKind::Resistor)];
        paintLabels(part, x, y, o[0], o[1]);
    }
}

void ItemPainter::paintDriver(const DriverItem& driver, int r, int c) const
{
    const int x = gridToPixelX(c == -1 ? driver.col : c, m_g);
    const int y = gridToPixelY(r == -1 ? driver.row : r, m_g);
    {
        const SymbolFrame frame(m_p, x, y, m_g, driver.orientation, pen(driver));
        m_p->drawRect(QRectF(-20, -60, 40, 120));
        segment(m_p, 0, -100, 0, -60);
        segment(m_p, 0, 60, 0, 100);
        // The filled square marks the polarity: near the upper lead for '+', otherwise near the
        // lower one, before the part's turn.
        m_p->fillRect(QRectF(-40, driver.polarity == '+' ? -85 : 75, 15, 15), pen(driver).color());
        paintDriverShape(m_p, driver.symbol);
    }
    // Symbol 3 reaches x = 110, past the usual label offset of 100, so its labels move on to 125.
    const int shift = driver.symbol == 3 ? 25 : 0;
    // One quarter turn points the shape down, so the labels go above it; three turns point it up
    // and they go below.
    switch (quarterTurns(driver.orientation)) {
    case 1: paintLabels(driver, x, y, shift, -70); break;
    case 3: paintLabels(driver, x, y, shift, 70); break;
    default: paintLabels(driver, x, y, 100 + shift, -20); break;
    }
}

void ItemPainter::paintLabels(const PartItem& part, int x, int y, int dx, int dy) const
{
    const double s = 0.01 * m_g;
    // Only the offset scales: at a pitch of 20, dx = 50 becomes 10 pixels, while the 12 pixels
    // between the two text lines stay the same.
    const int tx = static_cast<int>(x + s * dx);
    const int ty = static_cast<int>(y + s * dy);
    m_p->drawText(tx, ty, part.label);
    m_p->drawText(tx, ty + 12, part.valueText);
}

} // namespace qb
