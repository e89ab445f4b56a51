#pragma once

#include <QString>

namespace qb {

// The number a dialog field holds; text that is not a number reads as 0.
double numberOrZero(const QString& text);

// A value shown in an option field: at most two significant digits in the shortest form
// ("%.2g": -33, 1, 1e+02).
QString optionText(double value);

// Why axis ranges cannot be applied, or an empty string when they can: the minimum
// frequency must be above 0 and below the maximum, all limits finite, and the magnitude
// limits must differ (a reversed magnitude range is allowed: it turns the plot upside down).
QString axisRangeProblem(double freqMin, double freqMax, double ampMin, double ampMax);

} // namespace qb
