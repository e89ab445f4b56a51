// Reading a project: the item lines, each driver's block with the files it names, the import
// blocks (whose impulse responses are imported again) and the extension lines.
#include "ProjectFile.h"

#include "AutoLabel.h"

#include "Converter.h"
#include "DriverFiles.h"
#include "ExtensionLines.h"
#include "IrBatch.h"
#include "IrImportParams.h"
#include "InputFile.h"
#include "IrProcessing.h"
#include "LineScanner.h"
#include "ProjectText.h"
#include "SchematicModel.h"
#include "Simulation.h"
#include "WireCleanup.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cctype>
#include <memory>
#include <string_view>

namespace qb {

namespace {

bool nextLine(LineScanner& in, std::string& line)
{
    std::string_view v;
    if (!in.next(v))
        return false;
    line.assign(v.data(), v.size());
    return true;
}

} // namespace

Result<> readImportParams(IrImportParams& params, LineScanner& in, const std::string& driverName,
                          const QString& projectDir)
{
    Result<> result;
    const auto incomplete = [&in, &result] {
        result.error(QStringLiteral("incomplete import settings"), QString(), in.lineNumber());
        return result;
    };
    std::string line;
    if (!nextLine(in, line))
        return incomplete();
    params.batchFile = pathFromFile(line, projectDir);

    int count = 0;
    if (!nextLine(in, line) || !leadingInt(line, count) || count < 0)
        return incomplete();
    params.format.clear();
    for (int k = 0; k < count; ++k) {
        FormatEntry e;
        if (!nextLine(in, line) || !Fields(line).integer(e.type).number(e.value).ok())
            return incomplete();
        params.format.push_back(e);
    }

    double gates[4];
    if (!nextLine(in, line) || !Fields(line).number(gates[0]).number(gates[1]).number(gates[2]).number(gates[3]).ok())
        return incomplete();
    params.gateStartH = gates[0];
    params.gateEndH = gates[1];
    params.gateStartV = gates[2];
    params.gateEndV = gates[3];

    double rate = 0.0;
    int smoothH = 0;
    int smoothV = 0;
    if (!nextLine(in, line) || !Fields(line).number(rate).integer(smoothH).integer(smoothV).ok())
        return incomplete();
    params.sampleRate = rate;
    params.smoothingH = smoothH;
    params.smoothingV = smoothV;

    params.driverName = driverName;
    params.imported = true;
    return result;
}

namespace {

// The next line that holds something, for count lines (a count is read like "%d\n", which
// skips blank lines before it).
bool nextCountLine(LineScanner& in, std::string& line)
{
    while (nextLine(in, line)) {
        if (line.find_first_not_of(" \t\r\v\f") != std::string::npos)
            return true;
    }
    return false;
}

// At most this many files in one list of a driver: a larger count is no count.
constexpr int MaxListedFiles = 10000;

// A count line: a whole number from 0 to MaxListedFiles, and nothing else.
bool countOf(const std::string& line, int& count)
{
    Fields f(line);
    return f.integer(count).ok() && f.atEnd() && count >= 0 && count <= MaxListedFiles;
}

QStringList readPaths(LineScanner& in, int count, const QString& projectDir)
{
    QStringList paths;
    std::string line;
    for (int k = 0; k < count && nextLine(in, line); ++k)
        paths.push_back(pathFromFile(line, projectDir));
    return paths;
}

struct DataContext {
    ReadTarget responses;
    ReadTarget impedances;
    QString projectPath; // as opened: the file that what was dropped is reported on
    QString projectDir;
    Result<LoadReport>* loaded; // its problems and conversions
};

// What of the project itself was not loaded.
void dropped(const DataContext& ctx, const QString& what, int line = 0)
{
    ctx.loaded->warning(what, ctx.projectPath, line);
    ctx.loaded->value.partial = true;
}

QString joinedList(const QStringList& items)
{
    if (items.size() < 2)
        return items.join(QString());
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + items.last();
}

// For the problems from `first` on: what the converter would make of the files refused for
// their layout, read as the kind they are attached as.
void previewConversions(const DataContext& ctx, std::size_t first, DataKind kind)
{
    std::vector<Problem>& problems = ctx.loaded->problems;
    for (std::size_t i = first; i < problems.size(); ++i) {
        const Problem& p = problems[i];
        if (p.kind != Problem::Kind::FileLayout)
            continue;
        ConvertOptions options;
        options.kind = kind;
        options.angleFromName = kind == DataKind::Response;
        Result<ConversionReport> preview = previewConversion(resolveDataPath(p.file, ctx.projectDir), options);
        if (preview.ok()) {
            preview.value.input = p.file;
            ctx.loaded->value.conversions.push_back(std::move(preview.value));
        }
    }
}

// How a driver's block ended.
enum class BlockEnd {
    Whole,
    FileEnded, // inside the block
    Broken, // a count line that is no count: where the block ends is not known
};

// Reads the lines after a "D" item line and appends the driver; anyImport is set when its
// import block was read whole. When the file ends inside the block, or a count line holds no
// count, the driver keeps what was read before (an import block read in part is not applied)
// and a warning says what is missing.
BlockEnd readDriverBlock(SchematicModel& model, LineScanner& in, const char* itemText, const DataContext& ctx,
                         bool& anyImport)
{
    auto driver = std::make_unique<DriverItem>(itemText, &model.driverRegistry);
    // A driver's name is the key of its curves: a second driver of one name would read the
    // first one's data. It gets a name of its own.
    const auto taken = [&model](const QString& name) {
        return std::any_of(model.parts.begin(), model.parts.end(),
                           [&name](const auto& p) { return p->kind == ItemKind::Driver && p->label == name; });
    };
    if (taken(driver->label)) {
        const QString name = numberedName(driver->label, taken);
        dropped(ctx,
                QStringLiteral("a second driver is named \"%1\"; it is called \"%2\" now").arg(driver->label, name),
                in.lineNumber());
        driver->label = name;
    }
    const QString label = driver->label;
    std::string line;
    bool ended = !nextLine(in, line);
    if (!ended && !line.empty() && line[0] == '@') {
        int rgb[3];
        if (line.size() > 2
            && Fields(std::string_view(line).substr(2)).integer(rgb[0]).integer(rgb[1]).integer(rgb[2]).ok())
            driver->setColor(QColor(qBound(0, rgb[0], 255), qBound(0, rgb[1], 255), qBound(0, rgb[2], 255)));
        ended = !nextLine(in, line);
    }
    bool importLost = false;
    if (!ended && !line.empty() && line[0] == '$') {
        int flag = 0;
        if (line.size() > 2 && leadingInt(std::string_view(line).substr(2), flag) && flag == 1) {
            IrImportParams params;
            if (readImportParams(params, in, driver->name8(), ctx.projectDir).ok()) {
                params.color = driver->color;
                driver->params = params;
                anyImport = true;
            } else {
                importLost = true;
            }
        }
        ended = !nextCountLine(in, line);
    }

    // The three file lists; each is complete when its count and all its paths were read. A count
    // line that holds no count ends the block where it stands.
    const QString lists[3] = {QStringLiteral("horizontal response files"), QStringLiteral("vertical response files"),
                              QStringLiteral("impedance file")};
    QStringList* files[2] = {&driver->hFiles, &driver->vFiles};
    int read = 0; // lists read whole
    int brokenAt = 0; // the line of the count that is no count
    for (int list = 0; list < 3 && !ended && !brokenAt; ++list) {
        if (list > 0)
            ended = !nextCountLine(in, line);
        if (ended)
            break;
        int count = 0;
        if (!countOf(line, count) || (list == 2 && count > 1)) {
            brokenAt = in.lineNumber();
            dropped(ctx,
                    QStringLiteral("\"%1\" is not the number of %2 of driver \"%3\"; the lines after it up to the "
                                   "next item were left out")
                        .arg(QString::fromLocal8Bit(line.c_str()), lists[list], label),
                    brokenAt);
            break;
        }
        if (list < 2) {
            *files[list] = readPaths(in, count, ctx.projectDir);
            ended = files[list]->size() != count;
        } else if (count == 1) {
            ended = !nextLine(in, line);
            if (!ended)
                driver->impFile = pathFromFile(line, ctx.projectDir);
        }
        if (!ended)
            ++read;
    }

    if (ended) {
        QStringList missing;
        if (importLost)
            missing << QStringLiteral("import settings (not applied)");
        for (int list = read; list < 3; ++list)
            missing << lists[list];
        dropped(ctx,
                QStringLiteral("The file ends inside the block of driver \"%1\"; incomplete: %2.")
                    .arg(label, joinedList(missing)));
    } else if (importLost) {
        dropped(ctx,
                QStringLiteral("The import settings of driver \"%1\" are incomplete and were not applied.").arg(label));
    }

    auto* d = static_cast<DriverItem*>(model.addPart(std::move(driver)));
    const std::size_t first = ctx.loaded->problems.size();
    if (!d->hFiles.isEmpty())
        ctx.loaded->append(loadResponseFiles(*d, d->hFiles, Plane::H, ctx.responses));
    if (!d->vFiles.isEmpty())
        ctx.loaded->append(loadResponseFiles(*d, d->vFiles, Plane::V, ctx.responses));
    previewConversions(ctx, first, DataKind::Response);
    const std::size_t responses = ctx.loaded->problems.size();
    if (!d->impFile.isEmpty())
        ctx.loaded->append(loadImpedanceFile(*d, d->impFile, ctx.impedances));
    previewConversions(ctx, responses, DataKind::Impedance);
    return ended ? BlockEnd::FileEnded : brokenAt ? BlockEnd::Broken : BlockEnd::Whole;
}

// Repeats the impulse-response import of every driver marked as imported, in part-list order,
// into the simulation's stores. The curves get the driver's colour, label and batch path, as
// curves read from data files do.
void repeatImports(const SchematicModel& model, Simulation& sim, ProblemList& problems)
{
    FftWorkspace workspace; // shared by all drivers, released on return
    ResponseStore series;
    for (const auto& p : model.parts) {
        if (p->kind != ItemKind::Driver)
            continue;
        const auto& driver = static_cast<const DriverItem&>(*p);
        if (!driver.params.imported)
            continue;
        const IrImportParams& params = driver.params;
        series.clear();
        const Result<> read = readIrBatch(workspace, params, series);
        // A file that cannot be read is left out: for the project that is a warning. One
        // shorter than 100 ms is read with the rest counting as 0, with a note.
        for (Problem problem : read.problems) {
            if (problem.isError())
                problem.severity = Problem::Severity::Warning;
            problems.add(std::move(problem));
        }
        if (!read.ok())
            continue;
        const bool madeImpedance =
            processImpulseResponses(workspace, params, series, sim.measurementStore, sim.impedanceStore, sim.grid())
                .value;

        const std::string stored = QFile::encodeName(driver.params.batchFile).toStdString();
        auto mark = [&](ResponseCurve* c) {
            if (!c)
                return;
            c->colour = driver.color;
            c->name = driver.label;
            c->sourcePath = stored;
        };
        for (const auto& entry : series.curves())
            mark(sim.measurementStore.find(entry.first));
        // Without the four impedance channels the driver's impedance file keeps its curve.
        if (madeImpedance)
            mark(sim.impedanceStore.find(keys::impedance(params.driverName)));
    }
}

} // namespace

bool isProjectHeader(std::string_view line)
{
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
        line.remove_suffix(1);
    const std::string_view head = "# v";
    const std::string_view tail = " Quillborne File";
    return line.size() >= head.size() + tail.size() && line.substr(0, head.size()) == head
        && line.substr(line.size() - tail.size()) == tail;
}

namespace {

// Whether a line is an item line whose fields all read, as only a project has them.
bool isCompleteItemLine(std::string_view line)
{
    if (line.empty())
        return false;
    const std::string rest(line.substr(1));
    switch (line[0]) {
    case 'R':
    case 'C':
    case 'L':
    case 'S': return PartItem(letterKind(line[0])).fromLine(rest.c_str()) == 0;
    case 'D': return DriverItem().fromLine(rest.c_str()) == 0;
    case 'W': return WireItem(0, 0, 0, 0).fromLine(rest.c_str()) == 0;
    case 'G': return GroundItem(0, 0).fromLine(rest.c_str()) == 0;
    default: return false;
    }
}

// Control characters other than tab and line ends never occur in a project's text.
bool isBinaryByte(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r'; }

// Why the open file is not a project; empty when it is one (or could not be read: then
// readError is set). The file is left at its start. The header alone does not decide: the
// reader takes any first line, so a file with another first line counts when one of its lines
// is an item line.
QString whyNotAProject(QFile& file, QString& readError)
{
    // Raw blocks first: a binary file without line ends is never held whole.
    std::vector<char> block(64 * 1024);
    qint64 size = 0;
    int line = 1;
    qint64 got = 0;
    while ((got = file.read(block.data(), static_cast<qint64>(block.size()))) > 0) {
        for (qint64 k = 0; k < got; ++k) {
            const auto c = static_cast<unsigned char>(block[static_cast<std::size_t>(k)]);
            if (c == '\n')
                ++line;
            else if (isBinaryByte(c))
                return QStringLiteral("it holds binary data (line %1)").arg(line);
        }
        size += got;
    }
    if (got < 0) {
        readError = file.errorString();
        return QString();
    }
    if (size == 0)
        return QStringLiteral("the file is empty");

    file.seek(0);
    bool project = false;
    {
        LineScanner in(file);
        std::string_view text;
        project = in.next(text) && isProjectHeader(text);
        while (!project && in.next(text))
            project = isCompleteItemLine(text);
    }
    file.seek(0);
    return project ? QString() : QStringLiteral("it has neither a project header nor a schematic item line");
}

} // namespace

ProjectSource::ProjectSource() = default;
ProjectSource::~ProjectSource() = default;

Result<> ProjectSource::open(const QString& path)
{
    Result<> result;
    m_path = path;
    m_file = std::make_unique<QFile>();
    const QString problem = openInputFile(*m_file, path);
    if (!problem.isEmpty()) {
        result.error(problem, path);
        m_file.reset();
        return result;
    }
    QString readError;
    const QString why = whyNotAProject(*m_file, readError);
    if (!readError.isEmpty()) {
        result.error(QStringLiteral("read error (%1)").arg(readError), path);
        m_file.reset();
        return result;
    }
    if (!why.isEmpty()) {
        result.error(QStringLiteral("not a project: %1.").arg(why), path);
        m_file.reset();
    }
    return result;
}

Result<LoadReport> loadProject(SchematicModel& model, Simulation& sim, const QString& path)
{
    ProjectSource source;
    const Result<> opened = source.open(path);
    if (!opened.ok()) {
        Result<LoadReport> result;
        result.append(opened);
        return result;
    }
    return loadProject(model, sim, source);
}

Result<LoadReport> loadProject(SchematicModel& model, Simulation& sim, ProjectSource& source)
{
    Result<LoadReport> result;
    QFile* file = source.file();
    if (!file || !file->isOpen()) {
        result.error(QStringLiteral("not opened"), source.path());
        return result;
    }
    const DataContext ctx{ReadTarget{sim.measurementStore, sim.grid(), sim.SPLref()},
                          ReadTarget{sim.impedanceStore, sim.grid(), sim.SPLref()}, source.path(),
                          QFileInfo(source.path()).absolutePath(), &result};

    LineScanner in(*file);
    std::string line;
    std::vector<ExtensionLine> extensions;
    nextLine(in, line); // header: any content
    bool anyImport = false;
    bool stop = false;
    // After a driver block broken by a count that is no count: the lines up to the next item
    // line or extension line belong to nothing that can be told.
    bool skipping = false;
    int firstSkipped = 0, lastSkipped = 0;
    const auto reportSkipped = [&] {
        if (firstSkipped)
            dropped(ctx,
                    firstSkipped == lastSkipped
                        ? QStringLiteral("line %1 was left out").arg(firstSkipped)
                        : QStringLiteral("lines %1 to %2 were left out").arg(firstSkipped).arg(lastSkipped),
                    firstSkipped);
        skipping = false;
        firstSkipped = lastSkipped = 0;
    };
    while (!stop && nextLine(in, line)) {
        if (skipping) {
            if (line.empty() || (line[0] != 'X' && !isCompleteItemLine(line))) {
                if (!firstSkipped)
                    firstSkipped = in.lineNumber();
                lastSkipped = in.lineNumber();
                continue;
            }
            reportSkipped();
        }
        if (line.empty())
            continue;
        const char letter = line[0];
        const char* rest = line.c_str() + 1;
        switch (letter) {
        case 'R':
        case 'C':
        case 'L':
        case 'S': model.addPart(std::make_unique<PartItem>(letterKind(letter), rest)); break;
        case 'W': model.addWire(std::make_unique<WireItem>(rest)); break;
        case 'G': model.addGround(std::make_unique<GroundItem>(rest)); break;
        case 'D': {
            const BlockEnd end = readDriverBlock(model, in, rest, ctx, anyImport);
            stop = end == BlockEnd::FileEnded;
            skipping = end == BlockEnd::Broken;
            break;
        }
        case 'X': extensions.push_back({in.lineNumber(), line}); break;
        default: break;
        }
    }
    if (skipping)
        reportSkipped();
    if (in.tooLong())
        dropped(ctx,
                QStringLiteral("Reading stopped after line %1: the next line is longer than %2 MB")
                    .arg(in.lineNumber())
                    .arg(in.maxLine() >> 20));
    else if (in.failed())
        dropped(ctx, QStringLiteral("Reading stopped after line %1: %2").arg(in.lineNumber()).arg(file->errorString()));
    file->close();
    const std::size_t before = result.problems.size();
    applyExtensionLines(model, extensions, ExtensionContext{source.path(), ctx.projectDir, &result});
    if (result.problems.size() != before)
        result.value.partial = true; // lines left out: a save would not write them back
    if (anyImport)
        repeatImports(model, sim, result);
    updateDisplay(sim.measurementStore, sim.SPLref());
    updateDisplay(sim.impedanceStore, sim.SPLref());
    // The user is told of files by the names the project gives them, whatever the working
    // directory is.
    const QString projectDir = QFileInfo(source.path()).absolutePath();
    for (Problem& p : result.problems) {
        if (p.file != source.path())
            p.file = QString::fromLocal8Bit(pathForFile(p.file, projectDir));
    }
    for (ConversionReport& c : result.value.conversions)
        c.input = QString::fromLocal8Bit(pathForFile(c.input, projectDir));
    // Stored schematics have always come back with their wires cleaned up.
    cleanUpWires(model);
    return result;
}

const ConversionReport* LoadReport::conversionOf(const QString& path) const
{
    for (const ConversionReport& c : conversions) {
        if (c.input == path)
            return &c;
    }
    return nullptr;
}

QString dataFilesMessage(const Result<LoadReport>& loaded, const QString& projectPath)
{
    QString unread;
    QString notes;
    for (const Problem& p : loaded.problems) {
        if (p.file == projectPath)
            continue;
        if (p.severity == Problem::Severity::Note) {
            notes += QLatin1Char('\n') + p.text();
            continue;
        }
        unread += QLatin1Char('\n') + p.text();
        if (loaded.value.conversionOf(p.file))
            unread += QStringLiteral(" (another program's layout: pick the file again in the driver's dialog, "
                                     "which converts it)");
    }
    QString text;
    if (!unread.isEmpty())
        text = QStringLiteral("These measurement files could not be read:") + unread;
    if (!notes.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("\n\n")) + QStringLiteral("Notes:") + notes;
    return text;
}

} // namespace qb
