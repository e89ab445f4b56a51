#pragma once

#include "engine/MeasurementFiles.h"
#include "engine/Recalc.h"
#include "import/ConversionReport.h"

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

namespace qb {

class SchematicModel;
class Simulation;
struct IrImportParams;

// The header line of a project file; the reader skips the first line whatever it holds.
inline const char* projectHeaderLine() { return "# v2.0.2 Quillborne File\n"; }

struct LoadReport {
    QString error;                      // why the project could not be read (on -1)
    std::vector<ReadProblem> dataFiles; // measurement files that could not be read, and notes on others
    // Files among dataFiles in another program's layout that the converter reads: what
    // converting them would give (report.planned; nothing is written). problem.path is the
    // path as the project names it.
    std::vector<ConversionReport> conversions;

    // The conversion of a file named in dataFiles, or nullptr.
    const ConversionReport* conversionOf(const QString& path) const;
};

// What to tell the user about the measurement files after a load: the files that could not
// be read (saying which the driver dialog converts), then the notes; empty when all is well.
QString dataFilesMessage(const LoadReport& report);

// Writes the schematic and every driver's colour, import settings and file lists.
// The file is written beside the target and renamed over it, so a failed save leaves the
// previous file intact. 0 on success, -1 with `error` set.
int saveProject(const SchematicModel& model, const QString& path, QString* error = nullptr);

// Reads a project into an empty model and simulation, reading every measurement file it
// names, then recalculates with rebuild (reporting through hooks). Relative data paths are
// resolved against the working directory, then against the project's folder. 0 on success,
// -1 when the file cannot be opened.
int loadProject(SchematicModel& model, Simulation& sim, const QString& path, LoadReport* report = nullptr,
                const RecalcHooks& hooks = {});

class LineScanner;

// The import block of a driver, appended to out.
void writeImportParams(const IrImportParams& params, QByteArray& out);
// Reads the import block; -1 as soon as a line does not give all its values. driverName is
// cut to 31 characters.
int readImportParams(IrImportParams& params, LineScanner& in, const std::string& driverName);

} // namespace qb
