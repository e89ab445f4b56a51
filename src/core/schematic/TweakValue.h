#pragma once

#include <optional>

class QString;

namespace qb {

// The span of a tweak slider around the reference (position 0). A linear span moves by equal
// steps of `step` times the reference, so it reaches 1 -+ 100 * step times the reference; a
// logarithmic span moves by equal ratios and reaches 1 / `end` ... `end` times the reference, for
// values that are tried in octaves or decades.
struct TweakRange {
    const char* text; // as offered in the dialog (UTF-8)
    double step; // linear spans
    double end; // logarithmic spans; 0 for linear ones
};

// The spans offered, narrowest first; DefaultTweakRange is the classic 0.2 ... 1.8.
constexpr TweakRange TweakRanges[] = {
    {"\u00d70.9 \u2026 \u00d71.1", 0.001, 0.0},     {"\u00d70.5 \u2026 \u00d71.5", 0.005, 0.0},
    {"\u00d70.2 \u2026 \u00d71.8", 0.008, 0.0},     {"\u00d70.5 \u2026 \u00d72 (log)", 0.0, 2.0},
    {"\u00d70.1 \u2026 \u00d710 (log)", 0.0, 10.0},
};
constexpr int DefaultTweakRange = 2;

// Slider positions run from -TweakSteps to TweakSteps.
constexpr int TweakSteps = 100;

// The value at a tweak slider position (-100 ... 100; 0 stands for the reference):
// reference * (1 + 0.008 * position), so the slider spans 0.2 to 1.8 times the reference in
// steps of 0.8 %.
double tweakedValue(double reference, int position);
// The same within the given span.
double tweakedValue(double reference, int position, const TweakRange& range);

// The slider position nearest to value within the span around reference; none when value lies
// outside the span (or reference is 0, where every position stands for 0).
std::optional<int> tweakPosition(double reference, double value, const TweakRange& range);

// A tweaked value as shown and stored: 3 significant digits in Qt's 'g' format
// (exponent form from 1000 on: 1234 gives 1.23e+03).
QString tweakText(double value);

} // namespace qb
