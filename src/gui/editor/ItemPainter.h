#pragma once

#include <QColor>
#include <QPen>

class QPainter;

namespace qb {

class CanvasDriver;
class CanvasObject;
class CanvasPart;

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
    ItemPainter(QPainter& painter, int g) : m_p(&painter), m_g(g) {}

    // The pen of an item: the selected pen while it is selected.
    static const QPen& pen(const CanvasObject& item);

    // Paints item; row or col -1 means the item's own.
    void paint(const CanvasObject& item, int row = -1, int col = -1) const;

private:
    void paintJunction(const CanvasObject& item, int r, int c) const;
    void paintWire(const CanvasObject& item, int r, int c) const;
    void paintGround(const CanvasObject& item, int r, int c) const;
    void paintPart(const CanvasPart& part, int r, int c) const;
    void paintDriver(const CanvasDriver& driver, int r, int c) const;
    void paintLabels(const CanvasPart& part, int x, int y, int dx, int dy) const;

    QPainter* m_p;
    int m_g;
};

} // namespace qb
