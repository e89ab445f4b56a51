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
    // and how long the last repaint took on all threads together.
    std::vector<std::unique_ptr<WideLines>>* bandLines = nullptr;
    std::int64_t* lastNs = nullptr;
};

// Prepares and paints the images on the workers (on the calling thread alone without them).
// The repaint is shared out by the time each took last: a chart that took long is cut into
// bands painted side by side, and the longest parts start first. The images come out the same
// to the bit however they were cut.
void paintFrames(const std::vector<FrameJob>& jobs, Workers* workers);

} // namespace qb
