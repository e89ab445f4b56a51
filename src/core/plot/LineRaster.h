#pragma once

#include <QLine>
#include <QRect>
#include <cstdint>
#include <optional>

class QPainter;

namespace qb {

// Where thin solid lines can be set straight into a painter's pixels: a 32-bit image painted
// by the raster engine with at most a whole-pixel shift, a rectangular clip or none, source-over
// drawing, full opacity and an opaque solid pen one pixel wide.
struct LineTarget {
    std::uint32_t* pixels = nullptr;
    int stride = 0; // pixels per image row
    int width = 0, height = 0;
    QRect clip;     // in image pixels, inside the image
    int dx = 0, dy = 0;
    std::uint32_t colour = 0; // 0xAARRGGBB, alpha 255
    bool antialias = false;
};

// The target of p's current state, or nothing when its lines must go through QPainter.
std::optional<LineTarget> lineTarget(QPainter& p);

// Sets the pixels QPainter's raster engine sets for p.drawLines(lines, count) in the state
// lineTarget() read: the same one-pixel lines with square caps, each line on its own, and
// antialiased lines blended over what lies beneath. QPainter spends about ten times as long
// per line, which on a chart of many dense curves is most of the repaint.
void rasterLines(const LineTarget& t, const QLine* lines, int count);
// The same for lines between any points; lines of no length are left out (QPainter draws a
// point for them).
void rasterLines(const LineTarget& t, const QLineF* lines, int count);

} // namespace qb
