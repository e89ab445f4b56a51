#include "SchematicItems.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace qb;

namespace {

struct Pin {
    int r, c;
    bool operator==(const Pin& o) const { return r == o.r && c == o.c; }
};

std::ostream& operator<<(std::ostream& os, const Pin& p) { return os << '(' << p.r << ", " << p.c << ')'; }

Pin pin(const CanvasObject& o, int k)
{
    Pin p{};
    o.pinAt(k, p.r, p.c);
    return p;
}

// An item of the kind a project-file letter stands for, read from the text after the letter.
std::unique_ptr<CanvasObject> itemFromLine(char letter, const char* text, int* result = nullptr)
{
    std::unique_ptr<CanvasObject> item;
    if (letter == 'W')
        item = std::make_unique<CanvasWire>(0, 0, 0, 0);
    else if (letter == 'G')
        item = std::make_unique<CanvasGround>(0, 0);
    else if (letter == 'D')
        item = std::make_unique<CanvasDriver>();
    else
        item = std::make_unique<CanvasPart>(letterKind(letter));
    const int r = item->fromLine(text);
    if (result)
        *result = r;
    return item;
}

} // namespace

TEST(ItemKinds, LettersBothWays)
{
    const struct {
        int kind;
        char letter;
    } cases[] = {{KindWire, 'W'}, {KindGround, 'G'},  {KindResistor, 'R'}, {KindCapacitor, 'C'},
                 {KindInductor, 'L'}, {KindDriver, 'D'}, {KindSource, 'S'}};
    for (const auto& c : cases)
        EXPECT_EQ(kindLetter(c.kind), c.letter) << c.kind;
    for (int kind : {int(KindNode), 0, 9, -1})
        EXPECT_EQ(kindLetter(kind), '\0') << kind;

    for (char letter : {'C', 'D', 'L', 'R', 'S'})
        EXPECT_EQ(kindLetter(letterKind(letter)), letter);
    for (char letter : {'E', 'G', 'W', 'r', '\0', '@'})
        EXPECT_EQ(letterKind(letter), 0) << letter;
}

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
    for (int kind : {KindResistor, KindCapacitor, KindInductor}) {
        CanvasPart p(kind);
        p.row = 3;
        p.col = 5;
        EXPECT_EQ(pin(p, 0), (Pin{3, 4}));
        EXPECT_EQ(pin(p, 1), (Pin{3, 6}));
        EXPECT_TRUE(p.rotatable);
    }
    CanvasPart source(KindSource);
    CanvasDriver driver;
    for (CanvasPart* p : {&source, static_cast<CanvasPart*>(&driver)}) {
        p->row = 4;
        p->col = 2;
        EXPECT_EQ(pin(*p, 0), (Pin{5, 2})) << p->kind;
        EXPECT_EQ(pin(*p, 1), (Pin{3, 2})) << p->kind;
        EXPECT_FALSE(p->rotatable);
    }

    EXPECT_EQ(pin(CanvasGround(6, 2), 0), (Pin{5, 2}));
    const CanvasWire w(2, 2, 4, 7);
    EXPECT_EQ(pin(w, 0), (Pin{2, 2}));
    EXPECT_EQ(pin(w, 1), (Pin{4, 7}));
    EXPECT_EQ(pin(CanvasNode(8, 9), 1), (Pin{8, 9}));
}

TEST(ItemGeometry, ResistorRotatesAboutItselfAndBack)
{
    CanvasPart r(KindResistor);
    r.row = 3;
    r.col = 5;
    r.rotate(-1, -1);
    EXPECT_EQ(r.row, 3);
    EXPECT_EQ(r.col, 5);
    EXPECT_EQ(r.orientation, 1);
    EXPECT_EQ(pin(r, 0), (Pin{4, 5}));
    EXPECT_EQ(pin(r, 1), (Pin{2, 5}));
    for (int k = 0; k < 3; ++k)
        r.rotate(-1, -1);
    EXPECT_EQ(r.orientation, 0);
    EXPECT_EQ(r.toLine(), CanvasPart(KindResistor, "-- 3 5 0 -1 0 1 0 0 0 0").toLine());
}

TEST(ItemGeometry, PartRotatesAboutAnotherPoint)
{
    CanvasPart c(KindCapacitor);
    c.row = 2;
    c.col = 4; // one step right of (2, 3): a clockwise quarter turn puts it one step below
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
        {2, 2, {2, 2}, {5, 2}},
        {0, 0, {2, -2}, {5, -2}},
        {-1, -1, {2, 2}, {5, 2}}, // -1: about the wire's own start
    };
    for (const auto& c : cases) {
        CanvasWire w(2, 2, 2, 5);
        w.rotate(c.centerRow, c.centerCol);
        EXPECT_EQ(pin(w, 0), c.start) << c.centerRow << "," << c.centerCol;
        EXPECT_EQ(pin(w, 1), c.end) << c.centerRow << "," << c.centerCol;
    }
}

TEST(ItemGeometry, FixedItemsDoNotRotate)
{
    DriverRegistry registry;
    std::unique_ptr<CanvasObject> items[] = {
        std::make_unique<CanvasGround>("6 2"),
        std::make_unique<CanvasPart>(KindSource, "-- 4 2 1 0 -1 0 0 0 0 0"),
        std::make_unique<CanvasDriver>("Woofer 5 8 1 0 -1 0 0 0 +", &registry),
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
    const CanvasWire w(2, 2, 2, 5);
    EXPECT_TRUE(w.isInside(2, 2, 2, 5)); // bounds are inclusive
    EXPECT_FALSE(w.isInside(0, 0, 2, 4)); // one end outside
    CanvasPart r(KindResistor);
    r.row = 3;
    r.col = 5;
    EXPECT_TRUE(r.isInside(3, 5, 3, 5)); // the centre alone decides, not the pins
    EXPECT_FALSE(r.isInside(0, 0, 2, 9));
    EXPECT_TRUE(CanvasGround(6, 2).isInside(6, 2, 7, 3));
}

TEST(ItemValues, ScaleOnlyResistors)
{
    CanvasPart r(KindResistor);
    r.setPrimaryValue("6.8");
    r.scaleValue(1.1);
    EXPECT_EQ(r.resistance, "7.5");
    EXPECT_EQ(r.valueText, "7.5ohm");

    CanvasPart c(KindCapacitor);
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
        CanvasPart p(KindInductor);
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
        int kind;
        const char* text;
    } cases[] = {{KindResistor, "0.3ohm"}, {KindCapacitor, "0.56uF"}, {KindInductor, "0.56mH/0.3ohm"}, {KindSource, ""}};
    for (const auto& c : cases) {
        CanvasPart p(c.kind);
        p.resistance = "0.3";
        p.capacitance = "0.56";
        p.inductance = "0.56";
        p.updateValueText();
        EXPECT_EQ(p.valueText, c.text) << c.kind;
    }
}

// Every kind's line reads back field by field and writes out unchanged.
TEST(ItemLine, RoundTripEveryKind)
{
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
        int result = 1;
        const auto item = itemFromLine(c.letter, c.text, &result);
        EXPECT_EQ(result, 0) << c.text;
        EXPECT_EQ(item->toLine(), c.text);
        EXPECT_EQ(kindLetter(item->kind), c.letter);
    }
}

TEST(ItemLine, FieldsOfThePartAndDriverLines)
{
    const CanvasPart r(KindResistor, " R1 3 5 0 -1 0 1 0 6.8 0 0"); // the text after the letter keeps its blank
    EXPECT_EQ(r.label, "R1");
    EXPECT_EQ(r.row, 3);
    EXPECT_EQ(r.col, 5);
    EXPECT_EQ(pin(r, 0), (Pin{3, 4}));
    EXPECT_EQ(r.resistance, "6.8");
    EXPECT_EQ(r.valueText, "6.8ohm");

    const CanvasDriver d("Woofer 5 8 1 0 -1 0 0 2 -");
    EXPECT_EQ(d.label, "Woofer");
    EXPECT_EQ(d.symbol, 2);
    EXPECT_EQ(d.polarity, '-');
    EXPECT_EQ(d.valueText, "");
    EXPECT_EQ(d.name8(), "Woofer");
}

TEST(ItemLine, ShortOrBrokenLinesKeepWhatWasRead)
{
    const struct {
        char letter;
        const char* text;
        const char* after; // toLine after the failed read
    } cases[] = {
        {'W', "4 2 0", "4 2 0 0"},
        {'W', "", "0 0 0 0"},
        {'W', "3x 4 5 6", "3 0 0 0"},               // scanning stops at the first character that is no digit
        {'W', "4 2 99999999999 3", "4 2 0 0"},     // a number that does not fit an int is not read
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
    EXPECT_EQ(CanvasPart(KindResistor).fromLine(nullptr), -1);
}

TEST(ItemLine, IntegerLimits)
{
    // Coordinates beyond MaxCoordinate come only from damaged files and are not read.
    CanvasWire w(0, 0, 0, 0);
    EXPECT_EQ(w.fromLine("1048576 -1048576 +1 -0"), 0);
    EXPECT_EQ(w.toLine(), "1048576 -1048576 1 0");
    EXPECT_EQ(w.fromLine("1 1048577 5 5"), -1);
    EXPECT_EQ(w.toLine(), "1 -1048576 1 0");
    EXPECT_EQ(w.fromLine("2147483647 0 0 0"), -1);
}

TEST(ItemLine, OddTextsAreKeptAsRead)
{
    const std::string longLabel(100000, 'x');
    const CanvasPart p(KindResistor, (longLabel + " 1 2 0 -1 0 1 0 1e3kohm ? \xe9t\xe9").c_str());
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
    CanvasPart c(KindCapacitor);
    ASSERT_TRUE(c.setLabel("C1"));
    ASSERT_TRUE(c.setCapacitance(""));
    c.updateValueText();
    EXPECT_EQ(c.valueText, "uF");
    CanvasPart back(KindCapacitor);
    EXPECT_EQ(back.fromLine(c.toLine().c_str()), 0);
    EXPECT_EQ(back.toLine(), "C1 0 0 0 -1 0 1 0 0 0 0");
}

TEST(ItemSetters, RefuseWhatTheLineCannotHold)
{
    CanvasPart p(KindInductor);
    ASSERT_TRUE(p.setLabel("L1"));
    ASSERT_TRUE(p.setResistance("0.3"));
    ASSERT_TRUE(p.setCapacitance("1"));
    ASSERT_TRUE(p.setInductance(QString(31, '5')));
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
    DriverRegistry registry;
    std::vector<std::unique_ptr<CanvasDriver>> drivers;
    for (int k = 0; k < 5; ++k) {
        drivers.push_back(std::make_unique<CanvasDriver>(&registry));
        EXPECT_EQ(drivers.back()->color, DriverRegistry::palette()[k]);
    }
    const CanvasDriver sixth(&registry);
    EXPECT_EQ(sixth.color, QColor(160, 160, 50));
    EXPECT_EQ(registry.drivers().size(), 6u);

    drivers[1].reset();
    EXPECT_EQ(registry.drivers().size(), 5u);
    EXPECT_EQ(CanvasDriver(&registry).color, QColor(200, 20, 40));

    drivers[3]->setColor(Qt::white); // recolouring frees its palette colour too
    EXPECT_EQ(CanvasDriver("D9 0 0 1 0 -1 0 0 0 +", &registry).color, QColor(200, 20, 40));
    drivers[1] = std::make_unique<CanvasDriver>(&registry);
    EXPECT_EQ(registry.nextDriverColor(), QColor(160, 60, 160));
}

TEST(DriverColours, LightColourAndNoRegistry)
{
    CanvasDriver d;
    EXPECT_EQ(d.color, QColor(40, 40, 160));
    EXPECT_EQ(d.lightColor, QColor(40, 40, 160).lighter(130));
    d.setColor(QColor(200, 20, 40));
    EXPECT_EQ(d.lightColor, QColor(200, 20, 40).lighter(130));
}

// ---- painting

namespace {

constexpr int Pitch = 100; // one symbol unit is one pixel
constexpr int Centre = 200; // pixel position of grid point (1, 1)

// Text needs a QGuiApplication; the first painting test creates one, which lives until all
// tests have run.
class GuiEnvironment : public ::testing::Environment {
public:
    QGuiApplication* app()
    {
        if (!m_app && !QCoreApplication::instance())
            m_app = std::make_unique<QGuiApplication>(m_argc, m_argv);
        return qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    }
    void TearDown() override { m_app.reset(); }

private:
    int m_argc = 1;
    char m_name[11] = "test_items";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QGuiApplication> m_app;
};

GuiEnvironment* const guiEnvironment =
    static_cast<GuiEnvironment*>(::testing::AddGlobalTestEnvironment(new GuiEnvironment));

// Paints one item at grid point (1, 1) the way the editor does: background, a black grid dot
// under the item, black pen, antialiasing.
QImage render(const CanvasObject& item)
{
    QImage img(400, 400, QImage::Format_RGB32);
    img.fill(SchematicStyle::standard().backgroundColor);
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 1));
    p.drawPoint(Centre, Centre);
    p.setRenderHint(QPainter::Antialiasing, true);
    item.paint(&p, Pitch);
    p.end();
    return img;
}

bool ink(const QImage& img, int x, int y, QColor colour = Qt::black)
{
    return img.pixelColor(x, y) == colour;
}

bool blank(const QImage& img, int x, int y) { return img.pixelColor(x, y) == SchematicStyle::standard().backgroundColor; }

// Some pixel of the rectangle is drawn in exactly the colour, and none in the other one.
bool textIn(const QImage& img, const QRect& r, QColor colour, QColor never)
{
    bool any = false;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c == never)
                return false;
            any = any || c == colour;
        }
    }
    return any;
}

bool nothingOutside(const QImage& img, const QRect& r)
{
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (!r.contains(x, y) && !blank(img, x, y))
                return false;
        }
    }
    return true;
}

} // namespace

class ItemPainting : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!guiEnvironment->app())
            GTEST_SKIP() << "needs a QGuiApplication";
    }
};

TEST_F(ItemPainting, ResistorBodyLeadsAndLabels)
{
    CanvasPart r(KindResistor, "R1 1 1 0 -1 0 1 0 6.8 0 0");
    QImage img = render(r);
    EXPECT_TRUE(ink(img, 200, 180)); // top of the body, 20 units above the centre
    EXPECT_TRUE(ink(img, 150, 200)); // left end of the body
    EXPECT_TRUE(ink(img, 120, 200)); // lead
    EXPECT_TRUE(blank(img, 180, 195)); // the body is not filled
    EXPECT_TRUE(blank(img, Centre, Centre)); // the grid dot under the centre is covered
    // "R1" on the baseline (150, 120), "6.8ohm" 12 pixels lower, in the caller's black.
    EXPECT_TRUE(textIn(img, QRect(150, 105, 40, 15), Qt::black, Qt::blue));
    EXPECT_TRUE(textIn(img, QRect(150, 120, 60, 12), Qt::black, Qt::blue));

    r.selected = true;
    img = render(r);
    EXPECT_TRUE(ink(img, 200, 180, Qt::blue));
    EXPECT_TRUE(textIn(img, QRect(150, 105, 40, 15), Qt::black, Qt::blue)); // labels keep the caller's pen

    r.selected = false;
    r.rotate(-1, -1);
    img = render(r);
    EXPECT_TRUE(ink(img, 180, 200)); // the body now stands upright
    EXPECT_TRUE(ink(img, 200, 280)); // lead below
    EXPECT_TRUE(blank(img, 200, 180));
    EXPECT_TRUE(textIn(img, QRect(250, 165, 40, 15), Qt::black, Qt::blue)); // label at (+50, -20)
}

TEST_F(ItemPainting, CapacitorInductorSourceGround)
{
    QImage img = render(CanvasPart(KindCapacitor, "C1 1 1 0 -1 0 1 0 0 22 0"));
    EXPECT_TRUE(ink(img, 185, 170));
    EXPECT_TRUE(ink(img, 215, 230));
    EXPECT_TRUE(ink(img, 130, 200));
    EXPECT_TRUE(blank(img, 182, 200)); // leads stop short of the plates
    EXPECT_TRUE(textIn(img, QRect(150, 85, 40, 15), Qt::black, Qt::blue));

    img = render(CanvasPart(KindInductor, "L1 1 1 0 -1 0 1 0 0.3 0 0.56"));
    EXPECT_TRUE(ink(img, 120, 200));
    EXPECT_TRUE(ink(img, 280, 200));
    EXPECT_LT(qGray(img.pixel(160, 170)), 100); // top of the first arc
    EXPECT_TRUE(blank(img, 160, 215)); // only the upper halves are drawn

    img = render(CanvasPart(KindSource, "-- 1 1 1 0 -1 0 0 0 0 0"));
    EXPECT_TRUE(ink(img, 200, 130)); // lead to the driven terminal
    EXPECT_TRUE(ink(img, 167, 122)); // its marking square
    EXPECT_TRUE(ink(img, 200, 280));
    EXPECT_LT(qGray(img.pixel(200, 160)), 100); // top of the circle
    EXPECT_TRUE(nothingOutside(img, QRect(155, 95, 91, 211))); // and no text

    img = render(CanvasGround(1, 1));
    EXPECT_TRUE(ink(img, 200, 150)); // up to the pin
    EXPECT_TRUE(ink(img, 160, 200)); // bar, half a pitch minus one each side
    EXPECT_TRUE(blank(img, 252, 200));
    EXPECT_LT(qGray(img.pixel(200, 248)), 100); // tip of the triangle
}

TEST_F(ItemPainting, DriverSymbolsAndPolarity)
{
    // A pixel that belongs to each symbol shape only.
    const QPoint shapes[] = {{275, 150}, {265, 150}, {240, 200}, {310, 150}};
    for (int symbol = -1; symbol <= 4; ++symbol) {
        CanvasDriver d;
        d.row = d.col = 1;
        d.symbol = symbol;
        const QImage img = render(d);
        EXPECT_TRUE(ink(img, 180, 200)); // body
        EXPECT_TRUE(ink(img, 200, 120)); // lead
        const int drawn = symbol < 0 ? 0 : symbol;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(qGray(img.pixel(shapes[k])) < 128, k == drawn) << "symbol " << symbol << " shape " << k;
    }

    CanvasDriver plus("Woofer 1 1 1 0 -1 0 0 0 +");
    CanvasDriver minus("Woofer 1 1 1 0 -1 0 0 0 -");
    const QImage a = render(plus);
    const QImage b = render(minus);
    EXPECT_TRUE(ink(a, 167, 122, plus.pen().color()));
    EXPECT_TRUE(blank(a, 167, 282));
    EXPECT_TRUE(blank(b, 167, 122));
    EXPECT_TRUE(ink(b, 167, 282));
    EXPECT_TRUE(textIn(a, QRect(300, 165, 60, 15), Qt::black, Qt::blue)); // name at (+100, -20)
}
