#pragma once

#include <QString>
#include <string>

namespace qb {

// A driver's name in curve keys, netlist elements and the import settings is its label as
// Latin-1 bytes, the encoding project files have always stored labels in; every conversion
// between the two goes through this pair, so that a name reads back as the label it came from.
inline std::string driverNameBytes(const QString& label) { return label.toLatin1().toStdString(); }
inline QString driverNameText(const std::string& name)
{
    return QString::fromLatin1(name.data(), static_cast<int>(name.size()));
}

} // namespace qb
