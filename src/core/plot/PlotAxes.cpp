/*
 * Picks tick steps, lists tick positions and formats tick labels for the plot axes. pickStep
 * chooses from an ascending step table by the axis scale in pixels per unit, and gridLevels and
 * phaseTicks turn a step into positions in axis units, not pixels. Frequency ticks come from one
 * fixed table instead, filtered by the visible range. The tables are local statics, built on first
 * use and constant afterwards, so several painting threads can read them together.
 */
#include "PlotAxes.h"

#include "TextFormat.h"
#include "FrequencyGrid.h"

#include <algorithm>
#include <cmath>

namespace qb {

namespace {

// More grid lines than this cannot be told apart on any screen; the cap keeps absurd
// ranges from stalling a repaint.
constexpr std::size_t MaxGridLevels = 4000;

} // namespace

const std::vector<double>& levelSteps()
{
    static const std::vector<double> steps{1, 2, 5, 10, 20, 30, 60, 90};
    return steps;
}

const std::vector<double>& timeLevelSteps()
{
    static const std::vector<double> steps{0.0001, 0.0002, 0.0005, 0.001, 0.002, 0.005,
                                           0.01,   0.02,   0.05,   0.1,   0.2,   0.5};
    return steps;
}

const std::vector<double>& timeSteps()
{
    static const std::vector<double> steps{0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50};
    return steps;
}

double pickStep(const std::vector<double>& steps, double pixelsPerUnit, double minSpacing)
{
    // Vertical scales are negative, since pixel rows grow downward; the spacing needs the
    // magnitude.
    const double perUnit = std::fabs(pixelsPerUnit);
    // At 4 px per unit and a 15 px minimum, steps 1 and 2 give 4 and 8 px, so 5 (20 px) is taken.
    // The table must not be empty, as the fallback reads its last element.
    for (double step : steps)
        if (step * perUnit >= minSpacing)
            return step;
    return steps.back();
}

const std::vector<FrequencyTick>& frequencyTable()
{
    static const std::vector<FrequencyTick> table = [] {
        std::vector<FrequencyTick> t;
        const auto labelled = [](double f) {
            // Exact comparison works because the table's frequencies are whole numbers, which a
            // double holds exactly.
            for (double l :
                 {10.0, 20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0, 25000.0, 30000.0})
                if (f == l)
                    return true;
            return false;
        };
        for (double decade : {10.0, 100.0, 1000.0})
            for (int k = 1; k <= 9; ++k)
                t.push_back({k * decade, labelled(k * decade)});
        for (double f : {10000.0, 15000.0, 20000.0, 25000.0, 30000.0})
            t.push_back({f, labelled(f)});
        return t;
    }();
    return table;
}

std::vector<FrequencyTick> visibleFrequencyTicks(double freqMin, double freqMax)
{
    std::vector<FrequencyTick> ticks;
    for (const FrequencyTick& t : frequencyTable())
        if (t.freq >= freqMin && t.freq <= freqMax)
            ticks.push_back(t);
    return ticks;
}

QString frequencyLabel(double f)
{
    if (f < 1000.0)
        return printfText("%.0f", f);
    return printfText("%.0fk", f / 1000.0);
}

QString levelLabel(double v) { return printfText("%.0f", v); }

QString phaseLabel(double degrees) { return printfText("%+.0f", degrees); }

QString timeLevelLabel(double v)
{
    // Levels summed step by step can miss zero by a tiny residue, which %.3g would print with an
    // exponent.
    if (std::fabs(v) <= 1e-10)
        return QStringLiteral("0");
    return printfText("%.3g", v);
}

QString timeLabel(double ms) { return printfText("%g", ms); }

std::vector<double> gridLevels(double min, double max, double step)
{
    std::vector<double> levels;
    // Written as a negation so that a NaN step is turned away too.
    if (!(step > 0.0) || !std::isfinite(min) || !std::isfinite(max))
        return levels;
    // Starts at or below min: for min -20 and step 10 this gives -20, and the loop moves on to
    // -10. The guard also ends the loop when step is too small to change v.
    double v = step * std::floor(min / step);
    for (std::size_t guard = 0; v <= min && guard < MaxGridLevels; ++guard)
        v += step;
    while (v < max && levels.size() < MaxGridLevels) {
        levels.push_back(v);
        v += step;
    }
    return levels;
}

std::vector<double> phaseTicks(double step)
{
    std::vector<double> ticks;
    if (!(step > 0.0))
        return ticks;
    // Step 60 gives -120, -60, 0, 60 and 120; the ends at 180 degrees either way are left to the
    // frame.
    for (double p = step - 180.0; p < 180.0; p += step)
        ticks.push_back(p);
    return ticks;
}

int lowerBoundIndex(const FrequencyGrid& grid, double f)
{
    const std::vector<double>& v = grid.values();
    return static_cast<int>(std::lower_bound(v.begin(), v.end(), f) - v.begin());
}

} // namespace qb
