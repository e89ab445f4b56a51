#pragma once

#include <QColor>
#include <QString>
#include <string>
#include <vector>

namespace qb {

// Channel type of one IR-batch column.
enum ColumnType : int {
    ColNone = 0, // "N/A"
    ColHorizontal = 1, // "H-FR [deg]", value = angle
    ColVertical = 2, // "V-FR [deg]", value = angle
    ColImpCalRef = 3, // "ImpCal/Ref"
    ColImpCalLoad = 4, // "ImpCal/Load", value = calibration resistance in ohm
    ColImpMeasRef = 5, // "ImpMeas/Ref"
    ColImpMeasLoad = 6, // "ImpMeas/Load [ohm]"
};

// The editor's text of a column type; empty for codes outside 0 ... 6.
QString columnTypeText(int type);

struct FormatEntry {
    int type = ColNone;
    double value = 0.0;

    bool operator==(const FormatEntry& o) const { return type == o.type && value == o.value; }
};

// The 17-column default: horizontal responses at 0 ... 90 degrees in 7.5 degree steps, then
// ImpMeas/Ref, ImpMeas/Load, ImpCal/Ref and ImpCal/Load with a 4 ohm calibration resistor.
std::vector<FormatEntry> defaultFormat();

// A driver's impulse-response import settings; a plain value type.
struct IrImportParams {
    QString batchFile;
    std::string driverName; // the driver's name (DriverItem::name8), prefix of every key the import writes
    std::vector<FormatEntry> format;
    int separator = ',';
    double gateStartH = 0.0; // ms
    double gateEndH = 10.0;
    double gateStartV = 0.0;
    double gateEndV = 10.0;
    double sampleRate = 48000.0; // Hz
    int smoothingH = 2; // 0 none, 1 = 1/3, 2 = 1/6, 3 = 1/9, 4 = 1/12 octave
    int smoothingV = 2;
    QColor color;
    bool imported = false;
};

} // namespace qb
