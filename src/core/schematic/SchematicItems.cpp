/*
 * Implements the items on the schematic grid: pin positions, tests against a rectangle, quarter
 * turns, copies and the one-line text form. Wires and parts store their ends as offsets from the
 * reference point held in the base class. A class's toLine and fromLine must keep the same fields
 * in the same order, since ItemLineReader goes by position alone. Drivers also share a
 * DriverRegistry, which they join when built or cloned with one and leave when destroyed; new
 * colours are chosen from what it holds.
 */
#include "SchematicItems.h"

#include "DriverName.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

namespace qb {

namespace {

bool isBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r'; }

// Reads the fields of an item line the way formatted scanning does: every conversion skips
// blanks first, texts are runs of non-blank characters of any length, integers an optional
// sign and decimal digits that must fit an int, a character the next non-blank one. A failed
// conversion leaves its target untouched and fails every later one.
class ItemLineReader {
public:
    // A null text starts in the failed state, and begin checks that state before it touches the
    // pointer.
    explicit ItemLineReader(const char* text)
        : m_p(text)
        , m_ok(text != nullptr)
    { }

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
        // The limit is tested after each digit, so v cannot overflow however long the run is.
        // Reading stops at the first non-digit, which need not be a blank: "12-3" gives 12, and
        // the next integer gives -3.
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
        // Running out of text is a failure, so a line with too few fields fails at the first
        // missing one. Text left over after the last field is not looked at.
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

} // namespace

double valueNumber(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    while (p < end && isBlank(*p))
        ++p;
    // from_chars accepts neither leading blanks nor a plus sign, so both are skipped by hand.
    // "+-5" keeps its plus and therefore reads as 0, not as -5.
    if (p < end && *p == '+' && !(p + 1 < end && p[1] == '-'))
        ++p;
    double v = 0.0;
    const auto result = std::from_chars(p, end, v);
    // Both tests are needed: "1e999" comes back as a range error, while "inf" parses without one.
    // Trailing text is no error, so "6.8k" gives 6.8.
    if (result.ec != std::errc() || !std::isfinite(v))
        return 0.0;
    return v;
}

char kindLetter(ItemKind kind)
{
    switch (kind) {
    case ItemKind::Wire: return 'W';
    case ItemKind::Ground: return 'G';
    case ItemKind::Resistor: return 'R';
    case ItemKind::Capacitor: return 'C';
    case ItemKind::Inductor: return 'L';
    case ItemKind::Driver: return 'D';
    case ItemKind::Source: return 'S';
    default: return '\0';
    }
}

// Not the full inverse of kindLetter: 'W' and 'G' give None, so wires and grounds have to be
// recognised before this is called.
ItemKind letterKind(char letter)
{
    switch (letter) {
    case 'C': return ItemKind::Capacitor;
    case 'D': return ItemKind::Driver;
    case 'L': return ItemKind::Inductor;
    case 'R': return ItemKind::Resistor;
    case 'S': return ItemKind::Source;
    default: return ItemKind::None;
    }
}

bool isValidItemText(const QString& text)
{
    if (text.isEmpty() || text.size() > MaxItemText)
        return false;
    // isSpace covers every blank at which ItemLineReader ends a text, so an accepted text is read
    // back as one token.
    return std::none_of(text.begin(), text.end(), [](QChar ch) { return ch.isSpace(); });
}

// ---- SchematicItem

SchematicItem::SchematicItem(ItemKind itemKind)
    : kind(itemKind)
{ }

void SchematicItem::pinAt(int, int& r, int& c) const
{
    r = row;
    c = col;
}

bool SchematicItem::isInside(int row0, int col0, int row1, int col1) const
{
    return row0 <= row && row <= row1 && col0 <= col && col <= col1;
}

void SchematicItem::rotate(int centerRow, int centerCol)
{
    if (!rotatable)
        return;
    // Each coordinate is replaced on its own, so a centre that really lies at row or column -1
    // cannot be asked for.
    if (centerRow == -1)
        centerRow = row;
    if (centerCol == -1)
        centerCol = col;
    // The old row is saved because row is overwritten before col needs it. About (5, 5), a point
    // at (5, 7) to the right goes to (7, 5) below: row 5 + 2, column 5 - 0.
    const int oldRow = row;
    row = centerRow + (col - centerCol);
    col = centerCol - (oldRow - centerRow);
}

void SchematicItem::scaleValue(double) { }

std::string SchematicItem::toLine() const { return std::to_string(row) + ' ' + std::to_string(col); }

int SchematicItem::fromLine(const char* text) { return ItemLineReader(text).integer(row).integer(col).ok() ? 0 : -1; }

std::unique_ptr<SchematicItem> SchematicItem::clone(DriverRegistry*) const
{
    // Plain new, because make_unique cannot reach the protected copy constructor; the other clone
    // methods do the same.
    return std::unique_ptr<SchematicItem>(new SchematicItem(*this));
}

// ---- JunctionItem

JunctionItem::JunctionItem(int r, int c)
    : SchematicItem(ItemKind::Junction)
{
    row = r;
    col = c;
}

std::unique_ptr<SchematicItem> JunctionItem::clone(DriverRegistry*) const
{
    return std::unique_ptr<SchematicItem>(new JunctionItem(*this));
}

// ---- WireItem

WireItem::WireItem(int r0, int c0, int r1, int c1)
    : SchematicItem(ItemKind::Wire)
    , dRow(r1 - r0)
    , dCol(c1 - c0)
{
    row = r0;
    col = c0;
}

WireItem::WireItem(const char* line)
    : SchematicItem(ItemKind::Wire)
{
    // The result is dropped: after a bad line the fields not read stay 0. A caller that must know
    // calls fromLine itself.
    WireItem::fromLine(line);
}

std::unique_ptr<SchematicItem> WireItem::clone(DriverRegistry*) const
{
    return std::unique_ptr<SchematicItem>(new WireItem(*this));
}

void WireItem::pinAt(int pin, int& r, int& c) const
{
    r = pin == 0 ? row : row + dRow;
    c = pin == 0 ? col : col + dCol;
}

bool WireItem::isInside(int row0, int col0, int row1, int col1) const
{
    const int r1 = row + dRow;
    const int c1 = col + dCol;
    // Both ends must lie within the bounds, borders included; a wire that merely crosses the
    // rectangle does not count.
    return SchematicItem::isInside(row0, col0, row1, col1) && row0 <= r1 && r1 <= row1 && col0 <= c1 && c1 <= col1;
}

void WireItem::rotate(int centerRow, int centerCol)
{
    if (!rotatable)
        return;
    // The base turns only the first end about the centre, so the offset to the other end is turned
    // separately: (0, 3) becomes (3, 0), and after another turn (0, -3).
    SchematicItem::rotate(centerRow, centerCol);
    const int oldDRow = dRow;
    dRow = dCol;
    dCol = -oldDRow;
}

std::string WireItem::toLine() const
{
    return SchematicItem::toLine() + ' ' + std::to_string(dRow) + ' ' + std::to_string(dCol);
}

int WireItem::fromLine(const char* text)
{
    return ItemLineReader(text).integer(row).integer(col).integer(dRow).integer(dCol).ok() ? 0 : -1;
}

// ---- GroundItem

GroundItem::GroundItem(int r, int c)
    : SchematicItem(ItemKind::Ground)
{
    row = r;
    col = c;
    rotatable = false;
}

GroundItem::GroundItem(const char* line)
    : GroundItem(0, 0)
{
    SchematicItem::fromLine(line);
}

void GroundItem::pinAt(int, int& r, int& c) const
{
    r = row - 1;
    c = col;
}

std::unique_ptr<SchematicItem> GroundItem::clone(DriverRegistry*) const
{
    return std::unique_ptr<SchematicItem>(new GroundItem(*this));
}

// ---- PartItem

PartItem::PartItem(ItemKind itemKind)
    : SchematicItem(itemKind)
{
    // Drivers and sources stand upright with pin 0 below and pin 1 above, and cannot be turned.
    // The other parts start out lying flat, pin 0 on the left and pin 1 on the right.
    if (itemKind == ItemKind::Driver || itemKind == ItemKind::Source) {
        pins[0] = {1, 0};
        pins[1] = {-1, 0};
        rotatable = false;
    } else {
        pins[0] = {0, -1};
        pins[1] = {0, 1};
    }
}

PartItem::PartItem(ItemKind itemKind, const char* line)
    : PartItem(itemKind)
{
    PartItem::fromLine(line);
}

std::unique_ptr<SchematicItem> PartItem::clone(DriverRegistry*) const
{
    return std::unique_ptr<SchematicItem>(new PartItem(*this));
}

void PartItem::pinAt(int pin, int& r, int& c) const
{
    const PinOffset& o = pins[pin == 0 ? 0 : 1];
    r = row + o.dRow;
    c = col + o.dCol;
}

bool PartItem::isInside(int row0, int col0, int row1, int col1) const
{
    return SchematicItem::isInside(row0, col0, row1, col1);
}

void PartItem::rotate(int centerRow, int centerCol)
{
    if (!rotatable)
        return;
    SchematicItem::rotate(centerRow, centerCol);
    orientation = (quarterTurns(orientation) + 1) % 4;
    for (PinOffset& o : pins)
        o = {-o.dCol, -o.dRow};
}

void PartItem::scaleValue(double factor)
{
    if (kind == ItemKind::Resistor)
        resistance = QString::number(valueNumber(resistance) * factor, 'g', 2);
    updateValueText();
}

std::string PartItem::toLine() const
{
    // The kind letter is not written here; itemLinesText puts it in front. "R1 5 10 1 0 -1 0 1 6.8
    // 0 0" is the label, row and column, two pin offsets, the orientation, then resistance,
    // capacitance and inductance.
    std::string s = latin1(label);
    for (int v : {row, col, pins[0].dRow, pins[0].dCol, pins[1].dRow, pins[1].dCol, orientation})
        s += ' ' + std::to_string(v);
    for (const QString* v : {&resistance, &capacitance, &inductance})
        s += ' ' + valueToken(*v);
    return s;
}

int PartItem::fromLine(const char* text)
{
    ItemLineReader in(text);
    in.text(label).integer(row).integer(col);
    in.integer(pins[0].dRow).integer(pins[0].dCol).integer(pins[1].dRow).integer(pins[1].dCol);
    in.integer(orientation).text(resistance).text(capacitance).text(inductance);
    updateValueText();
    return in.ok() ? 0 : -1;
}

void PartItem::updateValueText()
{
    switch (kind) {
    case ItemKind::Resistor: valueText = resistance + QStringLiteral("ohm"); break;
    case ItemKind::Capacitor: valueText = capacitance + QStringLiteral("uF"); break;
    case ItemKind::Inductor: valueText = inductance + QStringLiteral("mH/") + resistance + QStringLiteral("ohm"); break;
    default: break;
    }
}

void PartItem::setValues(double r, double c, double l)
{
    // With two significant digits 150 is stored as "1.5e+02", which valueNumber still reads as
    // 150, while 4.75 loses its last digit.
    resistance = QString::number(r, 'g', 2);
    capacitance = QString::number(c, 'g', 2);
    inductance = QString::number(l, 'g', 2);
    updateValueText();
}

void PartItem::setPrimaryValue(const QString& text)
{
    QString* target = nullptr;
    switch (kind) {
    case ItemKind::Resistor: target = &resistance; break;
    case ItemKind::Capacitor: target = &capacitance; break;
    case ItemKind::Inductor: target = &inductance; break;
    default: break;
    }
    if (target) {
        *target = text;
        updateValueText();
    }
}

bool PartItem::setLabel(const QString& text)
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

// Unlike setPrimaryValue, these three setters leave valueText as it was, so updateValueText has to
// be called before it is shown.
bool PartItem::setResistance(const QString& text) { return setValueText(resistance, text); }

bool PartItem::setCapacitance(const QString& text) { return setValueText(capacitance, text); }

bool PartItem::setInductance(const QString& text) { return setValueText(inductance, text); }

// ---- DriverItem

DriverItem::DriverItem(DriverRegistry* registry)
    : PartItem(ItemKind::Driver)
    , m_registry(registry)
{
    setColor(registry ? registry->nextDriverColor() : DriverRegistry::palette().front());
    if (registry)
        registry->add(this);
}

DriverItem::DriverItem(const char* line, DriverRegistry* registry)
    : DriverItem(registry)
{
    DriverItem::fromLine(line);
}

DriverItem::~DriverItem()
{
    // The registry must outlive the drivers registered with it, since each one calls back into it
    // here.
    if (m_registry)
        m_registry->remove(this);
}

std::unique_ptr<SchematicItem> DriverItem::clone(DriverRegistry* registry) const
{
    std::unique_ptr<DriverItem> copy(new DriverItem(*this));
    // The copy constructor brought along the original's registry pointer without registering the
    // copy. It is replaced here, so that the copy's destructor leaves the right registry, or none
    // when it is null.
    copy->m_registry = registry;
    if (registry)
        registry->add(copy.get());
    return copy;
}

std::string DriverItem::toLine() const
{
    // Colour, files, import parameters and placement are not in the line, so writing and reading a
    // driver loses them; clone keeps them.
    std::string s = latin1(label);
    for (int v : {row, col, pins[0].dRow, pins[0].dCol, pins[1].dRow, pins[1].dCol, orientation, symbol})
        s += ' ' + std::to_string(v);
    s += ' ';
    s += polarity;
    return s;
}

int DriverItem::fromLine(const char* text)
{
    ItemLineReader in(text);
    in.text(label).integer(row).integer(col);
    in.integer(pins[0].dRow).integer(pins[0].dCol).integer(pins[1].dRow).integer(pins[1].dCol);
    in.integer(orientation).integer(symbol).character(polarity);
    return in.ok() ? 0 : -1;
}

void DriverItem::setColor(const QColor& c)
{
    if (c == color)
        return;
    color = c;
    // Derived only here, so a colour assigned to the field directly would leave lightColor behind.
    lightColor = c.lighter(130);
}

std::string DriverItem::name8() const { return driverNameBytes(label); }

// ---- DriverRegistry

void DriverRegistry::add(DriverItem* d) { m_drivers.push_back(d); }

void DriverRegistry::remove(DriverItem* d)
{
    m_drivers.erase(std::remove(m_drivers.begin(), m_drivers.end(), d), m_drivers.end());
}

QColor DriverRegistry::nextDriverColor() const
{
    // Looks at the colours drivers have now, so one is free again once its driver leaves or is
    // recoloured. With five entries taken, a sixth driver shares the last.
    for (const QColor& c : palette()) {
        const bool taken =
            std::any_of(m_drivers.begin(), m_drivers.end(), [&c](const DriverItem* d) { return d->color == c; });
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
