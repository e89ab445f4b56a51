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
// what was wrong there (line 0 when the problem is not tied to a line); or a note on a file
// that was read.
struct ReadProblem {
    enum class Cause {
        Unreadable, // cannot be opened or read
        Format,     // a data line is not three numbers, or no line is: another layout
        OffGrid,    // no data within the frequency grid
        AngleNote,  // read, but its name gives no angle: it counts as 0 degrees
        EndsEarly,  // read, but it holds fewer samples than its format asks: the rest count as 0
    };
    QString path;
    int line = 0;
    QString reason;
    Cause cause = Cause::Unreadable;

    bool isNote() const { return cause == Cause::AngleNote || cause == Cause::EndsEarly; }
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

// The angle label a response file's name gives: "%g" of the last number in the file name
// without its extension (folders do not count). Empty when the name holds no number, or one
// that is not an angle from -180 to 360 degrees.
std::string angleFromPath(const std::string& path);

// Whether the readers take the file whole: false, with `problem` set, when it cannot be
// opened, a data line is not three finite numbers or no line is data (cause Format: another
// program's layout, which the converter may read).
bool readsAsMeasurement(const QString& path, ReadProblem* problem = nullptr);

// The path to open for a stored path: itself when it exists or is absolute, else the same
// relative path under fallbackDir when that exists there.
QString resolveDataPath(const QString& path, const QString& fallbackDir);

} // namespace qb
