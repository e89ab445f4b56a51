#pragma once

#include "ConversionReport.h"
#include "MeasurementFiles.h"
#include "Recalc.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QFile;

namespace qb {

class SchematicModel;
class Simulation;
struct IrImportParams;

// The header line of a project file; the reader skips the first line whatever it holds.
inline const char* projectHeaderLine() { return "# v2.0.2 Quillborne File\n"; }
// Whether a first line is a project header of any version ("# v... Quillborne File").
bool isProjectHeader(std::string_view line);

struct LoadReport {
    QString error;                      // why the project could not be read (on -1)
    std::vector<ReadProblem> dataFiles; // measurement files that could not be read, and notes on others
    QStringList dropped;                // what of the project itself was not loaded, one sentence each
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

// Writes the schematic and every driver's colour, import settings and file lists. Data
// paths are written relative to the folder of `path`, so that the project moves with its
// data. The file is written beside the target and renamed over it, so a failed save leaves
// the previous file intact. 0 on success, -1 with `error` set.
int saveProject(const SchematicModel& model, const QString& path, QString* error = nullptr);

// The text saveProject writes for the model (paths relative to projectDir when it is given, else
// as the model holds them): also what tells whether an edit changed anything that is saved.
QByteArray projectText(const SchematicModel& model, const QString& projectDir = QString());

// A project file opened and checked before anything is replaced by its content: a caller
// clears its document only once open() succeeded, so a file that is not a project changes
// nothing.
class ProjectSource {
public:
    ProjectSource();
    ~ProjectSource();
    ProjectSource(const ProjectSource&) = delete;
    ProjectSource& operator=(const ProjectSource&) = delete;

    // Opens path and checks that it holds a project: text (no binary bytes) with a project
    // header or at least one complete item line. -1 with the reason otherwise.
    int open(const QString& path, QString* error = nullptr);
    const QString& path() const { return m_path; }
    // The open file, at its start after open(); null before a successful open().
    QFile* file() const { return m_file.get(); }

private:
    QString m_path;
    std::unique_ptr<QFile> m_file;
};

// Reads an opened project into an empty model and simulation, reading every measurement file
// it names, then recalculates with rebuild (reporting through hooks). A relative data path is
// looked for in the project's folder first, then in the working directory (where files of
// older versions kept them); the model holds paths that open from the working directory.
// A file that ends inside a driver block, or an import block that cannot be read whole, is
// loaded as far as it goes and listed in `dropped`. 0, or -1 when the source is not open.
int loadProject(SchematicModel& model, Simulation& sim, ProjectSource& source, LoadReport* report = nullptr,
                const RecalcHooks& hooks = {});
// Opens and loads in one go; -1 with the report's error set when the file cannot be opened or
// is not a project, and then model and simulation are untouched.
int loadProject(SchematicModel& model, Simulation& sim, const QString& path, LoadReport* report = nullptr,
                const RecalcHooks& hooks = {});

class LineScanner;

// The import block of a driver, appended to out. The batch file is written relative to
// projectDir when that is given, else as it is.
void writeImportParams(const IrImportParams& params, QByteArray& out, const QString& projectDir = QString());
// Reads the import block; -1 as soon as a line does not give all its values. driverName is
// the driver's name, under which the import writes its curves. The batch file is looked for as
// data paths are (see loadProject) when projectDir is given, else taken as it is.
int readImportParams(IrImportParams& params, LineScanner& in, const std::string& driverName,
                     const QString& projectDir = QString());

} // namespace qb
