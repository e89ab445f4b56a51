#pragma once

#include "ConversionReport.h"
#include "Plane.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace qb {

struct ConvertOptions {
    // When unset: impedance for a ".zma" input or a header that names ohm or impedance,
    // response otherwise.
    std::optional<DataKind> kind;
    // Name a single response curve after the angle in the input's file name (the last number,
    // as angleFromPath reads it) instead of angle 0; a name without one gives 0, with a note.
    bool angleFromName = false;
    // The plane of response outputs whose columns name no plane.
    Plane plane = Plane::H;
    // The start of the output names; empty: the input's file name without its extension.
    QString stem;
    // Slopes (dB per octave, finite) at which the magnitude keeps falling beyond the data when
    // a phase has to be computed: below the first point and above the last.
    double tailLow = 12.0;
    double tailHigh = 12.0;
};

// The name of an output: responses "<stem>_<plane><angle>.frd" (planeFileLetter), so that the
// angle is the last number and angleFromPath reads it whatever digits the stem holds;
// impedances "<stem>.zma". A curve named in the file ("Listening Window") goes between stem
// and plane: "<stem>_Listening_Window_h0.frd", "<stem>_<curve>.zma".
QString outputFileName(const QString& stem, Plane plane, const std::string& angleLabel, DataKind kind,
                       const QString& curve = QString());

// Converts the bytes of a measurement export; inputPath names it (its file name gives the
// stem, the extension and, with angleFromName, the angle). The report's files are the files to
// write; none, and an error naming the line, when the input is refused.
Result<ConversionReport> convertText(const QByteArray& bytes, const QString& inputPath, const ConvertOptions& options);

// What converting inputPath would give, without writing anything: the report, with the
// names of the files it would write in report.planned; an error when it would be refused.
Result<ConversionReport> previewConversion(const QString& inputPath, const ConvertOptions& options);

// Reads inputPath, converts it and writes its files into outDir (created when missing):
// all of them or, when one cannot be written, none; each through a temporary file renamed over
// the target. `claimed` holds the paths written earlier in the same run: an input whose
// output would replace one of them, or the input itself, is refused; the new paths are added.
// Without errors when the input was converted and its files written.
Result<ConversionReport> convertFile(const QString& inputPath, const QString& outDir, const ConvertOptions& options,
                                     QSet<QString>* claimed = nullptr);

} // namespace qb
