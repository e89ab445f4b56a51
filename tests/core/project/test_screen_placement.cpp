// Window rectangles brought onto the current screens, and the side-by-side first places.

#include "ScreenPlacement.h"

#include <gtest/gtest.h>

using namespace qb;

// A rectangle is moved, not resized, unless it is larger than the screen. From x 2200 on a screen
// that is gone it lands at 1920 - 600 = 1320, and from y 5000 at 1040 - 250 = 790. With no screens
// in the list the stored rectangle comes back unchanged.
TEST(ScreenPlacement, StoredRectanglesAreKeptOrBroughtBack)
{
    const QRect left(0, 0, 1920, 1040); // a primary screen, the task bar below
    const QRect right(1920, 0, 1280, 1024); // a second one to its right
    const struct {
        const char* name;
        QRect stored;
        // The far left case lists the right screen first, so code that simply took the first
        // screen would give x 1920 instead of 0.
        QVector<QRect> screens;
        QRect expected;
    } cases[] = {
        {"on the screen", {100, 100, 600, 250}, {left}, {100, 100, 600, 250}},
        {"partly off, title bar reachable", {1700, 900, 600, 250}, {left}, {1700, 900, 600, 250}},
        {"title bar above the top", {100, -10, 600, 250}, {left}, {100, 0, 600, 250}},
        {"on a screen that is gone", {2200, 300, 600, 250}, {left}, {1320, 300, 600, 250}},
        {"on the second screen", {2200, 300, 600, 250}, {left, right}, {2200, 300, 600, 250}},
        {"far below every screen", {100, 5000, 600, 250}, {left, right}, {100, 790, 600, 250}},
        {"far left, nearest screen", {-4000, 200, 600, 250}, {right, left}, {0, 200, 600, 250}},
        {"larger than the screen", {-50, -50, 3000, 2000}, {left}, {0, 0, 1920, 1040}},
        {"no screens known", {9000, 9000, 600, 250}, {}, {9000, 9000, 600, 250}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(placedOnScreens(c.stored, c.screens), c.expected) << c.name;
}

TEST(ScreenPlacement, SideBySideWindowsShareTheAreaWithoutOverlap)
{
    // Five windows get cells of 1920 / 3 = 640 by 1010 / 2 = 505 pixels, so the second row starts
    // at y 30 + 505 = 535.
    const QRect area(0, 30, 1920, 1010);
    std::vector<QRect> placed;
    for (int slot = 0; slot < 5; ++slot)
        placed.push_back(sideBySide(slot, 5, QSize(600, 250), area));
    for (std::size_t i = 0; i < placed.size(); ++i) {
        EXPECT_TRUE(area.contains(placed[i])) << i;
        EXPECT_EQ(placed[i].size(), QSize(600, 250)) << i;
        // Starting at i + 1 tests each pair once and keeps a rectangle from being tested against
        // itself, which would count as an overlap.
        for (std::size_t j = i + 1; j < placed.size(); ++j)
            EXPECT_FALSE(placed[i].intersects(placed[j])) << i << " " << j;
    }
    EXPECT_EQ(placed[0].topLeft(), QPoint(0, 30));
    EXPECT_EQ(placed[1].topLeft(), QPoint(640, 30)); // three columns, two rows
    EXPECT_EQ(placed[3].topLeft(), QPoint(0, 535));
    // A window a little larger than its cell is moved in; one far larger cascades; none is
    // shrunk below its size unless larger than the area. Slots out of range take the last one.
    EXPECT_EQ(sideBySide(4, 5, QSize(728, 512), area), QRect(640, 528, 728, 512));
    // Slot 3 is cascaded by 3 * 32 = 96 pixels in both directions from the area's corner (0, 30).
    EXPECT_EQ(sideBySide(3, 4, QSize(1300, 600), area), QRect(96, 126, 1300, 600));
    EXPECT_EQ(sideBySide(0, 4, QSize(2000, 2000), area), QRect(0, 30, 1920, 1010));
    const QRect small(0, 0, 800, 600);
    // Slot 4 alone is 282 + 230 = 512 high. A cascade of 4 * 32 = 128 would put its bottom at 640,
    // outside the 600 pixels, so y is held at 600 - 512 = 88 while x stays 128.
    const QPoint corners[] = {{0, 0}, {32, 32}, {64, 64}, {0, 300}, {128, 88}};
    for (int slot = 0; slot < 5; ++slot)
        EXPECT_EQ(sideBySide(slot, 5, QSize(608, 282 + (slot == 4) * 230), small).topLeft(), corners[slot]) << slot;
    EXPECT_EQ(sideBySide(9, 2, QSize(100, 100), area), QRect(960, 30, 100, 100));
}

TEST(ScreenPlacement, FirstStartTakesAGoodPartOfTheScreen)
{
    const QSize smallest(650, 450);
    const struct {
        const char* name;
        QSize needed;
        QRect available;
        // On full HD the share is 60 % of the width and 70 % of the height, centred: x is (1920 -
        // 1152) / 2 = 384. The offset of the available area is added, as in 1920 + (2560 - 1536) /
        // 2 = 2432.
        QRect expected;
    } cases[] = {
        {"full HD", {700, 0}, {0, 0, 1920, 1040}, {384, 156, 1152, 728}},
        {"toolbars wider than the share", {1300, 0}, {0, 0, 1920, 1040}, {310, 156, 1300, 728}},
        {"small screen", {700, 0}, {0, 0, 1024, 740}, {102, 111, 819, 518}},
        {"tiny screen: the smallest size, bounded", {700, 0}, {0, 0, 640, 480}, {0, 15, 640, 450}},
        {"second screen offset", {700, 0}, {1920, 24, 2560, 1416}, {2432, 236, 1536, 991}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(firstStartPlace(c.needed, smallest, c.available), c.expected) << c.name;
}
