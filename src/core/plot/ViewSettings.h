#pragma once

#include "PlotState.h"

#include <QString>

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

} // namespace qb
