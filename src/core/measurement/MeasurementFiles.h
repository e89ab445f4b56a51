#pragma once

#include "Problem.h"

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace qb {

class FrequencyGrid;
class ResponseStore;
struct ResponseCurve;
enum class CurveKind : unsigned;

// Where read curves go and how values are scaled.
struct ReadTarget {
    ResponseStore& store;
    const FrequencyGrid& grid;
    double splRef = 80.0;
};

// Reads a response file (frequency, dB, phase per line) into the curve under key, kind
// CurveKind::MeasH or CurveKind::MeasV. The value is the curve, or nullptr with an error when
// the file cannot be read or a data line does not hold three finite numbers ("Format error:
// ...", naming the line, of kind FileLayout). Data that miss the grid give the curve with the
// warning "Merge error: ..." (an error of kind FileLayout when no line at all was data).
Result<ResponseCurve*> readResponseFile(const std::string& key, CurveKind kind, const QString& path,
                                        const ReadTarget& target);

// Reads an impedance file (frequency, ohm, phase per line) into the curve under key. The value
// is the curve, also after a format error (the lines before it count) or a merge error;
// nullptr when the file cannot be opened. One problem at most.
Result<ResponseCurve*> readImpedanceFile(const std::string& key, const QString& path, const ReadTarget& target);

// The angle label a response file's name gives: "%g" of the last number in the file name
// without its extension (folders do not count). Empty when the name holds no number, or one
// that is not an angle from -180 to 360 degrees.
std::string angleFromPath(const std::string& path);

// Whether the readers take the file whole: an error when it cannot be opened, a data line is not
// three finite numbers or no line is data (kind FileLayout for these two: another program's
// layout, which the converter may read).
Result<> readsAsMeasurement(const QString& path);

// The path to open for a stored path: itself when it exists or is absolute, else the same
// relative path under fallbackDir when that exists there.
QString resolveDataPath(const QString& path, const QString& fallbackDir);

} // namespace qb
