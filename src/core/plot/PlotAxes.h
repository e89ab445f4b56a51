#pragma once

#include <QString>
#include <vector>

namespace qb {

class FrequencyGrid;

// Tick steps, smallest first. Each axis takes the first step whose lines lie at least a
// minimum distance apart on screen, or the last one when none does.
const std::vector<double>& levelSteps(); // dB, ohm and phase degrees: 1 ... 90
const std::vector<double>& timeLevelSteps(); // raw amplitude of the time view: 0.0001 ... 0.5
const std::vector<double>& timeSteps(); // ms: 0.05 ... 50
constexpr double MinLevelSpacing = 15.0; // px, vertical axes and phase
constexpr double MinTimeSpacing = 30.0; // px, time axis

// The first step with step * |pixelsPerUnit| >= minSpacing, else the last step.
double pickStep(const std::vector<double>& steps, double pixelsPerUnit, double minSpacing);

// One entry of the fixed frequency axis table (32 entries, 10 Hz to 30 kHz).
struct FrequencyTick {
    double freq;
    bool labelled;
};
const std::vector<FrequencyTick>& frequencyTable();
// The table entries with freqMin <= f <= freqMax, in order.
std::vector<FrequencyTick> visibleFrequencyTicks(double freqMin, double freqMax);

// "%.0f" below 1 kHz, "%.0fk" of f / 1000 from 1 kHz up.
QString frequencyLabel(double f);
// Vertical axis label: "%.0f".
QString levelLabel(double v);
// Phase axis label: "%+.0f" (zero reads +0).
QString phaseLabel(double degrees);
// Vertical label of the time view: "%.3g", or "0" for a rounding residue within 1e-10 of 0.
QString timeLevelLabel(double v);
// Time axis label: "%g".
QString timeLabel(double ms);

// Grid levels from the first multiple of step strictly above min while below max. Empty for
// a step that is not positive; stops after a few thousand levels, which no plot can show.
std::vector<double> gridLevels(double min, double max, double step);
// Phase ticks from step - 180 while below 180.
std::vector<double> phaseTicks(double step);

// Position of the first grid frequency not below f (the grid length when there is none).
int lowerBoundIndex(const FrequencyGrid& grid, double f);

} // namespace qb
