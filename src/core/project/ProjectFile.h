#pragma once

#include "ConversionReport.h"
#include "MeasurementFiles.h"
#include "Recalc.h"
#include "Problem.h"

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

// What a load gives beside its problems: for the measurement files among them in another
// program's layout that the converter reads (problems of kind FileLayout), what converting
// each would give (report.planned; nothing is written). report.input is the path as the
// project names it.
struct LoadReport {
    std::vector<ConversionReport> conversions;
    // Lines of the project itself were left out (the warnings on its path say which): saving it
    // would not write them back, so the program starts with the project marked changed.
    bool partial = false;

    // The conversion of a file named in the problems, or nullptr.
    const ConversionReport* conversionOf(const QString& path) const;
};

// What to tell the user about the measurement files after loading the project at projectPath:
// the files that could not be read (saying which the driver dialog converts), then the notes;
// empty when all is well. Problems on the project's own file are not about measurement files.
QString dataFilesMessage(const Result<LoadReport>& loaded, const QString& projectPath);

// Writes the schematic and every driver's colour, import settings and file lists. Data
// paths are written relative to the folder of `path`, so that the project moves with its
// data. The file is written beside the target and renamed over it, so a failed save leaves
// the previous file intact. An error on `path` when it cannot be written.
Result<> saveProject(const SchematicModel& model, const QString& path);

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
    // header or at least one complete item line. An error on path otherwise.
    Result<> open(const QString& path);
    const QString& path() const { return m_path; }
    // The open file, at its start after open(); null before a successful open().
    QFile* file() const { return m_file.get(); }

private:
    QString m_path;
    std::unique_ptr<QFile> m_file;
};

// Reads an opened project into an empty model and simulation, reading every measurement file
// it names; the caller then recalculates with rebuild, asking for what it needs. A relative
// data path is looked for in the project's folder first, then in the working directory (where
// files of older versions kept them); the model holds paths that open from the working
// directory. What could not be loaded is a warning: on the project's own path what of the
// project was dropped (a file that ends inside a driver block, an import block that cannot be
// read whole: loaded as far as it goes), on a data file's path why that file was not read or
// not read whole; notes on data files that were read (a name without an angle, a batch file
// that ends early). An error when the source is not open.
Result<LoadReport> loadProject(SchematicModel& model, Simulation& sim, ProjectSource& source);
// Opens and loads in one go; when the file cannot be opened or is not a project the open's
// error, and model and simulation are untouched.
Result<LoadReport> loadProject(SchematicModel& model, Simulation& sim, const QString& path);

class LineScanner;

// The import block of a driver, appended to out. The batch file is written relative to
// projectDir when that is given, else as it is.
void writeImportParams(const IrImportParams& params, QByteArray& out, const QString& projectDir = QString());
// Reads the import block; an error, naming the line of the scanner, as soon as a line does not
// give all its values. driverName is the driver's name, under which the import writes its
// curves. The batch file is looked for as data paths are (see loadProject) when projectDir is
// given, else taken as it is.
Result<> readImportParams(IrImportParams& params, LineScanner& in, const std::string& driverName,
                          const QString& projectDir = QString());

} // namespace qb
