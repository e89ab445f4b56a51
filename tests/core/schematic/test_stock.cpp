/*
 * Checks the ready-made filter and RLC sections, both as templates and as the items they turn
 * into. Placed builds one schematic item per template entry, so value texts and pin positions come
 * from the item classes, while other tests read the entries directly for their number, kinds and
 * finite values. Entry order matters throughout, because expected texts and kinds are matched by
 * index.
 */
#include "SchematicItems.h"
#include "StockSections.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace qb;

namespace {

using Point = std::pair<int, int>;

// The items of a section as the editor creates them at placement point (0, 0): components
// rotated to their orientation and given their values with setValues.
struct Placed {
    // Same order and length as the template, so one index names the same entry in both.
    std::vector<std::unique_ptr<SchematicItem>> items;

    explicit Placed(const SectionTemplate& t)
    {
        for (const TemplateEntry& e : t) {
            if (e.kind == ItemKind::Wire) {
                items.push_back(std::make_unique<WireItem>(e.row, e.col, e.endRow, e.endCol));
            } else if (e.kind == ItemKind::Ground) {
                items.push_back(std::make_unique<GroundItem>(e.row, e.col));
            } else {
                auto part = std::make_unique<PartItem>(e.kind);
                part->row = e.row;
                part->col = e.col;
                // Turns step by step until the entry's orientation comes up; an orientation that
                // rotate never reaches would loop forever.
                while (part->orientation != e.orientation)
                    part->rotate(-1, -1);
                part->setValues(e.r, e.c, e.l);
                items.push_back(std::move(part));
            }
        }
    }

    // The cast is unchecked, so i must name a component, not a wire or a ground. An index past the
    // end throws.
    std::string valueText(std::size_t i) const
    {
        return static_cast<const PartItem&>(*items.at(i)).valueText.toStdString();
    }

    // Points where exactly one pin or wire end lies: the section's open ends.
    std::set<Point> openEnds() const
    {
        // Only ends are counted, not the points a wire passes through, so a pin that lands in the
        // middle of a wire counts once and shows as open. A ground has a single pin.
        std::map<Point, int> count;
        for (const auto& item : items) {
            const int pins = item->kind == ItemKind::Ground ? 1 : 2;
            for (int pin = 0; pin < pins; ++pin) {
                Point p;
                item->pinAt(pin, p.first, p.second);
                ++count[p];
            }
        }
        std::set<Point> open;
        for (const auto& [p, n] : count) {
            if (n == 1)
                open.insert(p);
        }
        return open;
    }
};

std::vector<ItemKind> kinds(const SectionTemplate& t)
{
    std::vector<ItemKind> k;
    for (const TemplateEntry& e : t)
        k.push_back(e.kind);
    return k;
}

} // namespace

TEST(StockSections, ValuesAsTheSchematicShowsThem)
{
    // Texts round to two significant digits. For the first-order low pass, 8 / (2 pi * 3000) =
    // 0.424 mH shows as 0.42mH; the matching high pass has 1 / (2 pi * 3000 * 8) = 6.63 uF, shown
    // as 6.6uF.
    struct Case {
        const char* name;
        SectionTemplate section;
        std::size_t count;
        std::vector<std::pair<std::size_t, const char*>> texts; // entry, value text
    } cases[] = {
        {"LP 2nd Butterworth", lowPassTemplate(1, 8, 3000), 5, {{0, "0.6mH/0.1ohm"}, {1, "4.7uF"}}},
        {"LP 1st Butterworth", lowPassTemplate(0, 8, 3000), 1, {{0, "0.42mH/0.1ohm"}}},
        {"LP 3rd Butterworth",
         lowPassTemplate(3, 8, 3000),
         7,
         {{0, "0.64mH/0.1ohm"}, {1, "8.8uF"}, {5, "0.21mH/0.1ohm"}}},
        // 250900 / 800 = 313.6 uF: two digits switch to exponent form.
        {"LP 4th Butterworth",
         lowPassTemplate(4, 8, 100),
         11,
         {{0, "19mH/0.1ohm"}, {1, "3.1e+02uF"}, {5, "14mH/0.1ohm"}, {7, "76uF"}}},
        {"HP 1st Butterworth", highPassTemplate(0, 8, 3000), 1, {{0, "6.6uF"}}},
        {"HP 4th Linkwitz-Riley",
         highPassTemplate(5, 8, 3000),
         11,
         {{0, "3.5uF"}, {1, "0.27mH/0.1ohm"}, {5, "7uF"}, {7, "1.2mH/0.1ohm"}}},
        {"series RLC", seriesRlcTemplate(1000, 1, 8), 3, {{0, "8ohm"}, {1, "1.3mH/0ohm"}, {2, "20uF"}}},
        {"parallel RLC", parallelRlcTemplate(1000, 2, 8), 11, {{0, "8ohm"}, {1, "0.64mH/0.1ohm"}, {2, "40uF"}}},
    };
    for (const Case& k : cases) {
        // A wrong count ends the test here, before a text is looked up at an entry that may not
        // exist.
        ASSERT_EQ(k.section.size(), k.count) << k.name;
        const Placed placed(k.section);
        for (const auto& [entry, text] : k.texts)
            EXPECT_EQ(placed.valueText(entry), text) << k.name << " entry " << entry;
    }
}

TEST(StockSections, CountsPerAlignment)
{
    // Indexes 1 and 2 are the second-order Butterworth and Linkwitz-Riley alignments, 4 and 5 the
    // fourth-order pair. Each pair shares a layout and differs only in values, hence equal counts.
    // Wires and grounds count as entries too.
    const std::size_t counts[6] = {1, 5, 5, 7, 11, 11};
    for (int index = 0; index < 6; ++index) {
        EXPECT_EQ(lowPassTemplate(index, 8, 3000).size(), counts[index]) << index;
        EXPECT_EQ(highPassTemplate(index, 8, 3000).size(), counts[index]) << index;
    }
    // Just below the range, just past it and far past it: an unknown alignment gives an empty
    // section.
    for (int index : {-1, 6, 100}) {
        EXPECT_TRUE(lowPassTemplate(index, 8, 3000).empty()) << index;
        EXPECT_TRUE(highPassTemplate(index, 8, 3000).empty()) << index;
    }
}

TEST(StockSections, FilterLaddersSwapComponentsBetweenLowAndHighPass)
{
    // Components sit at entries 0, 1, 5 and 7, the indexes the value texts use for fourth order.
    const std::vector<ItemKind> lp = {ItemKind::Inductor, ItemKind::Capacitor, ItemKind::Ground, ItemKind::Wire,
                                      ItemKind::Wire,     ItemKind::Inductor,  ItemKind::Wire,   ItemKind::Capacitor,
                                      ItemKind::Ground,   ItemKind::Wire,      ItemKind::Wire};
    std::vector<ItemKind> hp = lp;
    // Both swaps are decided from the old kind in one expression; two separate passes would turn
    // swapped components back. Grounds and wires stay.
    for (ItemKind& k : hp)
        k = k == ItemKind::Inductor ? ItemKind::Capacitor : k == ItemKind::Capacitor ? ItemKind::Inductor : k;
    EXPECT_EQ(kinds(lowPassTemplate(4, 8, 3000)), lp);
    EXPECT_EQ(kinds(highPassTemplate(4, 8, 3000)), hp);
    // Every inductor has its coil resistance, in both ladders.
    for (const SectionTemplate& t : {lowPassTemplate(5, 8, 3000), highPassTemplate(5, 8, 3000)}) {
        // Exact comparison, so entries other than inductors must hold a plain zero resistance.
        for (const TemplateEntry& e : t)
            EXPECT_EQ(e.r, e.kind == ItemKind::Inductor ? 0.1 : 0.0);
    }
}

// Orientations, offsets and wires fit together: every pin meets another pin or a wire end
// except at the section's open ends.
TEST(StockSections, PinsMeetExceptAtTheOpenEnds)
{
    // Even orders leave only the input open, since several ends share the output point. Odd orders
    // end in a series component whose far pin stays free.
    const std::set<Point> input = {{0, -1}};
    struct Case {
        const char* name;
        SectionTemplate section;
        std::set<Point> open;
    } cases[] = {
        {"1st order", lowPassTemplate(0, 8, 3000), {{0, -1}, {0, 1}}},
        {"2nd order", lowPassTemplate(1, 8, 3000), input},
        {"2nd order LR", highPassTemplate(2, 8, 3000), input},
        {"3rd order", lowPassTemplate(3, 8, 3000), {{0, -1}, {0, 5}}},
        {"3rd order HP", highPassTemplate(3, 8, 3000), {{0, -1}, {0, 5}}},
        {"4th order", lowPassTemplate(4, 8, 3000), input},
        {"4th order HP LR", highPassTemplate(5, 8, 3000), input},
        {"series RLC", seriesRlcTemplate(1000, 1, 8), {{-3, 0}, {3, 0}}},
        // The middle component's stubs end on the bus wires, not at their ends.
        {"parallel RLC", parallelRlcTemplate(1000, 2, 8), {{0, -2}, {0, 2}}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(Placed(k.section).openEnds(), k.open) << k.name;
}

TEST(StockSections, ZeroInputsGiveNoFiniteSection)
{
    EXPECT_TRUE(hasFiniteValues(lowPassTemplate(4, 8, 3000)));
    EXPECT_TRUE(hasFiniteValues(parallelRlcTemplate(1000, 2, 8)));
    // With no value to fail, an empty section passes, so this check does not catch an unknown
    // alignment.
    EXPECT_TRUE(hasFiniteValues({}));
    // Each section has one input at zero, and one infinite value is enough to fail it: a
    // first-order high pass at 0 Hz needs 1 / (2 pi * 0 * 8) farads.
    const SectionTemplate broken[] = {
        lowPassTemplate(1, 0, 3000),  highPassTemplate(0, 8, 0),       lowPassTemplate(0, 8, 0),
        seriesRlcTemplate(0, 1, 8),   seriesRlcTemplate(1000, 0, 8),   seriesRlcTemplate(1000, 1, 0),
        parallelRlcTemplate(0, 2, 8), parallelRlcTemplate(1000, 0, 8), parallelRlcTemplate(1000, 2, 0),
    };
    for (const SectionTemplate& t : broken)
        EXPECT_FALSE(hasFiniteValues(t));
}
