#pragma once

#include "DriverPlacement.h"
#include "IrImportParams.h"
#include "ItemKind.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

namespace qb {

class DriverRegistry;

// Project-file letter of a kind ('\0' for kinds without one: junction nodes, unknown kinds).
char kindLetter(ItemKind kind);
// Part kind of a project-file letter (C, D, L, R, S); ItemKind::None for any other.
ItemKind letterKind(char letter);

// Labels, driver names and value texts are single whitespace-free tokens of at most 31
// characters in the item line format.
constexpr int MaxItemText = 31;
// Largest magnitude of any integer field (position, offset, orientation, symbol) in an item line.
constexpr int MaxCoordinate = 1 << 20;
bool isValidItemText(const QString& text);

// A value text as a number, as the simulation reads it: the leading decimal number in the C
// locale; 0 when the text does not start with a number or the number is not finite.
double valueNumber(const QString& text);

// An orientation as 0 ... 3 quarter turns clockwise, whatever its sign and size.
inline int quarterTurns(int orientation) { return ((orientation % 4) + 4) % 4; }

// Pixel position of grid point (row, col) at pitch g.
inline int gridToPixelX(int col, int g) { return (col + 1) * g; }
inline int gridToPixelY(int row, int g) { return (row + 1) * g; }

class SchematicItem {
public:
    explicit SchematicItem(ItemKind kind);
    virtual ~SchematicItem() = default;
    SchematicItem& operator=(const SchematicItem&) = delete;

    // Pin position; the base gives the reference point whatever pin is.
    virtual void pinAt(int pin, int& r, int& c) const;
    virtual bool isInside(int row0, int col0, int row1, int col1) const;
    // Quarter turn clockwise about (centerRow, centerCol); -1 means the item's own coordinate.
    virtual void rotate(int centerRow, int centerCol);
    virtual void scaleValue(double factor);
    virtual std::string toLine() const;
    // 0 when every field was read, -1 otherwise (fields read so far are kept).
    virtual int fromLine(const char* text);
    // A copy with every field (undo keeps copies of the schematic). A driver's copy registers
    // with registry, which may be null.
    virtual std::unique_ptr<SchematicItem> clone(DriverRegistry* registry = nullptr) const;

    ItemKind kind;
    int row = 0;
    int col = 0;
    bool selected = false;
    bool rotatable = true;

protected:
    SchematicItem(const SchematicItem&) = default; // for clone()
};

class JunctionItem : public SchematicItem {
public:
    JunctionItem(int r, int c);
    std::unique_ptr<SchematicItem> clone(DriverRegistry* registry = nullptr) const override;

protected:
    JunctionItem(const JunctionItem&) = default;
};

class WireItem : public SchematicItem {
public:
    WireItem(int r0, int c0, int r1, int c1);
    explicit WireItem(const char* line);

    void pinAt(int pin, int& r, int& c) const override;
    bool isInside(int row0, int col0, int row1, int col1) const override;
    void rotate(int centerRow, int centerCol) override;
    std::string toLine() const override;
    int fromLine(const char* text) override;
    std::unique_ptr<SchematicItem> clone(DriverRegistry* registry = nullptr) const override;

    int dRow = 0;
    int dCol = 0;

protected:
    WireItem(const WireItem&) = default;
};

class GroundItem : public SchematicItem {
public:
    GroundItem(int r, int c);
    explicit GroundItem(const char* line);

    void pinAt(int pin, int& r, int& c) const override; // (row - 1, col)
    std::unique_ptr<SchematicItem> clone(DriverRegistry* registry = nullptr) const override;

protected:
    GroundItem(const GroundItem&) = default;
};

struct PinOffset {
    int dRow = 0;
    int dCol = 0;
};

// Resistor, capacitor, inductor and source; base of the driver.
class PartItem : public SchematicItem {
public:
    explicit PartItem(ItemKind kind);
    PartItem(ItemKind kind, const char* line);

    void pinAt(int pin, int& r, int& c) const override;
    bool isInside(int row0, int col0, int row1, int col1) const override;
    void rotate(int centerRow, int centerCol) override;
    void scaleValue(double factor) override;
    std::string toLine() const override;
    int fromLine(const char* text) override;
    std::unique_ptr<SchematicItem> clone(DriverRegistry* registry = nullptr) const override;

    void updateValueText();
    // Values formatted with 2 significant digits ('g').
    void setValues(double r, double c, double l);
    // Sets the kind's primary value text (inductance for an inductor) and the value text.
    void setPrimaryValue(const QString& text);

    // Validated setters: refuse texts with white space or longer than 31 characters.
    bool setLabel(const QString& text);
    bool setResistance(const QString& text);
    bool setCapacitance(const QString& text);
    bool setInductance(const QString& text);

    QString label = QStringLiteral("--");
    PinOffset pins[2];
    int orientation = 0; // quarter turns clockwise
    QString resistance = QStringLiteral("0"); // ohm
    QString capacitance = QStringLiteral("0"); // microfarad
    QString inductance = QStringLiteral("0"); // millihenry
    QString valueText;

protected:
    PartItem(const PartItem&) = default;
};

class DriverItem : public PartItem {
public:
    // Registers with registry (which may be null) and takes its next free colour.
    explicit DriverItem(DriverRegistry* registry = nullptr);
    DriverItem(const char* line, DriverRegistry* registry = nullptr);
    ~DriverItem() override;

    std::string toLine() const override;
    int fromLine(const char* text) override;
    std::unique_ptr<SchematicItem> clone(DriverRegistry* registry = nullptr) const override;

    void setColor(const QColor& c);
    std::string name8() const; // label as 8-bit text

    int symbol = 0; // 0 woofer, 1 midrange, 2 tweeter, 3 waveguide
    char polarity = '+'; // '+' normal, '-' inverted
    QStringList hFiles;
    QStringList vFiles;
    QString impFile;
    IrImportParams params;
    DriverPlacement placement;
    QColor color;
    QColor lightColor;

protected:
    // Copies every field, the registry too: clone() registers the copy where it belongs.
    DriverItem(const DriverItem&) = default;

private:
    DriverRegistry* m_registry = nullptr;
};

// The live drivers of one schematic; used to give a new driver a colour no other driver has.
class DriverRegistry {
public:
    void add(DriverItem* d);
    void remove(DriverItem* d);
    const std::vector<DriverItem*>& drivers() const { return m_drivers; }
    // The first palette colour no registered driver has; the last when all are taken.
    QColor nextDriverColor() const;
    static const std::vector<QColor>& palette();

private:
    std::vector<DriverItem*> m_drivers;
};

} // namespace qb
