#include "SimSettings.h"

#include <QSettings>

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

namespace settings {

SimSettings readSimSettings(QSettings& store, QString* note)
{
    SimSettings s = readRawSimSettings(store);
    const QString n = s.adjust();
    if (note)
        *note = n;
    return s;
}

SimSettings readRawSimSettings(QSettings& store)
{
    SimSettings s;
    s.freq0 = store.value(QStringLiteral("Freq0"), 20).toDouble();
    s.freq1 = store.value(QStringLiteral("Freq1"), 20000).toDouble();
    s.freqPoints = store.value(QStringLiteral("FreqPoints"), 400).toInt();
    s.splRef = store.value(QStringLiteral("SPLref"), 80.0).toDouble();
    s.optimizeCircuit = store.value(QStringLiteral("OptimizeCircuit"), true).toBool();
    s.polarMapAnglePoints = store.value(QStringLiteral("PolarMapAnglePoints"), 120).toInt();
    return s;
}

} // namespace settings
} // namespace qb
