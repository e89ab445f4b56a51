#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace qb {

class FrequencyGrid;
class ResponseStore;
struct ResponseCurve;
enum class CurveKind : unsigned;

// Why a measurement file did not give a (complete) curve: the file, the 1-based line and
// what was wrong there (line 0 when the problem is not tied to a line).
struct ReadProblem {
    QString path;
    int line = 0;
    QString reason;
    QString text() const; // "path:line: reason" or "path: reason"
};

// Where read curves go and how values are scaled.
struct ReadTarget {
    ResponseStore& store;
    const FrequencyGrid& grid;
    double splRef = 80.0;
};

// Reads a response file (frequency, dB, phase per line) into the curve under key,
// kind CurveKind::MeasH or CurveKind::MeasV. Returns the curve, or nullptr when the file cannot be read
// or a data line does not hold three finite numbers. `problem` says what was wrong, also
// when data miss the grid (the curve then comes back); its reason is empty when nothing was.
ResponseCurve* readResponseFile(const std::string& key, CurveKind kind, const QString& path, const ReadTarget& target,
                                ReadProblem* problem = nullptr);

// Reads an impedance file (frequency, ohm, phase per line) into the curve under key.
// Returns the curve (also after a format or merge error), nullptr when it cannot be opened.
ResponseCurve* readImpedanceFile(const std::string& key, const QString& path, const ReadTarget& target,
                                 ReadProblem* problem = nullptr);

// The angle label read from a file name ("%g" of the last number in the path); empty when
// the path holds no digit.
std::string angleFromPath(const std::string& path);

// The path to open for a stored path: itself when it exists or is absolute, else the same
// relative path under fallbackDir when that exists there.
QString resolveDataPath(const QString& path, const QString& fallbackDir);

} // namespace qb
