#include "SimSettings.h"

namespace qb {

QString SimSettings::adjust()
{
    if (freq0 < 5.0)
        freq0 = 5.0;
    if (freq1 > 30000.0)
        freq1 = 30000.0;
    if (freqPoints < 100)
        freqPoints = 100;
    if (freqPoints > 2000)
        freqPoints = 2000;
    // The polar map interpolates between its first and last row: it needs two.
    if (polarMapAnglePoints < 2)
        polarMapAnglePoints = 2;
    if (!(freq1 > freq0)) {
        const QString note =
            QStringLiteral("Frequency range %1 Hz to %2 Hz is empty: using 20 Hz to 20000 Hz.").arg(freq0).arg(freq1);
        freq0 = 20.0;
        freq1 = 20000.0;
        return note;
    }
    return QString();
}

} // namespace qb
