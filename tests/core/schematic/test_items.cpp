/*
 * Checks the schematic's items one at a time, without a model: their pins and rotation, values,
 * text lines and driver colours. Most tests build an item, often from a line of text, change it
 * and compare its state or the line it writes. That line holds all stored fields, so comparing it
 * before and after shows whether anything changed. Drivers share state through a registry, which
 * has to outlive them because they sign off when destroyed.
 */
#include "SchematicItems.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace qb;

namespace {

// Equality and the output operator are what the test macros need to compare pins and to print them
// as (row, column) when a check fails.
struct Pin {
    int r, c;
    bool operator==(const Pin& o) const { return r == o.r && c == o.c; }
};

std::ostream& operator<<(std::ostream& os, const Pin& p) { return os << '(' << p.r << ", " << p.c << ')'; }

// pinAt hands its result back through two references; this wraps them into one value that fits
// into a single comparison.
Pin pin(const SchematicItem& o, int k)
{
    Pin p{};
    o.pinAt(k, p.r, p.c);
    return p;
}

// An item of the kind a project-file letter stands for, read from the text after the letter.
std::unique_ptr<SchematicItem> itemFromLine(char letter, const char* text, int* result = nullptr)
{
    // Wires, grounds and drivers have classes of their own; every other letter gives a PartItem of
    // the kind letterKind returns.
    std::unique_ptr<SchematicItem> item;
    if (letter == 'W')
        item = std::make_unique<WireItem>(0, 0, 0, 0);
    else if (letter == 'G')
        item = std::make_unique<GroundItem>(0, 0);
    else if (letter == 'D')
        item = std::make_unique<DriverItem>();
    else
        item = std::make_unique<PartItem>(letterKind(letter));
    // The item is returned even when reading fails, so tests can look at what a broken line leaves
    // behind. The result is 0 for a complete line and -1 otherwise.
    const int r = item->fromLine(text);
    if (result)
        *result = r;
    return item;
}

} // namespace

TEST(ItemKinds, LettersBothWays)
{
    const struct {
        ItemKind kind;
        char letter;
    } cases[] = {{ItemKind::Wire, 'W'},      {ItemKind::Ground, 'G'},   {ItemKind::Resistor, 'R'},
                 {ItemKind::Capacitor, 'C'}, {ItemKind::Inductor, 'L'}, {ItemKind::Driver, 'D'},
                 {ItemKind::Source, 'S'}};
    for (const auto& c : cases)
        EXPECT_EQ(kindLetter(c.kind), c.letter) << c.letter;
    // A junction is never written with a letter, and numbers outside the known kinds must give the
    // null character too.
    for (int kind : {int(ItemKind::Junction), 0, 9, -1})
        EXPECT_EQ(kindLetter(static_cast<ItemKind>(kind)), '\0') << kind;

    for (char letter : {'C', 'D', 'L', 'R', 'S'})
        EXPECT_EQ(kindLetter(letterKind(letter)), letter);
    // W and G are valid letters but do not name a PartItem, so this direction answers None for
    // them. Case matters: r is not R.
    for (char letter : {'E', 'G', 'W', 'r', '\0', '@'})
        EXPECT_EQ(letterKind(letter), ItemKind::None) << letter;
}

// The text becomes one field of a line separated by blanks. White space would split it and an
// empty text would shift the later fields, so 1 to 31 characters without white space are allowed.
TEST(ItemText, Validity)
{
    EXPECT_TRUE(isValidItemText("R1"));
    EXPECT_TRUE(isValidItemText(QString(31, 'x')));
    EXPECT_FALSE(isValidItemText(QString(32, 'x')));
    EXPECT_FALSE(isValidItemText(""));
    for (const char* s : {"R 1", " R1", "R1\t", "a\nb"})
        EXPECT_FALSE(isValidItemText(s)) << s;
}

TEST(ItemGeometry, InitialPinsByKind)
{
    // These kinds lie flat at first, with a pin one column to the left and one to the right of the
    // centre.
    for (ItemKind kind : {ItemKind::Resistor, ItemKind::Capacitor, ItemKind::Inductor}) {
        PartItem p(kind);
        p.row = 3;
        p.col = 5;
        EXPECT_EQ(pin(p, 0), (Pin{3, 4}));
        EXPECT_EQ(pin(p, 1), (Pin{3, 6}));
        EXPECT_TRUE(p.rotatable);
    }
    PartItem source(ItemKind::Source);
    DriverItem driver;
    // The list needs one common pointer type, hence the cast. Both kinds stand upright, with pin 0
    // below the centre and pin 1 above it, and cannot be rotated.
    for (PartItem* p : {&source, static_cast<PartItem*>(&driver)}) {
        p->row = 4;
        p->col = 2;
        EXPECT_EQ(pin(*p, 0), (Pin{5, 2})) << static_cast<int>(p->kind);
        EXPECT_EQ(pin(*p, 1), (Pin{3, 2})) << static_cast<int>(p->kind);
        EXPECT_FALSE(p->rotatable);
    }

    EXPECT_EQ(pin(GroundItem(6, 2), 0), (Pin{5, 2}));
    const WireItem w(2, 2, 4, 7);
    EXPECT_EQ(pin(w, 0), (Pin{2, 2}));
    EXPECT_EQ(pin(w, 1), (Pin{4, 7}));
    // A junction has a single place, which it also gives for pin 1.
    EXPECT_EQ(pin(JunctionItem(8, 9), 1), (Pin{8, 9}));
}

TEST(ItemGeometry, ResistorRotatesAboutItselfAndBack)
{
    PartItem r(ItemKind::Resistor);
    r.row = 3;
    r.col = 5;
    // A centre of -1, -1 means the item's own place. Only the pin offsets and the orientation
    // change: (0, -1) and (0, 1) become (1, 0) and (-1, 0).
    r.rotate(-1, -1);
    EXPECT_EQ(r.row, 3);
    EXPECT_EQ(r.col, 5);
    EXPECT_EQ(r.orientation, 1);
    EXPECT_EQ(pin(r, 0), (Pin{4, 5}));
    EXPECT_EQ(pin(r, 1), (Pin{2, 5}));
    for (int k = 0; k < 3; ++k)
        r.rotate(-1, -1);
    EXPECT_EQ(r.orientation, 0);
    // After four quarter turns the whole line is compared, so neither the pin offsets nor the
    // place may have drifted.
    EXPECT_EQ(r.toLine(), PartItem(ItemKind::Resistor, "-- 3 5 0 -1 0 1 0 0 0 0").toLine());
}

TEST(ItemGeometry, PartRotatesAboutAnotherPoint)
{
    PartItem c(ItemKind::Capacitor);
    c.row = 2;
    c.col = 4; // one step right of (2, 3): a clockwise quarter turn puts it one step below
    // The new row is the centre's row plus the column distance, 2 + 1 = 3, and the new column is
    // the centre's column less the row distance, 3 - 0 = 3.
    c.rotate(2, 3);
    EXPECT_EQ(c.row, 3);
    EXPECT_EQ(c.col, 3);
    EXPECT_EQ(c.orientation, 1);
}

TEST(ItemGeometry, WireRotation)
{
    const struct {
        int centerRow, centerCol;
        Pin start, end;
    } cases[] = {
        {2, 2, {2, 2}, {5, 2}}, {0, 0, {2, -2}, {5, -2}}, {-1, -1, {2, 2}, {5, 2}}, // -1: about the wire's own start
    };
    for (const auto& c : cases) {
        // Both ends turn. About (0, 0) the end (2, 5) goes to (5, -2); negative columns are not
        // refused here.
        WireItem w(2, 2, 2, 5);
        w.rotate(c.centerRow, c.centerCol);
        EXPECT_EQ(pin(w, 0), c.start) << c.centerRow << "," << c.centerCol;
        EXPECT_EQ(pin(w, 1), c.end) << c.centerRow << "," << c.centerCol;
    }
}

TEST(ItemGeometry, FixedItemsDoNotRotate)
{
    // Declared before the items so that it is destroyed after them, as the driver still refers to
    // it.
    DriverRegistry registry;
    std::unique_ptr<SchematicItem> items[] = {
        std::make_unique<GroundItem>("6 2"),
        std::make_unique<PartItem>(ItemKind::Source, "-- 4 2 1 0 -1 0 0 0 0 0"),
        std::make_unique<DriverItem>("Woofer 5 8 1 0 -1 0 0 0 +", &registry),
    };
    for (auto& item : items) {
        const std::string before = item->toLine();
        item->rotate(0, 0);
        item->rotate(-1, -1);
        EXPECT_EQ(item->toLine(), before);
        EXPECT_FALSE(item->rotatable);
    }
}

TEST(ItemGeometry, RectangleTests)
{
    // The rectangle is given as first row, first column, last row, last column. A wire counts as
    // inside only with both ends.
    const WireItem w(2, 2, 2, 5);
    EXPECT_TRUE(w.isInside(2, 2, 2, 5)); // bounds are inclusive
    EXPECT_FALSE(w.isInside(0, 0, 2, 4)); // one end outside
    PartItem r(ItemKind::Resistor);
    r.row = 3;
    r.col = 5;
    EXPECT_TRUE(r.isInside(3, 5, 3, 5)); // the centre alone decides, not the pins
    EXPECT_FALSE(r.isInside(0, 0, 2, 9));
    EXPECT_TRUE(GroundItem(6, 2).isInside(6, 2, 7, 3));
}

TEST(ItemValues, ScaleOnlyResistors)
{
    PartItem r(ItemKind::Resistor);
    r.setPrimaryValue("6.8");
    // 6.8 * 1.1 = 7.48 is rounded to two significant digits, 7.5, and the shown text follows. A
    // capacitor is left alone, even in its resistance field.
    r.scaleValue(1.1);
    EXPECT_EQ(r.resistance, "7.5");
    EXPECT_EQ(r.valueText, "7.5ohm");

    PartItem c(ItemKind::Capacitor);
    c.setPrimaryValue("6.8");
    c.resistance = "6.8";
    c.scaleValue(1.1);
    EXPECT_EQ(c.capacitance, "6.8");
    EXPECT_EQ(c.resistance, "6.8");
    EXPECT_EQ(c.valueText, "6.8uF");
}

TEST(ItemValues, TwoSignificantDigits)
{
    const struct {
        double r, c, l;
        const char *rs, *cs, *ls;
    } cases[] = {
        {0.1, 4.6875, 0, "0.1", "4.7", "0"},
        {198.75, 0.0033, 12, "2e+02", "0.0033", "12"},
    };
    for (const auto& k : cases) {
        PartItem p(ItemKind::Inductor);
        p.setValues(k.r, k.c, k.l);
        EXPECT_EQ(p.resistance, k.rs);
        EXPECT_EQ(p.capacitance, k.cs);
        EXPECT_EQ(p.inductance, k.ls);
        EXPECT_EQ(p.valueText, QString(k.ls) + "mH/" + k.rs + "ohm");
    }
}

TEST(ItemValues, ValueTextByKind)
{
    const struct {
        ItemKind kind;
        const char* text;
    } cases[] = {{ItemKind::Resistor, "0.3ohm"},
                 {ItemKind::Capacitor, "0.56uF"},
                 {ItemKind::Inductor, "0.56mH/0.3ohm"},
                 {ItemKind::Source, ""}};
    for (const auto& c : cases) {
        PartItem p(c.kind);
        p.resistance = "0.3";
        p.capacitance = "0.56";
        p.inductance = "0.56";
        // Assigning the fields directly does not refresh the shown text; this call does. Which
        // fields it uses depends on the kind: an inductor shows its resistance as well, a source
        // nothing.
        p.updateValueText();
        EXPECT_EQ(p.valueText, c.text) << static_cast<int>(c.kind);
    }
}

// Every kind's line reads back field by field and writes out unchanged.
TEST(ItemLine, RoundTripEveryKind)
{
    // A part line holds label, row, column, two pin offsets, orientation, resistance, capacitance
    // and inductance. A driver line ends with symbol and polarity instead of values. The pins are
    // kept as written and not worked out from the orientation.
    const struct {
        char letter;
        const char* text;
    } cases[] = {
        {'W', "4 2 0 3"},
        {'W', "-3 12 -1 -7"},
        {'G', "6 2"},
        {'S', "-- 4 2 1 0 -1 0 0 0 0 0"},
        {'R', "R1 3 5 0 -1 0 1 0 6.8 0 0"},
        {'C', "C2 7 9 1 0 -1 0 1 0 22 0"},
        {'L', "L1 10 4 0 -1 0 1 2 0.3 0 0.56"},
        {'D', "Woofer 5 8 1 0 -1 0 0 0 +"},
        {'D', "Horn 5 8 1 0 -1 0 0 3 -"},
    };
    for (const auto& c : cases) {
        // Starts with a value that reading never returns on success, so the check would notice a
        // result that was not set.
        int result = 1;
        const auto item = itemFromLine(c.letter, c.text, &result);
        EXPECT_EQ(result, 0) << c.text;
        EXPECT_EQ(item->toLine(), c.text);
        EXPECT_EQ(kindLetter(item->kind), c.letter);
    }
}

TEST(ItemLine, FieldsOfThePartAndDriverLines)
{
    const PartItem r(ItemKind::Resistor, " R1 3 5 0 -1 0 1 0 6.8 0 0"); // the text after the letter keeps its blank
    EXPECT_EQ(r.label, "R1");
    EXPECT_EQ(r.row, 3);
    EXPECT_EQ(r.col, 5);
    EXPECT_EQ(pin(r, 0), (Pin{3, 4}));
    EXPECT_EQ(r.resistance, "6.8");
    EXPECT_EQ(r.valueText, "6.8ohm");

    const DriverItem d("Woofer 5 8 1 0 -1 0 0 2 -");
    EXPECT_EQ(d.label, "Woofer");
    EXPECT_EQ(d.symbol, 2);
    EXPECT_EQ(d.polarity, '-');
    EXPECT_EQ(d.valueText, "");
    EXPECT_EQ(d.name8(), "Woofer");
}

// Fields are read in order and the first one that fails ends the reading. Those before it are
// stored, the rest keep their earlier values: R1 3 5 still gets the pins of a new resistor, and a
// driver without polarity stays at +.
TEST(ItemLine, ShortOrBrokenLinesKeepWhatWasRead)
{
    const struct {
        char letter;
        const char* text;
        const char* after; // toLine after the failed read
    } cases[] = {
        {'W', "4 2 0", "4 2 0 0"},
        {'W', "", "0 0 0 0"},
        {'W', "3x 4 5 6", "3 0 0 0"}, // scanning stops at the first character that is no digit
        {'W', "4 2 99999999999 3", "4 2 0 0"}, // a number that does not fit an int is not read
        {'G', "6", "6 0"},
        {'G', "- 6", "0 0"},
        {'R', "R1 3 5", "R1 3 5 0 -1 0 1 0 0 0 0"},
        {'R', "R1 3 5 0 -1 0 1 0 6.8 0", "R1 3 5 0 -1 0 1 0 6.8 0 0"},
        {'S', "-- 4 2 1 0 -1 0 zero 0 0 0", "-- 4 2 1 0 -1 0 0 0 0 0"},
        {'D', "Woofer 5 8 1 0 -1 0 0 0", "Woofer 5 8 1 0 -1 0 0 0 +"},
        {'D', "Woofer 5 8 1 0 -1 0 0", "Woofer 5 8 1 0 -1 0 0 0 +"},
    };
    for (const auto& c : cases) {
        int result = 0;
        const auto item = itemFromLine(c.letter, c.text, &result);
        EXPECT_EQ(result, -1) << c.text;
        EXPECT_EQ(item->toLine(), c.after) << c.text;
    }
    // A null pointer is treated as a line that cannot be read.
    EXPECT_EQ(PartItem(ItemKind::Resistor).fromLine(nullptr), -1);
}

TEST(ItemLine, IntegerLimits)
{
    // Coordinates beyond MaxCoordinate come only from damaged files and are not read.
    WireItem w(0, 0, 0, 0);
    // The limit itself is accepted with either sign, and so are an explicit plus and a negative
    // zero.
    EXPECT_EQ(w.fromLine("1048576 -1048576 +1 -0"), 0);
    EXPECT_EQ(w.toLine(), "1048576 -1048576 1 0");
    // Reading does not reset the item first. Row 1 is stored, the column is refused, and column
    // and extent remain from the line read before.
    EXPECT_EQ(w.fromLine("1 1048577 5 5"), -1);
    EXPECT_EQ(w.toLine(), "1 -1048576 1 0");
    EXPECT_EQ(w.fromLine("2147483647 0 0 0"), -1);
}

TEST(ItemLine, OddTextsAreKeptAsRead)
{
    // The limit of 31 characters applies to the setters only. Text from a file is kept at any
    // length, and values stay text without being checked as numbers, so an odd file is written
    // back unchanged.
    const std::string longLabel(100000, 'x');
    const PartItem p(ItemKind::Resistor, (longLabel + " 1 2 0 -1 0 1 0 1e3kohm ? \xe9t\xe9").c_str());
    EXPECT_EQ(p.label.size(), 100000);
    EXPECT_EQ(p.capacitance, "?");
    EXPECT_EQ(p.inductance, QString::fromUtf8("\xc3\xa9t\xc3\xa9")); // Latin-1 in, Unicode inside
    EXPECT_EQ(p.toLine(), longLabel + " 1 2 0 -1 0 1 0 1e3kohm ? \xe9t\xe9");

    // Garbage of every kind reads without harm and leaves a complete item.
    const std::string garbage[] = {"\x01\x02\xff\xfe", std::string(5000, '9'), "- - - - - - - - - - -", "\t\r\n\v\f",
                                   "R1 1 2 3 4 5 6 7 a b c d e f g h"};
    for (const std::string& g : garbage) {
        for (char letter : {'W', 'G', 'R', 'C', 'L', 'S', 'D'})
            EXPECT_FALSE(itemFromLine(letter, g.c_str())->toLine().empty());
    }
}

TEST(ItemLine, EmptyValueIsWrittenAsZero)
{
    PartItem c(ItemKind::Capacitor);
    ASSERT_TRUE(c.setLabel("C1"));
    // A value may be empty, unlike a label. In the line it becomes 0, since an empty field between
    // blanks would vanish and make the line one field short.
    ASSERT_TRUE(c.setCapacitance(""));
    c.updateValueText();
    EXPECT_EQ(c.valueText, "uF");
    PartItem back(ItemKind::Capacitor);
    EXPECT_EQ(back.fromLine(c.toLine().c_str()), 0);
    EXPECT_EQ(back.toLine(), "C1 0 0 0 -1 0 1 0 0 0 0");
}

TEST(ItemSetters, RefuseWhatTheLineCannotHold)
{
    PartItem p(ItemKind::Inductor);
    ASSERT_TRUE(p.setLabel("L1"));
    ASSERT_TRUE(p.setResistance("0.3"));
    ASSERT_TRUE(p.setCapacitance("1"));
    ASSERT_TRUE(p.setInductance(QString(31, '5')));
    // The last text holds a no-break space, which counts as white space although it is not the
    // plain blank. A refused text must leave the old value in place, as checked after the loop.
    const QString bad[] = {"1 0", "\t2", QString(32, '5'), QString("4") + QChar(0x00a0) + "7"};
    for (const QString& text : bad) {
        EXPECT_FALSE(p.setLabel(text));
        EXPECT_FALSE(p.setResistance(text));
        EXPECT_FALSE(p.setCapacitance(text));
        EXPECT_FALSE(p.setInductance(text));
    }
    EXPECT_FALSE(p.setLabel(""));
    EXPECT_EQ(p.label, "L1");
    EXPECT_EQ(p.resistance, "0.3");
    EXPECT_EQ(p.capacitance, "1");
    EXPECT_EQ(p.inductance, QString(31, '5'));
}

TEST(DriverColours, PaletteOrderReuseAndLastRepeat)
{
    // Declared first so that it outlives the drivers, each of which registers when made and leaves
    // when destroyed.
    DriverRegistry registry;
    std::vector<std::unique_ptr<DriverItem>> drivers;
    for (int k = 0; k < 5; ++k) {
        drivers.push_back(std::make_unique<DriverItem>(&registry));
        EXPECT_EQ(drivers.back()->color, DriverRegistry::palette()[k]);
    }
    const DriverItem sixth(&registry);
    EXPECT_EQ(sixth.color, QColor(160, 160, 50));
    EXPECT_EQ(registry.drivers().size(), 6u);

    // Destroying the second driver frees its colour. The temporary driver below takes the first
    // free one and gives it back at the end of the statement.
    drivers[1].reset();
    EXPECT_EQ(registry.drivers().size(), 5u);
    EXPECT_EQ(DriverItem(&registry).color, QColor(200, 20, 40));

    // A colour counts as used only while some driver has it. Two are free now, and the earlier one
    // in the palette is taken first, also by a driver read from text.
    drivers[3]->setColor(Qt::white); // recolouring frees its palette colour too
    EXPECT_EQ(DriverItem("D9 0 0 1 0 -1 0 0 0 +", &registry).color, QColor(200, 20, 40));
    drivers[1] = std::make_unique<DriverItem>(&registry);
    // With the second colour taken again, the one freed by recolouring is next. Asking does not
    // reserve it; only a driver does.
    EXPECT_EQ(registry.nextDriverColor(), QColor(160, 60, 160));
}

TEST(DriverColours, LightColourAndNoRegistry)
{
    // Without a registry a driver starts with a fixed colour. The light shade is derived from the
    // main colour and must be renewed when that changes, which setColor does.
    DriverItem d;
    EXPECT_EQ(d.color, QColor(40, 40, 160));
    EXPECT_EQ(d.lightColor, QColor(40, 40, 160).lighter(130));
    d.setColor(QColor(200, 20, 40));
    EXPECT_EQ(d.lightColor, QColor(200, 20, 40).lighter(130));
}
