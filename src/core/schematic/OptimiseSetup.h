#pragma once

// What the optimiser is asked to do for a project: the parts it varies, the targets their curves
// should meet, the floor under the input impedance and the series the result is rounded to. The
// project stores it in its "X optimise-..." lines, so a design's set-up travels with it.

#include <QString>

#include <string>
#include <vector>

namespace qb {

struct OptimisePart {
    QString label;
    double minimum = 0.0; // in the part's units: ohm, uF, mH (an inductor's inductance)
    double maximum = 0.0;

    bool operator==(const OptimisePart& o) const
    {
        return label == o.label && minimum == o.minimum && maximum == o.maximum;
    }
};

struct OptimiseTarget {
    std::string key; // a result curve: "@H0", "Woofer@NetResp@H0"
    double fmin = 0.0; // Hz
    double fmax = 0.0;
    double weight = 1.0;
    double deadBand = 0.0; // dB
    bool slope = false; // a straight line of slopeDb per octave, else the levels of `file`
    double slopeDb = 0.0;
    QString file; // a response file; in the model a path that opens from the working directory

    bool operator==(const OptimiseTarget& o) const
    {
        return key == o.key && fmin == o.fmin && fmax == o.fmax && weight == o.weight && deadBand == o.deadBand
            && slope == o.slope && slopeDb == o.slopeDb && file == o.file;
    }
};

struct OptimiseSetup {
    std::vector<OptimisePart> parts;
    std::vector<OptimiseTarget> targets;
    double floorOhm = 0.0; // 0: no impedance floor
    double floorWeight = 1.0;
    QString series; // "none", "E6", "E12", "E24"; empty when the project names none

    bool hasFloor() const { return floorOhm > 0.0; }
    bool empty() const { return parts.empty() && targets.empty() && !hasFloor() && series.isEmpty(); }
    bool operator==(const OptimiseSetup& o) const
    {
        return parts == o.parts && targets == o.targets && floorOhm == o.floorOhm && floorWeight == o.floorWeight
            && series == o.series;
    }
    bool operator!=(const OptimiseSetup& o) const { return !(*this == o); }
};

} // namespace qb
