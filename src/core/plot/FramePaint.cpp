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

// Band `k` of `count` across the image: whole columns, the widths within one of each other.
QRect bandRect(const QImage& image, int k, int count)
{
    const qreal ratio = image.devicePixelRatio();
    const int width = static_cast<int>(std::ceil(image.width() / ratio));
    const int height = static_cast<int>(std::ceil(image.height() / ratio));
    const int left = width * k / count;
    const int right = width * (k + 1) / count;
    return QRect(left, 0, right - left, height);
}

} // namespace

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
        total += job.lastNs ? std::max<std::int64_t>(*job.lastNs, 1) : 1;
    const double target = double(total) / threads;
    std::vector<Part> parts;
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        const FrameJob& job = jobs[j];
        if (!job.image || job.image->isNull() || !job.paint)
            continue;
        const std::int64_t last = job.lastNs ? std::max<std::int64_t>(*job.lastNs, 1) : 1;
        int bands = 1;
        if (job.banded && threads > 1)
            bands = std::clamp(static_cast<int>(std::ceil(double(last) / target - 0.25)), 1, 2 * threads);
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
            band.rect = bandRect(whole, part.band, part.bands);
            band.wideLines = job.bandLines ? (*job.bandLines)[std::size_t(part.band)].get() : nullptr;
            QPainter p(&view);
            p.setClipRect(band.rect);
            job.paint(p, band);
        }
        spent[part.job] += nsSince(t0);
    });
    for (std::size_t j = 0; j < jobs.size(); ++j)
        if (jobs[j].lastNs)
            *jobs[j].lastNs = spent[j];
}

} // namespace qb
