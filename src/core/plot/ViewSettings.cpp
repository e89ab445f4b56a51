#include "ViewSettings.h"

#include "PlotState.h"

#include <QSettings>

namespace qb {

double defaultStoredAmpMax(ViewKind viewKind)
{
    switch (viewKind) {
    case ViewKind::Impedance: return 50.0;
    case ViewKind::Gain: return 10.0;
    case ViewKind::Time: return 0.1;
    case ViewKind::Directivity: return 100.0;
    default: return 120.0;
    }
}

double defaultStoredAmpMin(ViewKind viewKind)
{
    switch (viewKind) {
    case ViewKind::Impedance: return 0.0;
    case ViewKind::Gain: return -40.0;
    case ViewKind::Time: return -0.1;
    case ViewKind::Directivity: return 40.0;
    default: return 60.0;
    }
}

void loadRanges(QSettings& settings, const QString& group, PlotState& s)
{
    settings.beginGroup(group);
    s.ampMax = settings.value(QStringLiteral("amp_max"), defaultStoredAmpMax(s.viewKind)).toDouble();
    s.ampMin = settings.value(QStringLiteral("amp_min"), defaultStoredAmpMin(s.viewKind)).toDouble();
    if (s.viewKind != ViewKind::Time) {
        s.freqMax = settings.value(QStringLiteral("freq_max"), DefaultStoredFreqMax).toDouble();
        s.freqMin = settings.value(QStringLiteral("freq_min"), DefaultStoredFreqMin).toDouble();
    }
    settings.endGroup();
}

void saveRanges(QSettings& settings, const QString& group, const PlotState& s)
{
    settings.beginGroup(group);
    settings.setValue(QStringLiteral("amp_min"), s.ampMin);
    settings.setValue(QStringLiteral("amp_max"), s.ampMax);
    settings.setValue(QStringLiteral("freq_min"), s.freqMin);
    settings.setValue(QStringLiteral("freq_max"), s.freqMax);
    settings.setValue(QStringLiteral("time_min"), s.timeMin);
    settings.setValue(QStringLiteral("time_max"), s.timeMax);
    settings.endGroup();
}

WindowPlacement loadPlacement(QSettings& settings, const QString& group)
{
    WindowPlacement p;
    settings.beginGroup(group);
    p.size = settings.value(QStringLiteral("size"), p.size).toSize();
    p.pos = settings.value(QStringLiteral("pos"), p.pos).toPoint();
    settings.endGroup();
    return p;
}

void savePlacement(QSettings& settings, const QString& group, const WindowPlacement& placement)
{
    settings.beginGroup(group);
    settings.setValue(QStringLiteral("size"), placement.size);
    settings.setValue(QStringLiteral("pos"), placement.pos);
    settings.endGroup();
}

} // namespace qb
