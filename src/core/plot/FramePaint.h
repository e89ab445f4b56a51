#pragma once

#include "PaintBand.h"

#include <QImage>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace qb {

class WideLines;
class Workers;

// What the owner of an image keeps from one repaint to the next for sharing its work out: how
// long the last repaint took on all threads together, and where its bands lay and what each
// took (none when it was painted whole).
struct FrameCost {
    std::int64_t ns = 0;
    std::vector<int> edges; // band b spans the columns [edges[b], edges[b + 1])
    std::vector<std::int64_t> bandNs; // by band
};

// One image of a repaint that paints several at once (the result windows after a slider
// step): how to bring its view up to date, how to paint it, and what it keeps between
// repaints.
struct FrameJob {
    QImage* image = nullptr;
    // Whether its paint may be cut into bands (see PaintBand): charts may, a polar map not.
    bool banded = false;
    std::function<void()> prepare; // before its paint, on any thread; may be empty
    std::function<void(QPainter&, const PaintBand&)> paint;
    // Kept by the owner from one repaint to the next: the coverage of each band's wide lines
    // and what the last repaint cost.
    std::vector<std::unique_ptr<WideLines>>* bandLines = nullptr;
    FrameCost* cost = nullptr;
};

// Edges of `bands` bands across `width` columns (bands + 1 values from 0 to width) that share
// out the cost of the last repaint evenly, each band at least a few columns wide: where the
// last bands took longer per column, the new ones are narrower. Bands whose costs were within
// a quarter of each other stay where they were; even widths without a last repaint in bands.
std::vector<int> bandEdges(const FrameCost* last, int width, int bands);

// Prepares and paints the images on the workers (on the calling thread alone without them).
// The repaint is shared out by the time each took last: a chart that took long is cut into
// bands painted side by side, of about equal cost (bandEdges), and the longest parts start
// first. The images come out the same
// to the bit however they were cut.
void paintFrames(const std::vector<FrameJob>& jobs, Workers* workers);

} // namespace qb
