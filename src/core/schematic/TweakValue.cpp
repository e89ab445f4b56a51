/*
 * Converts slider positions to values and back, with both directions choosing the logarithmic
 * formula when the span's end is positive and the linear one otherwise.
 */
#include "TweakValue.h"

#include <QString>

#include <cmath>

namespace qb {

double tweakedValue(double reference, int position)
{
    return tweakedValue(reference, position, TweakRanges[DefaultTweakRange]);
}

double tweakedValue(double reference, int position, const TweakRange& range)
{
    // With end 2, position 50 gives about 1.41 times the reference and -100 gives half.
    if (range.end > 0.0)
        return reference * std::pow(range.end, static_cast<double>(position) / TweakSteps);
    return reference + reference * (range.step * position);
}

std::optional<int> tweakPosition(double reference, double value, const TweakRange& range)
{
    if (reference == 0.0 || !std::isfinite(reference) || !std::isfinite(value))
        return std::nullopt;
    const double ratio = value / reference;
    double position;
    if (range.end > 0.0) {
        if (ratio <= 0.0)
            return std::nullopt;
        position = std::log(ratio) / std::log(range.end) * TweakSteps;
    } else {
        position = (ratio - 1.0) / range.step;
    }
    position = std::round(position);
    // Written as a negation so that NaN is rejected too, before the conversion to int.
    if (!(std::abs(position) <= TweakSteps))
        return std::nullopt;
    return static_cast<int>(position);
}

QString tweakText(double value) { return QString::number(value, 'g', 3); }

} // namespace qb
