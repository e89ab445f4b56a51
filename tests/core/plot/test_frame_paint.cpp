// How a repaint of several images cuts its charts into bands.
#include "FramePaint.h"
#include "PlotFrame.h"

#include <QImage>
#include <QPainter>
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include <numeric>

using namespace qb;

namespace {

// Every band at least `least` columns wide, edges rising from 0 to width.
void expectBands(const std::vector<int>& edges, int width, int bands, int least)
{
    ASSERT_EQ(edges.size(), static_cast<std::size_t>(bands) + 1);
    EXPECT_EQ(edges.front(), 0);
    EXPECT_EQ(edges.back(), width);
    for (std::size_t b = 0; b + 1 < edges.size(); ++b)
        EXPECT_GE(edges[b + 1] - edges[b], least) << "band " << b;
}

} // namespace

// Bands share the last repaint's cost out evenly: even widths without one, the same edges
// while the bands cost about the same, narrower bands where the columns cost more.
TEST(FramePaint, BandEdgesShareTheLastCostOut)
{
    EXPECT_EQ(bandEdges(nullptr, 1000, 4), (std::vector<int>{0, 250, 500, 750, 1000}));
    EXPECT_EQ(bandEdges(nullptr, 3, 8), (std::vector<int>{0, 1, 2, 3})) << "no more bands than columns";

    FrameCost even;
    even.edges = {0, 300, 500, 1000};
    even.bandNs = {100, 110, 120};
    EXPECT_EQ(bandEdges(&even, 1000, 3), even.edges) << "within a quarter of each other: kept";

    // The first quarter of the columns cost three times what the rest cost per column.
    FrameCost dense;
    dense.edges = {0, 250, 500, 750, 1000};
    dense.bandNs = {300, 100, 100, 100};
    const std::vector<int> edges = bandEdges(&dense, 1000, 4);
    expectBands(edges, 1000, 4, 4);
    EXPECT_NEAR(edges[1], 125, 1) << "half of the dense quarter: 150 of 600";
    EXPECT_NEAR(edges[2], 250, 1);
    EXPECT_NEAR(edges[3], 625, 1);

    // Another number of bands, from the same costs; a cost all in one column leaves the others
    // their least width.
    expectBands(bandEdges(&dense, 1000, 6), 1000, 6, 4);
    FrameCost spike;
    spike.edges = {0, 1, 1000};
    spike.bandNs = {1000000, 1};
    expectBands(bandEdges(&spike, 1000, 5), 1000, 5, 4);

    // A last repaint of another width, or with edges that do not fit it, gives even widths.
    EXPECT_EQ(bandEdges(&dense, 800, 4), (std::vector<int>{0, 200, 400, 600, 800}));
    FrameCost broken;
    broken.edges = {0, 600, 400, 1000};
    broken.bandNs = {1, 1, 1};
    EXPECT_EQ(bandEdges(&broken, 1000, 2), (std::vector<int>{0, 500, 1000}));
}

// The pens every painter shares, first used by several threads at the same moment (CTest runs
// each test in a process of its own, so this is their first use): nothing in them may be made
// on first use, or the threads make it at once and corrupt the heap.
TEST(FramePaint, SharedPensFirstStrokedOnManyThreadsAtOnce)
{
    constexpr int Threads = 8;
    std::atomic<int> waiting{Threads};
    std::vector<QImage> images(Threads);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            QImage& image = images[std::size_t(t)];
            image = QImage(200, 200, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            waiting.fetch_sub(1);
            while (waiting.load() > 0) {
            } // all start stroking together
            for (const QPen* pen : {&gridPen(), &framePen()}) {
                p.setPen(*pen);
                for (int k = 0; k < 50; ++k)
                    p.drawLine(0, 4 * k, 199, 199 - 4 * k);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int t = 1; t < Threads; ++t)
        EXPECT_EQ(images[std::size_t(t)], images[0]) << "thread " << t;
}
