/*
 * Loads the measurement files of a driver through a ReadTarget and marks each curve with the
 * driver's colour and label. The reader opens the path resolved against the fallback folder, while
 * the curve remembers the path as the caller gave it. Problems pass through one helper that lowers
 * errors to warnings, so one bad file does not fail the batch.
 */
#include "DriverFiles.h"

#include "ResponseStore.h"
#include "SchematicItems.h"

#include <utility>

namespace qb {

namespace {

std::string to8Bit(const QString& text) { return text.toLocal8Bit().toStdString(); }

// A file's problems as problems of a batch that goes on without it.
void appendAsWarnings(const ProblemList& file, ProblemList& batch)
{
    // Taken by value, because the severity may change and the source list is const. Notes and
    // warnings pass unchanged.
    for (Problem p : file.problems) {
        if (p.isError())
            p.severity = Problem::Severity::Warning;
        batch.add(std::move(p));
    }
}

} // namespace

Result<> loadResponseFiles(const DriverItem& driver, const QStringList& paths, Plane plane, const ReadTarget& target,
                           const QString& fallbackDir)
{
    Result<> result;
    const std::string name = driver.name8();
    const CurveKind kind = plane == Plane::H ? CurveKind::MeasH : CurveKind::MeasV;
    for (const QString& path : paths) {
        const std::string stored = to8Bit(path);
        std::string label = angleFromPath(stored);
        if (label.empty()) {
            label = "0";
            result.note(QStringLiteral("the file name holds no angle (a number from -180 to 360): read as 0 degrees"),
                        path);
        }
        // Driver name, plane and angle label form the key, so the label must be settled before the
        // read.
        const Result<ResponseCurve*> read =
            readResponseFile(keys::measured(name, plane, label), kind, resolveDataPath(path, fallbackDir), target);
        // A file that gave no curve has nothing to mark, but its problems are still passed on
        // below.
        if (ResponseCurve* c = read.value) {
            c->sourcePath = stored;
            c->colour = driver.color;
            c->name = driver.label;
        }
        appendAsWarnings(read, result);
    }
    return result;
}

Result<> loadImpedanceFile(const DriverItem& driver, const QString& path, const ReadTarget& target,
                           const QString& fallbackDir)
{
    Result<> result;
    const Result<ResponseCurve*> read =
        readImpedanceFile(keys::impedance(driver.name8()), resolveDataPath(path, fallbackDir), target);
    if (ResponseCurve* c = read.value) {
        c->sourcePath = to8Bit(path);
        c->colour = driver.color;
        c->name = driver.label;
    }
    // Even for this single file a failed read reaches the caller as a warning.
    appendAsWarnings(read, result);
    return result;
}

} // namespace qb
