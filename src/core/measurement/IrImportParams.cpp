/*
 * Gives column type codes their display text and builds the default column format.
 */
#include "IrImportParams.h"

namespace qb {

QString columnTypeText(int type)
{
    switch (type) {
    case ColNone: return QStringLiteral("N/A");
    case ColHorizontal: return QStringLiteral("H-FR [deg]");
    case ColVertical: return QStringLiteral("V-FR [deg]");
    case ColImpCalRef: return QStringLiteral("ImpCal/Ref");
    case ColImpCalLoad: return QStringLiteral("ImpCal/Load");
    case ColImpMeasRef: return QStringLiteral("ImpMeas/Ref");
    case ColImpMeasLoad: return QStringLiteral("ImpMeas/Load [ohm]");
    default: return QString();
    }
}

std::vector<FormatEntry> defaultFormat()
{
    // Order matters: readIrBatch takes entry u of the format as field u of each line.
    std::vector<FormatEntry> f;
    // Both ends count: k = 0 gives 0 and k = 12 gives 90 degrees, 13 columns.
    for (int k = 0; k <= 12; ++k)
        f.push_back({ColHorizontal, 7.5 * k});
    f.push_back({ColImpMeasRef, 0.0});
    f.push_back({ColImpMeasLoad, 0.0});
    f.push_back({ColImpCalRef, 0.0});
    f.push_back({ColImpCalLoad, 4.0});
    return f;
}

} // namespace qb
