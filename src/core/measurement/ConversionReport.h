#pragma once

#include "MeasurementFiles.h"
#include "TextTable.h"
#include "Problem.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace qb {

// What a measurement export holds: sound pressure levels (dB) or impedance magnitudes (ohm).
enum class DataKind { Response, Impedance };

// One file a conversion produces: a standard three-column file the readers load.
struct ConvertedFile {
    QString fileName; // "<stem>_h<angle>.frd" for responses, "<stem>.zma" for impedances
    QString angle; // the angle label in the name; empty for impedances
    QByteArray text; // header line "* Converted from ...", then "freq level phase" lines
};

// What a conversion found and did, for the command line and the program (conversionText()).
// Why an input was refused is not here: it is the error of the conversion's result.
struct ConversionReport {
    QString input; // the input's path
    QString encoding;
    NumberFormat format;
    int columns = 0;
    QString columnRoles; // e.g. "frequency, level, phase, coherence (dropped)"
    int headerLines = 0; // text lines before the data
    int commentLines = 0; // text lines among the data
    DataKind kind = DataKind::Response;
    QString kindReason; // why that kind: "as asked", "extension .zma", "header word 'Ohm'", "default"
    bool reversed = false; // the rows ran from high to low frequencies and were read backwards
    std::vector<int> nonPositiveLines; // dropped: frequency not above 0 Hz
    std::vector<int> backwardLines; // dropped: frequency repeats or runs backwards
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
    std::vector<ConvertedFile> files; // the outputs, in order; none when the input was refused
    QStringList written; // paths of the files written
    QStringList planned; // names of the files a conversion without writing would write
    // The outputs are curves named in the file ("Listening Window"), not angles; onAxis is the
    // position among them of the one on axis ("On Axis", "Reference angle"), -1 when none is.
    bool namedCurves = false;
    int onAxis = -1;

    // Several lines, each ending with '\n'; the first says converted or, when refusal is
    // given, why not.
    QString text(const Problem* refusal) const;
};

// The report's text with the result's first error as the refusal.
QString conversionText(const Result<ConversionReport>& conversion);

} // namespace qb
