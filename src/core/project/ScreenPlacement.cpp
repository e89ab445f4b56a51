/*
 * Computes window rectangles from plain geometry, without asking Qt for screens or touching a
 * window: the caller passes the available areas in and applies the result. One function rescues a
 * stored rectangle, one tiles several windows in a grid, one sizes a first window. Each shrinks
 * its size to the area before working out the position, because the position limits are derived
 * from the final size.
 */
#include "ScreenPlacement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qb {

namespace {

bool grabbable(const QRect& window, const QRect& area)
{
    // A window lower than the strip is judged by its own height, so a 10 pixel high one needs only
    // those 10 rows visible.
    const QRect strip(window.left(), window.top(), window.width(), std::min(TitleStripHeight, window.height()));
    const QRect on = strip & area;
    return !on.isEmpty() && on.height() == strip.height() && on.width() >= std::min(TitleStripGrab, strip.width());
}

long long overlap(const QRect& a, const QRect& b)
{
    // Widening one factor before multiplying keeps the area of huge rectangles from overflowing
    // int.
    const QRect r = a & b;
    return r.isEmpty() ? 0 : static_cast<long long>(r.width()) * r.height();
}

// Squared distance between the centres, in a type that no screen coordinate overflows.
double centreDistance(const QRect& a, const QRect& b)
{
    const double dx = double(a.center().x()) - b.center().x();
    const double dy = double(a.center().y()) - b.center().y();
    return dx * dx + dy * dy;
}

} // namespace

QRect placedOnScreens(const QRect& stored, const QVector<QRect>& available)
{
    if (available.isEmpty())
        return stored;
    for (const QRect& area : available)
        if (grabbable(stored, area))
            return stored;
    const QRect* target = &available.front();
    long long best = overlap(stored, *target);
    double nearest = centreDistance(stored, *target);
    for (const QRect& area : available) {
        const long long o = overlap(stored, area);
        const double d = centreDistance(stored, area);
        // Distance counts only while nothing overlaps; the first area with a real overlap wins
        // however far its centre is. Strict comparisons keep the earlier area on a tie.
        if (o > best || (best == 0 && o == 0 && d < nearest)) {
            target = &area;
            best = o;
            nearest = d;
        }
    }
    const QSize size = stored.size().boundedTo(target->size()).expandedTo(QSize(1, 1));
    // QRect::right() is left + width - 1, hence the + 1. A 600 wide window stored at x 3000 lands
    // at 1320 on a 1920 wide area starting at 0.
    const int x = std::clamp(stored.left(), target->left(), target->right() + 1 - size.width());
    const int y = std::clamp(stored.top(), target->top(), target->bottom() + 1 - size.height());
    return QRect(QPoint(x, y), size);
}

QRect sideBySide(int slot, int count, const QSize& preferred, const QRect& available)
{
    count = std::max(count, 1);
    slot = std::clamp(slot, 0, count - 1);
    // Five windows give 3 columns and 2 rows, the last row partly empty.
    const int columns = static_cast<int>(std::ceil(std::sqrt(double(count))));
    const int rows = (count + columns - 1) / columns;
    const int cellWidth = available.width() / columns;
    const int cellHeight = available.height() / rows;
    const QSize size = preferred.boundedTo(available.size()).expandedTo(QSize(1, 1));
    const QPoint cell(available.left() + (slot % columns) * cellWidth, available.top() + (slot / columns) * cellHeight);
    const QPoint last(available.right() + 1 - size.width(), available.bottom() + 1 - size.height());
    QPoint at(std::min(cell.x(), last.x()), std::min(cell.y(), last.y()));
    // On an 800 x 600 area four 600 x 250 windows have 400 wide cells; slot 1 would move from x
    // 400 to 200, more than 100, so it cascades to (32, 32).
    if (cell.x() - at.x() > cellWidth / 4 || cell.y() - at.y() > cellHeight / 4)
        at = available.topLeft() + QPoint(slot, slot) * CascadeStep;
    // High slots would cascade out of the area, so they stop at the last position that fits. The
    // inner max keeps the clamp bounds in order when the area is empty.
    return QRect(QPoint(std::clamp(at.x(), available.left(), std::max(last.x(), available.left())),
                        std::clamp(at.y(), available.top(), std::max(last.y(), available.top()))),
                 size);
}

QRect firstStartPlace(const QSize& needed, const QSize& smallest, const QRect& available)
{
    // Three fifths of a large screen leave room for the result windows beside it; a small one
    // is mostly given to the window.
    const double share = available.width() >= 1600 ? 0.6 : 0.8;
    const QSize preferred(int(available.width() * share), int(available.height() * 0.7));
    // The bound comes last, so the area wins over both minimum sizes.
    const QSize size = preferred.expandedTo(needed).expandedTo(smallest).boundedTo(available.size());
    const QPoint corner(available.left() + (available.width() - size.width()) / 2,
                        available.top() + (available.height() - size.height()) / 2);
    return QRect(corner, size);
}

} // namespace qb
