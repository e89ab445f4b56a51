/*
 * Places legend entries in wrapping rows and picks white or black text by the lightness of the
 * fill.
 */
#include "Legend.h"

#include <QtGlobal>

namespace qb {

std::vector<LegendSlot> layoutLegend(const std::vector<int>& widths, int lineHeight, int plotLeft, int plotRight,
                                     int plotTop)
{
    std::vector<LegendSlot> slots;
    slots.reserve(widths.size());
    int x = plotLeft + 10;
    int y = plotTop + 5;
    for (int w : widths) {
        slots.push_back(
            {QRect(QPoint(x - 2, y + 2), QPoint(x + w + 1, y + lineHeight + 1)), QPoint(x, y + lineHeight)});
        // With plotLeft 50, plotRight 280 and widths of 80, entries start at 60 and 152; the next
        // x, 244, exceeds 230, so the third entry starts a new row at 60.
        x += w + 12;
        if (x > plotRight - 50) {
            x = plotLeft + 10;
            y += lineHeight + 3;
        }
    }
    return slots;
}

QColor legendTextColour(const QColor& fill, int threshold)
{
    return fill.lightness() < threshold ? QColor(Qt::white) : QColor(Qt::black);
}

} // namespace qb
