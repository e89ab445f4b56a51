#pragma once

#include <QColor>
#include <QPen>

class QPainter;

namespace qb {

class DriverItem;
class SchematicItem;
class PartItem;

// Pens and background shared by all items and the editor.
struct SchematicStyle {
    QPen normalPen;
    QPen selectedPen;
    QColor backgroundColor;
    static const SchematicStyle& standard();
};

// Draws schematic items, which are data and know nothing of painting. The painter is not owned
// and must outlive this; g is the grid pitch in pixels.
class ItemPainter {
public:
    ItemPainter(QPainter& painter, int g)
        : m_p(&painter)
        , m_g(g)
    { }

    // The pen of an item: the selected pen while it is selected.
    static const QPen& pen(const SchematicItem& item);

    // Paints item; row or col -1 means the item's own.
    void paint(const SchematicItem& item, int row = -1, int col = -1) const;

private:
    void paintJunction(const SchematicItem& item, int r, int c) const;
    void paintWire(const SchematicItem& item, int r, int c) const;
    void paintGround(const SchematicItem& item, int r, int c) const;
    void paintPart(const PartItem& part, int r, int c) const;
    void paintDriver(const DriverItem& driver, int r, int c) const;
    void paintLabels(const PartItem& part, int x, int y, int dx, int dy) const;

    QPainter* m_p;
    int m_g;
};

} // namespace qb
