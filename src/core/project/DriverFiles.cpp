#include "DriverFiles.h"

#include "ResponseStore.h"
#include "SchematicItems.h"

namespace qb {

namespace {

std::string to8Bit(const QString& text) { return text.toLocal8Bit().toStdString(); }

} // namespace

void loadResponseFiles(const DriverItem& driver, const QStringList& paths, char plane, const ReadTarget& target,
                       std::vector<ReadProblem>* problems, const QString& fallbackDir)
{
    const std::string name = driver.name8();
    if (plane != 'H')
        plane = 'V';
    const CurveKind kind = plane == 'H' ? CurveKind::MeasH : CurveKind::MeasV;
    for (const QString& path : paths) {
        const std::string stored = to8Bit(path);
        std::string label = angleFromPath(stored);
        if (label.empty()) {
            label = "0";
            if (problems)
                problems->push_back({path, 0,
                                     QStringLiteral("the file name holds no angle (a number from -180 to 360): "
                                                    "read as 0 degrees"),
                                     ReadProblem::Cause::AngleNote});
        }
        ReadProblem problem;
        ResponseCurve* c = readResponseFile(keys::measured(name, plane, label), kind,
                                            resolveDataPath(path, fallbackDir), target, &problem);
        if (c) {
            c->sourcePath = stored;
            c->colour = driver.color;
            c->name = driver.label;
        }
        if (problems && !problem.reason.isEmpty())
            problems->push_back(problem);
    }
}

void loadImpedanceFile(const DriverItem& driver, const QString& path, const ReadTarget& target,
                       std::vector<ReadProblem>* problems, const QString& fallbackDir)
{
    ReadProblem problem;
    ResponseCurve* c =
        readImpedanceFile(keys::impedance(driver.name8()), resolveDataPath(path, fallbackDir), target, &problem);
    if (c) {
        c->sourcePath = to8Bit(path);
        c->colour = driver.color;
        c->name = driver.label;
    }
    if (problems && !problem.reason.isEmpty())
        problems->push_back(problem);
}

} // namespace qb
