/*
 * Converts between dialog text and numbers and words the reason when axis limits cannot be used.
 */
#include "DialogValues.h"

#include "TextFormat.h"

#include <cmath>

namespace qb {

double numberOrZero(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

QString optionText(double value) { return printfText("%.2g", value); }

QString axisRangeProblem(double freqMin, double freqMax, double ampMin, double ampMax)
{
    // This comes first because a NaN magnitude limit would pass the equality test below.
    if (!std::isfinite(freqMin) || !std::isfinite(freqMax) || !std::isfinite(ampMin) || !std::isfinite(ampMax))
        return QStringLiteral("The limits must be finite numbers.");
    if (!(freqMin > 0.0))
        return QStringLiteral("The minimum frequency must be above 0 Hz.");
    if (!(freqMin < freqMax))
        return QStringLiteral("The minimum frequency must be below the maximum frequency.");
    if (ampMin == ampMax)
        return QStringLiteral("The magnitude limits must differ.");
    return QString();
}

} // namespace qb
