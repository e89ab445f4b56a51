#include "SchematicItems.h"

#include "DriverName.h"

#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

namespace qb {

namespace {

bool isBlank(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

// Reads the fields of an item line the way formatted scanning does: every conversion skips
// blanks first, texts are runs of non-blank characters of any length, integers an optional
// sign and decimal digits that must fit an int, a character the next non-blank one. A failed
// conversion leaves its target untouched and fails every later one.
class ItemLineReader {
public:
    explicit ItemLineReader(const char* text) : m_p(text), m_ok(text != nullptr) {}

    bool ok() const { return m_ok; }

    ItemLineReader& text(QString& out)
    {
        if (!begin())
            return *this;
        const char* start = m_p;
        while (*m_p && !isBlank(*m_p))
            ++m_p;
        out = QString::fromLatin1(start, static_cast<int>(m_p - start));
        return *this;
    }

    ItemLineReader& integer(int& out)
    {
        if (!begin())
            return *this;
        const bool negative = *m_p == '-';
        if (*m_p == '-' || *m_p == '+')
            ++m_p;
        if (*m_p < '0' || *m_p > '9')
            return fail();
        long long v = 0;
        for (; *m_p >= '0' && *m_p <= '9'; ++m_p) {
            v = v * 10 + (*m_p - '0');
            if (v > static_cast<long long>(INT_MAX) + 1)
                return fail();
        }
        if (negative)
            v = -v;
        // Positions and offsets beyond this bound come only from damaged files; refusing them
        // keeps all grid arithmetic on them free of overflow.
        if (v > MaxCoordinate || v < -MaxCoordinate)
            return fail();
        out = static_cast<int>(v);
        return *this;
    }

    ItemLineReader& character(char& out)
    {
        if (begin())
            out = *m_p++;
        return *this;
    }

private:
    bool begin()
    {
        if (!m_ok)
            return false;
        while (isBlank(*m_p))
            ++m_p;
        if (!*m_p)
            m_ok = false;
        return m_ok;
    }

    ItemLineReader& fail()
    {
        m_ok = false;
        return *this;
    }

    const char* m_p;
    bool m_ok;
};

std::string latin1(const QString& text) { return text.toLatin1().toStdString(); }

// An empty value cannot be a token of the line; it counts as 0, so 0 is written.
std::string valueToken(const QString& text) { return text.isEmpty() ? std::string("0") : latin1(text); }

// Draws with an item's pen and gives the painter its previous pen back afterwards, so the
// caller's pen (used for the part labels) never depends on what was painted before.
class PenScope {
public:
    PenScope(QPainter* p, const QPen& pen) : m_p(p), m_previous(p->pen()) { p->setPen(pen); }
    ~PenScope() { m_p->setPen(m_previous); }
    PenScope(const PenScope&) = delete;
    PenScope& operator=(const PenScope&) = delete;

private:
    QPainter* m_p;
    QPen m_previous;
};

int quarterTurns(int orientation) { return ((orientation % 4) + 4) % 4; }

// Painter set up for drawing a part symbol in symbol units (100 per grid step), turned by
// the part's orientation; restores the painter's state when it goes out of scope.
class SymbolFrame {
public:
    SymbolFrame(QPainter* p, int x, int y, int g, int orientation, const QPen& pen) : m_p(p)
    {
        const double s = 0.01 * g;
        p->save();
        p->translate(x, y);
        p->scale(s, s);
        p->rotate(90.0 * quarterTurns(orientation));
        // Covers the grid dot under the centre, which the symbols leave open.
        QPen background(SchematicStyle::standard().backgroundColor, pen.widthF());
        background.setCosmetic(true);
        p->setPen(background);
        p->drawPoint(QPointF(0, 0));
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
    }
    ~SymbolFrame() { m_p->restore(); }
    SymbolFrame(const SymbolFrame&) = delete;
    SymbolFrame& operator=(const SymbolFrame&) = delete;

private:
    QPainter* m_p;
};

void segment(QPainter* p, double x0, double y0, double x1, double y1) { p->drawLine(QPointF(x0, y0), QPointF(x1, y1)); }

void paintDriverShape(QPainter* p, int symbol)
{
    if (symbol <= 0) {
        segment(p, 20, -40, 70, -90);
        segment(p, 75, -90, 75, 90);
        segment(p, 20, 40, 70, 90);
    } else if (symbol == 1) {
        segment(p, 20, -30, 60, -70);
        segment(p, 65, -70, 65, 70);
        segment(p, 20, 30, 60, 70);
    } else if (symbol == 2) {
        p->drawArc(QRectF(0, -30, 40, 60), -90 * 16, 180 * 16);
    } else if (symbol == 3) {
        for (int m : {1, -1}) {
            segment(p, 20, -20 * m, 30, -20 * m);
            segment(p, 30, -20 * m, 50, -35 * m);
            segment(p, 50, -35 * m, 100, -110 * m);
            segment(p, 100, -110 * m, 110, -130 * m);
        }
        segment(p, 110, -130, 110, 130);
    }
}

} // namespace

double valueNumber(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    while (p < end && isBlank(*p))
        ++p;
    if (p < end && *p == '+' && !(p + 1 < end && p[1] == '-'))
        ++p;
    double v = 0.0;
    const auto result = std::from_chars(p, end, v);
    if (result.ec != std::errc() || !std::isfinite(v))
        return 0.0;
    return v;
}

char kindLetter(int kind)
{
    switch (kind) {
    case KindWire: return 'W';
    case KindGround: return 'G';
    case KindResistor: return 'R';
    case KindCapacitor: return 'C';
    case KindInductor: return 'L';
    case KindDriver: return 'D';
    case KindSource: return 'S';
    default: return '\0';
    }
}

int letterKind(char letter)
{
    switch (letter) {
    case 'C': return KindCapacitor;
    case 'D': return KindDriver;
    case 'L': return KindInductor;
    case 'R': return KindResistor;
    case 'S': return KindSource;
    default: return 0;
    }
}

bool isValidItemText(const QString& text)
{
    if (text.isEmpty() || text.size() > MaxItemText)
        return false;
    return std::none_of(text.begin(), text.end(), [](QChar ch) { return ch.isSpace(); });
}

const SchematicStyle& SchematicStyle::standard()
{
    static const SchematicStyle style = [] {
        SchematicStyle s;
        s.normalPen = QPen(Qt::black, 2, Qt::SolidLine);
        s.normalPen.setCosmetic(true);
        s.selectedPen = QPen(Qt::blue, 2, Qt::SolidLine);
        s.selectedPen.setCosmetic(true);
        s.backgroundColor = QColor(QStringLiteral("#f0eae5"));
        return s;
    }();
    return style;
}

// ---- CanvasObject

CanvasObject::CanvasObject(int kind) : kind(kind) {}

void CanvasObject::pinAt(int, int& r, int& c) const
{
    r = row;
    c = col;
}

bool CanvasObject::isInside(int row0, int col0, int row1, int col1) const
{
    return row0 <= row && row <= row1 && col0 <= col && col <= col1;
}

void CanvasObject::rotate(int centerRow, int centerCol)
{
    if (!rotatable)
        return;
    if (centerRow == -1)
        centerRow = row;
    if (centerCol == -1)
        centerCol = col;
    const int oldRow = row;
    row = centerRow + (col - centerCol);
    col = centerCol - (oldRow - centerRow);
}

void CanvasObject::scaleValue(double) {}

std::string CanvasObject::toLine() const { return std::to_string(row) + ' ' + std::to_string(col); }

int CanvasObject::fromLine(const char* text)
{
    return ItemLineReader(text).integer(row).integer(col).ok() ? 0 : -1;
}

const QPen& CanvasObject::pen() const
{
    const SchematicStyle& style = SchematicStyle::standard();
    return selected ? style.selectedPen : style.normalPen;
}

// ---- CanvasNode

CanvasNode::CanvasNode(int r, int c) : CanvasObject(KindNode)
{
    row = r;
    col = c;
}

void CanvasNode::paint(QPainter* p, int g, int r, int c) const
{
    const int x = gridToPixelX(c == -1 ? col : c, g);
    const int y = gridToPixelY(r == -1 ? row : r, g);
    const PenScope scope(p, pen());
    p->drawRect(QRect(QPoint(x - 2, y - 2), QPoint(x + 1, y + 1)));
}

// ---- CanvasWire

CanvasWire::CanvasWire(int r0, int c0, int r1, int c1) : CanvasObject(KindWire), dRow(r1 - r0), dCol(c1 - c0)
{
    row = r0;
    col = c0;
}

CanvasWire::CanvasWire(const char* line) : CanvasObject(KindWire)
{
    CanvasWire::fromLine(line);
}

void CanvasWire::pinAt(int pin, int& r, int& c) const
{
    r = pin == 0 ? row : row + dRow;
    c = pin == 0 ? col : col + dCol;
}

void CanvasWire::paint(QPainter* p, int g, int r, int c) const
{
    if (r == -1)
        r = row;
    if (c == -1)
        c = col;
    const PenScope scope(p, pen());
    p->drawLine(gridToPixelX(c, g), gridToPixelY(r, g), gridToPixelX(c + dCol, g), gridToPixelY(r + dRow, g));
}

bool CanvasWire::isInside(int row0, int col0, int row1, int col1) const
{
    const int r1 = row + dRow;
    const int c1 = col + dCol;
    return CanvasObject::isInside(row0, col0, row1, col1) && row0 <= r1 && r1 <= row1 && col0 <= c1 && c1 <= col1;
}

void CanvasWire::rotate(int centerRow, int centerCol)
{
    if (!rotatable)
        return;
    CanvasObject::rotate(centerRow, centerCol);
    const int oldDRow = dRow;
    dRow = dCol;
    dCol = -oldDRow;
}

std::string CanvasWire::toLine() const
{
    return CanvasObject::toLine() + ' ' + std::to_string(dRow) + ' ' + std::to_string(dCol);
}

int CanvasWire::fromLine(const char* text)
{
    return ItemLineReader(text).integer(row).integer(col).integer(dRow).integer(dCol).ok() ? 0 : -1;
}

// ---- CanvasGround

CanvasGround::CanvasGround(int r, int c) : CanvasObject(KindGround)
{
    row = r;
    col = c;
    rotatable = false;
}

CanvasGround::CanvasGround(const char* line) : CanvasGround(0, 0)
{
    CanvasObject::fromLine(line);
}

void CanvasGround::pinAt(int, int& r, int& c) const
{
    r = row - 1;
    c = col;
}

void CanvasGround::paint(QPainter* p, int g, int r, int c) const
{
    const int x = gridToPixelX(c == -1 ? col : c, g);
    const int y = gridToPixelY(r == -1 ? row : r, g);
    const int h = g / 2 - 1;
    const PenScope scope(p, pen());
    p->drawLine(x, y - g, x, y);
    p->drawLine(x - h, y, x + h, y);
    p->drawLine(x - h, y, x, y + h);
    p->drawLine(x, y + h, x + h, y);
}

// ---- CanvasPart

CanvasPart::CanvasPart(int kind) : CanvasObject(kind)
{
    if (kind == KindDriver || kind == KindSource) {
        pins[0] = {1, 0};
        pins[1] = {-1, 0};
        rotatable = false;
    } else {
        pins[0] = {0, -1};
        pins[1] = {0, 1};
    }
}

CanvasPart::CanvasPart(int kind, const char* line) : CanvasPart(kind)
{
    CanvasPart::fromLine(line);
}

void CanvasPart::pinAt(int pin, int& r, int& c) const
{
    const PinOffset& o = pins[pin == 0 ? 0 : 1];
    r = row + o.dRow;
    c = col + o.dCol;
}

void CanvasPart::paint(QPainter* p, int g, int r, int c) const
{
    const int x = gridToPixelX(c == -1 ? col : c, g);
    const int y = gridToPixelY(r == -1 ? row : r, g);
    {
        const SymbolFrame frame(p, x, y, g, orientation, pen());
        switch (kind) {
        case KindResistor:
            p->drawRect(QRectF(-50, -20, 100, 40));
            segment(p, -100, 0, -50, 0);
            segment(p, 50, 0, 100, 0);
            break;
        case KindCapacitor:
            segment(p, -15, -40, -15, 40);
            segment(p, 15, -40, 15, 40);
            segment(p, -100, 0, -20, 0);
            segment(p, 20, 0, 100, 0);
            break;
        case KindInductor:
            segment(p, -100, 0, -60, 0);
            segment(p, 60, 0, 100, 0);
            for (int ax : {-60, -20, 20})
                p->drawArc(QRectF(ax, -30, 40, 60), 0, 180 * 16);
            break;
        case KindSource:
            p->drawEllipse(QRectF(-40, -40, 80, 80));
            segment(p, 0, -100, 0, -40);
            segment(p, 0, 40, 0, 100);
            p->fillRect(QRectF(-40, -85, 15, 15), pen().color());
            break;
        default:
            break;
        }
    }
    if (kind < KindResistor || kind > KindInductor)
        return;
    const bool sideways = quarterTurns(orientation) % 2 == 1;
    if (sideways) {
        paintLabels(p, g, x, y, 50, -20);
    } else {
        static const int upright[3][2] = {{-50, -80}, {-50, -100}, {-100, -90}};
        const int* o = upright[kind - KindResistor];
        paintLabels(p, g, x, y, o[0], o[1]);
    }
}

bool CanvasPart::isInside(int row0, int col0, int row1, int col1) const
{
    return CanvasObject::isInside(row0, col0, row1, col1);
}

void CanvasPart::rotate(int centerRow, int centerCol)
{
    if (!rotatable)
        return;
    CanvasObject::rotate(centerRow, centerCol);
    orientation = (quarterTurns(orientation) + 1) % 4;
    for (PinOffset& o : pins)
        o = {-o.dCol, -o.dRow};
}

void CanvasPart::scaleValue(double factor)
{
    if (kind == KindResistor)
        resistance = QString::number(valueNumber(resistance) * factor, 'g', 2);
    updateValueText();
}

std::string CanvasPart::toLine() const
{
    std::string s = latin1(label);
    for (int v : {row, col, pins[0].dRow, pins[0].dCol, pins[1].dRow, pins[1].dCol, orientation})
        s += ' ' + std::to_string(v);
    for (const QString* v : {&resistance, &capacitance, &inductance})
        s += ' ' + valueToken(*v);
    return s;
}

int CanvasPart::fromLine(const char* text)
{
    ItemLineReader in(text);
    in.text(label).integer(row).integer(col);
    in.integer(pins[0].dRow).integer(pins[0].dCol).integer(pins[1].dRow).integer(pins[1].dCol);
    in.integer(orientation).text(resistance).text(capacitance).text(inductance);
    updateValueText();
    return in.ok() ? 0 : -1;
}

void CanvasPart::updateValueText()
{
    switch (kind) {
    case KindResistor: valueText = resistance + QStringLiteral("ohm"); break;
    case KindCapacitor: valueText = capacitance + QStringLiteral("uF"); break;
    case KindInductor: valueText = inductance + QStringLiteral("mH/") + resistance + QStringLiteral("ohm"); break;
    default: break;
    }
}

void CanvasPart::setValues(double r, double c, double l)
{
    resistance = QString::number(r, 'g', 2);
    capacitance = QString::number(c, 'g', 2);
    inductance = QString::number(l, 'g', 2);
    updateValueText();
}

void CanvasPart::setPrimaryValue(const QString& text)
{
    QString* target = nullptr;
    switch (kind) {
    case KindResistor: target = &resistance; break;
    case KindCapacitor: target = &capacitance; break;
    case KindInductor: target = &inductance; break;
    default: break;
    }
    if (target) {
        *target = text;
        updateValueText();
    }
}

bool CanvasPart::setLabel(const QString& text)
{
    if (!isValidItemText(text))
        return false;
    label = text;
    return true;
}

namespace {

// Value texts may be empty (a value left blank counts as 0); otherwise they follow the
// item text rule.
bool setValueText(QString& target, const QString& text)
{
    if (!text.isEmpty() && !isValidItemText(text))
        return false;
    target = text;
    return true;
}

} // namespace

bool CanvasPart::setResistance(const QString& text) { return setValueText(resistance, text); }

bool CanvasPart::setCapacitance(const QString& text) { return setValueText(capacitance, text); }

bool CanvasPart::setInductance(const QString& text) { return setValueText(inductance, text); }

void CanvasPart::paintLabels(QPainter* p, int g, int x, int y, int dx, int dy) const
{
    const double s = 0.01 * g;
    const int tx = static_cast<int>(x + s * dx);
    const int ty = static_cast<int>(y + s * dy);
    p->drawText(tx, ty, label);
    p->drawText(tx, ty + 12, valueText);
}

// ---- CanvasDriver

CanvasDriver::CanvasDriver(DriverRegistry* registry) : CanvasPart(KindDriver), m_registry(registry)
{
    setColor(registry ? registry->nextDriverColor() : DriverRegistry::palette().front());
    if (registry)
        registry->add(this);
}

CanvasDriver::CanvasDriver(const char* line, DriverRegistry* registry) : CanvasDriver(registry)
{
    CanvasDriver::fromLine(line);
}

CanvasDriver::~CanvasDriver()
{
    if (m_registry)
        m_registry->remove(this);
}

void CanvasDriver::paint(QPainter* p, int g, int r, int c) const
{
    const int x = gridToPixelX(c == -1 ? col : c, g);
    const int y = gridToPixelY(r == -1 ? row : r, g);
    {
        const SymbolFrame frame(p, x, y, g, orientation, pen());
        p->drawRect(QRectF(-20, -60, 40, 120));
        segment(p, 0, -100, 0, -60);
        segment(p, 0, 60, 0, 100);
        p->fillRect(QRectF(-40, polarity == '+' ? -85 : 75, 15, 15), pen().color());
        paintDriverShape(p, symbol);
    }
    const int shift = symbol == 3 ? 25 : 0;
    switch (quarterTurns(orientation)) {
    case 1: paintLabels(p, g, x, y, shift, -70); break;
    case 3: paintLabels(p, g, x, y, shift, 70); break;
    default: paintLabels(p, g, x, y, 100 + shift, -20); break;
    }
}

std::string CanvasDriver::toLine() const
{
    std::string s = latin1(label);
    for (int v : {row, col, pins[0].dRow, pins[0].dCol, pins[1].dRow, pins[1].dCol, orientation, symbol})
        s += ' ' + std::to_string(v);
    s += ' ';
    s += polarity;
    return s;
}

int CanvasDriver::fromLine(const char* text)
{
    ItemLineReader in(text);
    in.text(label).integer(row).integer(col);
    in.integer(pins[0].dRow).integer(pins[0].dCol).integer(pins[1].dRow).integer(pins[1].dCol);
    in.integer(orientation).integer(symbol).character(polarity);
    return in.ok() ? 0 : -1;
}

void CanvasDriver::setColor(const QColor& c)
{
    if (c == color)
        return;
    color = c;
    lightColor = c.lighter(130);
}

std::string CanvasDriver::name8() const { return driverNameBytes(label); }

// ---- DriverRegistry

void DriverRegistry::add(CanvasDriver* d) { m_drivers.push_back(d); }

void DriverRegistry::remove(CanvasDriver* d)
{
    m_drivers.erase(std::remove(m_drivers.begin(), m_drivers.end(), d), m_drivers.end());
}

QColor DriverRegistry::nextDriverColor() const
{
    for (const QColor& c : palette()) {
        const bool taken =
            std::any_of(m_drivers.begin(), m_drivers.end(), [&c](const CanvasDriver* d) { return d->color == c; });
        if (!taken)
            return c;
    }
    return palette().back();
}

const std::vector<QColor>& DriverRegistry::palette()
{
    static const std::vector<QColor> colours = {
        QColor(40, 40, 160), QColor(200, 20, 40), QColor(30, 160, 60), QColor(160, 60, 160), QColor(160, 160, 50),
    };
    return colours;
}

} // namespace qb
