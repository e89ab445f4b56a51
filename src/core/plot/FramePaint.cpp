#include "FramePaint.h"

#include "LineRaster.h"
#include "Workers.h"

#include <QPainter>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

namespace qb {

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t nsSince(Clock::time_point t0)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count();
}

// One part of the repaint: band `band` of `bands` of a job's image.
struct Part {
    std::size_t job = 0;
    int band = 0;
    int bands = 1;
    std::int64_t expectedNs = 0;
};

// The image's size in the painter's (device-independent) pixels.
QSize paintSize(const QImage& image)
{
    const qreal ratio = image.devicePixelRatio();
    return QSize(static_cast<int>(std::ceil(image.width() / ratio)),
                 static_cast<int>(std::ceil(image.height() / ratio)));
}

} // namespace

std::vector<int> bandEdges(const FrameCost* last, int width, int bands)
{
    bands = std::max(1, std::min(bands, width));
    std::vector<int> edges(static_cast<std::size_t>(bands) + 1);
    for (int k = 0; k <= bands; ++k)
        edges[static_cast<std::size_t>(k)] = width * k / bands;
    if (!last || last->edges.size() < 2 || last->bandNs.size() + 1 != last->edges.size() || last->edges.front() != 0
        || last->edges.back() != width)
        return edges;
    // Bands of about equal cost stay where they are: the coverage each keeps of its wide lines
    // is for the lines it has.
    if (static_cast<int>(last->bandNs.size()) == bands) {
        const auto [least, most] = std::minmax_element(last->bandNs.begin(), last->bandNs.end());
        if (*most <= *least + *least / 4)
            return last->edges;
    }
    // The last repaint's cost, spread evenly over each of its bands' columns, summed up to
    // every column edge.
    std::vector<double> sum(static_cast<std::size_t>(width) + 1, 0.0);
    for (std::size_t b = 0; b + 1 < last->edges.size(); ++b) {
        const int from = last->edges[b], to = last->edges[b + 1];
        if (to <= from || from < 0 || to > width)
            return edges;
        const double perColumn = double(std::max<std::int64_t>(last->bandNs[b], 1)) / (to - from);
        for (int x = from; x < to; ++x)
            sum[static_cast<std::size_t>(x) + 1] = sum[static_cast<std::size_t>(x)] + perColumn;
    }
    // Each edge where the sum reaches its share; no band narrower than MinColumns.
    constexpr int MinColumns = 4;
    const int least = std::min(MinColumns, width / bands);
    for (int k = 1; k < bands; ++k) {
        const double share = sum.back() * k / bands;
        int x = static_cast<int>(std::lower_bound(sum.begin(), sum.end(), share) - sum.begin());
        x = std::clamp(x, edges[static_cast<std::size_t>(k) - 1] + least, width - (bands - k) * least);
        edges[static_cast<std::size_t>(k)] = x;
    }
    return edges;
}

void paintFrames(const std::vector<FrameJob>& jobs, Workers* workers)
{
    const int threads = threadsOf(workers);
    std::vector<std::atomic<std::int64_t>> spent(jobs.size());
    // A job that may be cut into bands is prepared before its bands paint, all such jobs side
    // by side (a chart's preparation is short). Any other (a polar map, whose build and image
    // share their rows among the threads) is prepared with them when many threads can help
    // it, else in its own part, beside the other parts, rather than holding them up.
    // (Measured: with two threads the map's own rows gain little from the second one.)
    const bool allFirst = threads >= 4;
    std::vector<std::size_t> early;
    for (std::size_t j = 0; j < jobs.size(); ++j)
        if (jobs[j].banded || allFirst)
            early.push_back(j);
    const auto prepare = [&](std::size_t j) {
        const Clock::time_point t0 = Clock::now();
        if (jobs[j].prepare)
            jobs[j].prepare();
        spent[j] += nsSince(t0);
    };
    runParts(workers, early.size(), [&](std::size_t k) { prepare(early[k]); });

    // Parts of about a thread's share of the last repaint's time: a chart that took longer is
    // cut into bands of that length, and the threads each take the longest part left. (Halves
    // of a share ended no sooner: each band costs its own set-up and the lines its edges cut,
    // and the threads painting side by side slow each other down.)
    std::int64_t total = 0;
    for (const FrameJob& job : jobs)
        total += job.cost ? std::max<std::int64_t>(job.cost->ns, 1) : 1;
    const double target = double(total) / threads;
    std::vector<Part> parts;
    std::vector<std::vector<int>> edges(jobs.size());
    std::vector<std::vector<std::int64_t>> bandNs(jobs.size());
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        const FrameJob& job = jobs[j];
        if (!job.image || job.image->isNull() || !job.paint)
            continue;
        const std::int64_t last = job.cost ? std::max<std::int64_t>(job.cost->ns, 1) : 1;
        int bands = 1;
        if (job.banded && threads > 1)
            bands = std::clamp(static_cast<int>(std::ceil(double(last) / target - 0.25)), 1, 2 * threads);
        if (bands > 1) {
            edges[j] = bandEdges(job.cost, paintSize(*job.image).width(), bands);
            bands = static_cast<int>(edges[j].size()) - 1;
            bandNs[j].assign(static_cast<std::size_t>(bands), 0);
        }
        for (int b = 0; b < bands; ++b)
            parts.push_back({j, b, bands, last / bands});
    }
    std::stable_sort(parts.begin(), parts.end(),
                     [](const Part& a, const Part& b) { return a.expectedNs > b.expectedNs; });
    // Band lines for every band, made before the bands paint side by side.
    for (const Part& part : parts) {
        auto* lines = jobs[part.job].bandLines;
        while (part.bands > 1 && lines && lines->size() < std::size_t(part.bands))
            lines->push_back(std::make_unique<WideLines>());
    }
    // The images' pixels, shared by their bands: each band paints through an image of its own
    // over them (one image takes one painter at a time).
    std::vector<uchar*> pixels(jobs.size(), nullptr);
    for (const Part& part : parts)
        if (part.bands > 1 && !pixels[part.job])
            pixels[part.job] = jobs[part.job].image->bits();

    runParts(workers, parts.size(), [&](std::size_t k) {
        const Part& part = parts[k];
        const FrameJob& job = jobs[part.job];
        if (!job.banded && !allFirst)
            prepare(part.job);
        const Clock::time_point t0 = Clock::now();
        if (part.bands == 1) {
            QPainter p(job.image);
            job.paint(p, PaintBand());
        } else {
            QImage& whole = *job.image;
            QImage view(pixels[part.job], whole.width(), whole.height(), whole.bytesPerLine(), whole.format());
            view.setDevicePixelRatio(whole.devicePixelRatio());
            PaintBand band;
            const std::vector<int>& e = edges[part.job];
            const std::size_t b = static_cast<std::size_t>(part.band);
            band.rect = QRect(e[b], 0, e[b + 1] - e[b], paintSize(whole).height());
            band.wideLines = job.bandLines ? (*job.bandLines)[std::size_t(part.band)].get() : nullptr;
            QPainter p(&view);
            p.setClipRect(band.rect);
            job.paint(p, band);
        }
        const std::int64_t ns = nsSince(t0);
        spent[part.job] += ns;
        if (part.bands > 1)
            bandNs[part.job][static_cast<std::size_t>(part.band)] = ns;
    });
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        if (!jobs[j].cost)
            continue;
        FrameCost& cost = *jobs[j].cost;
        cost.ns = spent[j];
        cost.edges = std::move(edges[j]);
        cost.bandNs = std::move(bandNs[j]);
    }
}

} // namespace qb
