#pragma once

#include "MeasurementFiles.h"
#include "TextTable.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace qb {

// What a measurement export holds: sound pressure levels (dB) or impedance magnitudes (ohm).
enum class DataKind { Response, Impedance };

// What a conversion found and did, for the command line (text()) and the program.
struct ConversionReport {
    ReadProblem problem;  // path: the input; reason empty when the input was converted
    QString encoding;
    NumberFormat format;
    int columns = 0;
    QString columnRoles;  // e.g. "frequency, level, phase, coherence (dropped)"
    int headerLines = 0;  // text lines before the data
    int commentLines = 0; // text lines among the data
    DataKind kind = DataKind::Response;
    QString kindReason;   // why that kind: "as asked", "extension .zma", "header word 'Ohm'", "default"
    bool reversed = false; // the rows ran from high to low frequencies and were read backwards
    std::vector<int> nonPositiveLines; // dropped: frequency not above 0 Hz
    std::vector<int> backwardLines;    // dropped: frequency repeats or runs backwards
    std::size_t points = 0;
    double firstHz = 0.0;
    double lastHz = 0.0;
    // "tails 12 dB/oct low, 12 dB/oct high" when an output got a phase computed from its
    // magnitude; empty otherwise.
    QString minimumPhaseTails;
    // "'On Axis': 200 points from 20 Hz to 20000 Hz" per output when the outputs differ in
    // their points; points, firstHz and lastHz then give the most points and the whole span.
    QStringList curveSpans;
    QStringList notes;
    QStringList written; // paths of the files written
    QStringList planned; // names of the files a conversion without writing would write
    // The outputs are curves named in the file ("Listening Window"), not angles; onAxis is the
    // position among them of the one on axis ("On Axis", "Reference angle"), -1 when none is.
    bool namedCurves = false;
    int onAxis = -1;

    bool converted() const { return problem.reason.isEmpty(); }
    // Several lines, each ending with '\n'; the first says converted or why not.
    QString text() const;
};

} // namespace qb
