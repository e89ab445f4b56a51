// How a repaint of several images cuts its charts into bands.
#include "FramePaint.h"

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
