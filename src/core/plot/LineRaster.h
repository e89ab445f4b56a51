#pragma once

#include <QImage>
#include <QLine>
#include <QRect>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

class QPainter;
class QPen;

namespace qb {

// Where thin solid lines can be set straight into a painter's pixels: a 32-bit image painted
// by the raster engine with at most a whole-pixel shift, a rectangular clip or none, source-over
// drawing, full opacity and an opaque solid pen one pixel wide.
struct LineTarget {
    std::uint32_t* pixels = nullptr;
    int stride = 0; // pixels per image row
    int width = 0, height = 0;
    QRect clip; // in image pixels, inside the image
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

// Lines of pens wider than a pixel between whole pixels, set into the pixels QPainter sets.
// Its rasterizer covers the same pixels by the same amounts for every line of one vector
// whose coordinates lie in the same octaves ([2^k, 2^(k+1)) across and down, where doubles
// round alike), as long as nothing clips it. So the coverage of each vector is drawn once per
// octave through QPainter and kept, and each line blends it over what lies beneath; a line
// across an octave's edge is kept for its place on that axis. A chart's wide curves (totals,
// impedance, directivity) repeat their vectors from one repaint to the next; a view keeps one
// of these for its repaints. Lines beside the clip set nothing; lines that the clip cuts, of
// no length, or reaching MaxExtent along either axis go through QPainter.
class WideLines {
public:
    // p.drawLines(lines, count): the same pixels, line by line in the same order. With
    // `wholeClip`, the pixels that p.drawLines sets within p's clip when p is clipped to
    // wholeClip instead: p paints one band of an image, and its clip is wholeClip's part of it.
    void draw(QPainter& p, const QLine* lines, int count, const QRect& wholeClip = QRect());

    static constexpr int MaxExtent = 64;
    static constexpr std::size_t MaxCovers = 8192; // per pen; past that the pen starts afresh

private:
    struct Pixel {
        std::int16_t x, y; // from the line's start
        std::uint8_t amount;
    };
    struct Cover {
        std::vector<Pixel> pixels;
        bool usable = false; // false: more than the kept pixels; draw through QPainter
    };
    struct Pen {
        double width;
        bool cosmetic;
        int cap;
        bool antialias;
        int reach; // how far the pixels of a line lie beyond its ends, at most
        std::unordered_map<std::uint64_t, Cover> covers; // by line vector and place
    };
    Pen& penFor(const QPen& pen, bool antialias);
    const Cover& coverOf(Pen& pen, QPainter& scratch, int x1, int y1, int dx, int dy, std::uint32_t placeX,
                         std::uint32_t placeY);
    // A line (in image pixels) as QPainter sets it within `clip`, drawn in the scratch image and
    // blended into t within `band`.
    void blendCut(const Pen& pen, QPainter& scratch, const QRect& clip, const QLine& line, const LineTarget& t,
                  const QRect& band, const std::uint32_t* tinted);

    std::vector<Pen> m_pens;
    QImage m_scratch; // transparent between draws
};

} // namespace qb
