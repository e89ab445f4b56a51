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
    QStringList notes;
    QStringList written; // paths of the files written

    bool converted() const { return problem.reason.isEmpty(); }
    // Several lines, each ending with '\n'; the first says converted or why not.
    QString text() const;
};

} // namespace qb
