#pragma once

#include "PlotState.h"

#include <QPoint>
#include <QSize>
#include <QString>

class QSettings;

namespace qb {

struct PlotState;

// Titles of the plot windows; each is also the settings group of its window.
inline QString hfrWindowTitle() { return QStringLiteral("Horizontal Frequency Response"); }
inline QString vfrWindowTitle() { return QStringLiteral("Vertical Frequency Response"); }
inline QString gainWindowTitle() { return QStringLiteral("Net Gain"); }
inline QString impWindowTitle() { return QStringLiteral("Impedance"); }
inline QString dirWindowTitle() { return QStringLiteral("Directivity"); }

// Stored vertical range defaults of a window's view by viewKind.
double defaultStoredAmpMax(ViewKind viewKind); // FR 120, impedance 50, gain 10, time 0.1, directivity 100
double defaultStoredAmpMin(ViewKind viewKind); // FR 60, impedance 0, gain -40, time -0.1, directivity 40
constexpr double DefaultStoredFreqMin = 50.0;
constexpr double DefaultStoredFreqMax = 20000.0;

// Reads amp_max and amp_min and, unless the view is a time view, freq_max and freq_min from
// the group into the state. Missing keys take the defaults above.
void loadRanges(QSettings& settings, const QString& group, PlotState& s);
// Writes amp_min, amp_max, freq_min, freq_max, time_min and time_max into the group.
void saveRanges(QSettings& settings, const QString& group, const PlotState& s);

// Size and position of a plot window (defaults 600 x 250 at 20, 20).
struct WindowPlacement {
    QSize size{600, 250};
    QPoint pos{20, 20};
};
WindowPlacement loadPlacement(QSettings& settings, const QString& group);
void savePlacement(QSettings& settings, const QString& group, const WindowPlacement& placement);

} // namespace qb
