#include "SimSettings.h"

namespace qb {

QString SimSettings::adjust()
{
    if (freq0 < 5.0)
        freq0 = 5.0;
    if (freq1 > 30000.0)
        freq1 = 30000.0;
    QString note;
    // A count beyond the limits is said, not cut in silence.
    if (freqPoints < MinFreqPoints || freqPoints > MaxFreqPoints) {
        const int used = freqPoints < MinFreqPoints ? MinFreqPoints : MaxFreqPoints;
        note = QStringLiteral("%1 frequency points are beyond %2 to %3: using %4.")
                   .arg(freqPoints)
                   .arg(MinFreqPoints)
                   .arg(MaxFreqPoints)
                   .arg(used);
        freqPoints = used;
    }
    // The polar map interpolates between its first and last row: it needs two.
    if (polarMapAnglePoints < 2)
        polarMapAnglePoints = 2;
    if (!(freq1 > freq0)) {
        if (!note.isEmpty())
            note += QLatin1Char(' ');
        note +=
            QStringLiteral("Frequency range %1 Hz to %2 Hz is empty: using 20 Hz to 20000 Hz.").arg(freq0).arg(freq1);
        freq0 = 20.0;
        freq1 = 20000.0;
    }
    return note;
}

} // namespace qb
