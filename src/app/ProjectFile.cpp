/*
 * Writes a schematic as line-based text and reads it back, filling the simulation's stores on the
 * way. Saving builds the whole text in memory before any file is opened. Loading walks the lines
 * once: a driver line also consumes the block after it, and the measurement files named there are
 * read at once, while impulse-response imports wait until the item lines are done. Display values
 * and the network are brought up to date last. Writer and reader agree only through the order of
 * lines in the driver block, so a change to one needs the same change to the other.
 */
#include "ProjectFile.h"

#include "engine/LineScanner.h"
#include "engine/Simulation.h"
#include "import/Converter.h"
#include "import/IrBatch.h"
#include "import/IrImportParams.h"
#include "import/IrProcessing.h"
#include "schematic/SchematicModel.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSaveFile>
#include <charconv>
#include <memory>
#include <string_view>

namespace qb {

namespace {

// Numbers in project files are written the way "%f" writes them in the C locale, whatever the
// process locale is.
QByteArray fixed6(double v) { return QByteArray::number(v, 'f', 6); }

// An absolute path is stored relative to the working directory, not to the project's folder: with
// /home/a current, /home/a/m/x.frd becomes m/x.frd. Empty and relative paths are stored as they
// are.
QByteArray pathForFile(const QString& path)
{
    if (path.isEmpty() || QFileInfo(path).isRelative())
        return path.toLocal8Bit();
    return QDir::current().relativeFilePath(path).toLocal8Bit();
}

// Undoes only the 8-bit encoding of pathForFile. A relative path stays relative and is resolved
// when its file is read.
QString pathFromFile(const std::string& text) { return QString::fromLocal8Bit(text.c_str(), int(text.size())); }

// Reads numbers one after the other from a line, skipping blanks before each, in the C
// locale whatever the process locale is. A failed read fails every later one.
class Fields {
public:
    // Keeps pointers into text, so the characters must outlive this object.
    explicit Fields(std::string_view text) : m_p(text.data()), m_end(text.data() + text.size()) {}

    Fields& integer(int& out) { return read(out); }
    Fields& number(double& out) { return read(out); }
    bool ok() const { return m_ok; }

private:
    // Writes out only on success, so a failed read leaves the caller's value as it was. An integer
    // read stops at the first character that does not fit: "3.7" gives 3, and the next read starts
    // at ".7".
    template <typename T> Fields& read(T& out)
    {
        while (m_ok && m_p < m_end && (*m_p == ' ' || *m_p == '\t'))
            ++m_p;
        // std::from_chars refuses a leading plus sign, so it is stepped over here and "+5" reads
        // as 5.
        if (m_ok && m_p < m_end && *m_p == '+')
            ++m_p;
        T v{};
        const auto r = m_ok ? std::from_chars(m_p, m_end, v) : std::from_chars_result{m_p, std::errc::invalid_argument};
        if (r.ec != std::errc()) {
            m_ok = false;
            return *this;
        }
        out = v;
        m_p = r.ptr;
        return *this;
    }

    const char* m_p;
    const char* m_end;
    bool m_ok = true;
};

// Text after the number is ignored, so "12 files" gives 12.
bool leadingInt(std::string_view text, int& out) { return Fields(text).integer(out).ok(); }

// The order here is the one readImportParams expects: batch file, entry count, one line per entry,
// gates, then sample rate with both smoothing values. Two entries thus make six lines. The batch
// path is written as it stands, without the change to a relative path that pathForFile makes.
void appendImportBlock(QByteArray& out, const IrImportParams& params)
{
    out += params.batchFile.toLocal8Bit();
    out += '\n';
    out += QByteArray::number(static_cast<qulonglong>(params.format.size()));
    out += '\n';
    for (const FormatEntry& e : params.format)
        out += QByteArray::number(e.type) + ' ' + fixed6(e.value) + '\n';
    out += fixed6(params.gateStartH) + ' ' + fixed6(params.gateEndH) + ' ' + fixed6(params.gateStartV) + ' '
        + fixed6(params.gateEndV) + '\n';
    out += fixed6(params.sampleRate) + ' ' + QByteArray::number(params.smoothingH) + ' '
        + QByteArray::number(params.smoothingV) + '\n';
}

QByteArray projectText(const SchematicModel& model)
{
    QByteArray out(projectHeaderLine());
    auto item = [&out](const CanvasObject& o) {
        const char letter = kindLetter(o.kind);
        // A kind without a letter is not written. For a part, the false result also skips the
        // driver block below.
        if (!letter)
            return false;
        out += letter;
        out += ' ';
        out += QByteArray::fromStdString(o.toLine());
        out += '\n';
        return true;
    };
    // Draw-list order: parts, wires, grounds (junction markers are never written).
    for (const auto& p : model.parts) {
        // Only drivers have further lines, and the test on kind is what makes the cast below
        // valid.
        if (!item(*p) || p->kind != KindDriver)
            continue;
        const auto& d = static_cast<const CanvasDriver&>(*p);
        out += "@ " + QByteArray::number(d.color.red()) + ' ' + QByteArray::number(d.color.green()) + ' '
            + QByteArray::number(d.color.blue()) + '\n';
        if (d.params.imported) {
            out += "$ 1\n";
            appendImportBlock(out, d.params);
        } else {
            out += "$ 0\n";
        }
        // Each list is a count followed by that many paths, H before V. Two H files, no V files
        // and no impedance file give "2", the two paths, "0" and "0".
        for (const QStringList* files : {&d.hFiles, &d.vFiles}) {
            out += QByteArray::number(files->size()) + '\n';
            for (const QString& f : *files)
                out += pathForFile(f) + '\n';
        }
        if (d.impFile.isEmpty())
            out += "0\n";
        else
            out += "1\n" + pathForFile(d.impFile) + '\n';
    }
    for (const auto& w : model.wires)
        item(*w);
    for (const auto& g : model.grounds)
        item(*g);
    return out;
}

} // namespace

namespace {

// At the end of the input line keeps its old text, so callers have to test the result.
bool nextLine(LineScanner& in, std::string& line)
{
    std::string_view v;
    if (!in.next(v))
        return false;
    line.assign(v.data(), v.size());
    return true;
}

} // namespace

void writeImportParams(const IrImportParams& params, QByteArray& out)
{
    appendImportBlock(out, params);
}

// Fills params as it goes: after -1 the fields from earlier lines keep their new values. Gates,
// rate and smoothing pass through locals, so each of those lines is taken whole or not at all. The
// imported mark is set here only once every line has been read.
int readImportParams(IrImportParams& params, LineScanner& in, const std::string& driverName)
{
    std::string line;
    if (!nextLine(in, line))
        return -1;
    params.batchFile = pathFromFile(line);

    int count = 0;
    if (!nextLine(in, line) || !leadingInt(line, count) || count < 0)
        return -1;
    params.format.clear();
    // Nothing is reserved from count, so a count larger than the lines present simply ends in -1
    // at the first missing or unreadable entry. A count of 0 is valid and leaves the list empty.
    for (int k = 0; k < count; ++k) {
        FormatEntry e;
        if (!nextLine(in, line) || !Fields(line).integer(e.type).number(e.value).ok())
            return -1;
        params.format.push_back(e);
    }

    double gates[4];
    if (!nextLine(in, line) || !Fields(line).number(gates[0]).number(gates[1]).number(gates[2]).number(gates[3]).ok())
        return -1;
    params.gateStartH = gates[0];
    params.gateEndH = gates[1];
    params.gateStartV = gates[2];
    params.gateEndV = gates[3];

    double rate = 0.0;
    int smoothH = 0;
    int smoothV = 0;
    if (!nextLine(in, line) || !Fields(line).number(rate).integer(smoothH).integer(smoothV).ok())
        return -1;
    params.sampleRate = rate;
    params.smoothingH = smoothH;
    params.smoothingV = smoothV;

    // repeatImports builds the key of the driver's impedance curve from this shortened name.
    params.driverName = driverName.substr(0, MaxNameLength);
    params.imported = true;
    return 0;
}

int saveProject(const SchematicModel& model, const QString& path, QString* error)
{
    const QByteArray text = projectText(model);
    // Written beside the target and renamed over it: a failed save leaves the old file whole.
    QSaveFile file(path);
    // Unbuffered, so that a failing write is seen here and not lost in a flush inside commit().
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = QStringLiteral("Cannot create '%1': %2").arg(path, file.errorString());
        return -1;
    }
    // A short write counts as a failure just like -1. The error text is taken before
    // cancelWriting, which drops the temporary file.
    if (file.write(text) != text.size()) {
        if (error)
            *error = QStringLiteral("Cannot write '%1': %2").arg(path, file.errorString());
        file.cancelWriting();
        return -1;
    }
    // The target is replaced only here, so success can be reported only after this call.
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write '%1': %2").arg(path, file.errorString());
        return -1;
    }
    return 0;
}

namespace {

// The next line that holds something, for count lines (a count is read like "%d\n", which
// skips blank lines before it).
bool nextCountLine(LineScanner& in, std::string& line)
{
    // Only blank lines are passed over. Any other text is returned even when it is no number, and
    // the caller decides what it counts as.
    while (nextLine(in, line)) {
        if (line.find_first_not_of(" \t\r\v\f") != std::string::npos)
            return true;
    }
    return false;
}

// A missing, unreadable or negative count gives 0, so the result can be used directly as a loop
// limit. eof tells the missing line apart: "abc" gives 0 with eof false.
int readCount(LineScanner& in, std::string& line, bool& eof)
{
    eof = !nextCountLine(in, line);
    int n = 0;
    if (eof || !leadingInt(line, n) || n < 0)
        return 0;
    return n;
}

// Takes the next count lines as they are, blank ones included. If the file ends first the list is
// shorter: a count of 2 with one line left gives one path.
QStringList readPaths(LineScanner& in, int count)
{
    QStringList paths;
    std::string line;
    for (int k = 0; k < count && nextLine(in, line); ++k)
        paths.push_back(pathFromFile(line));
    return paths;
}

// What the driver reading needs from loadProject, whose local lists the two pointers refer to.
// They are never null there, and the context is valid only during that call.
struct DataContext {
    ReadTarget responses;
    ReadTarget impedances;
    QString projectDir;
    std::vector<ReadProblem>* problems;
    std::vector<ConversionReport>* conversions;
};

// For the problems from `first` on: what the converter would make of the files refused for
// their layout, read as the kind they are attached as.
void previewConversions(const DataContext& ctx, std::size_t first, DataKind kind)
{
    // The caller notes the list's size before reading a group of files and passes it as first, so
    // the loop sees only the problems of that group.
    for (std::size_t i = first; i < ctx.problems->size(); ++i) {
        const ReadProblem& p = (*ctx.problems)[i];
        if (p.cause != ReadProblem::Cause::Format)
            continue;
        ConvertOptions options;
        options.kind = kind;
        options.angleFromName = kind == DataKind::Response;
        ConversionReport report;
        if (previewConversion(resolveDataPath(p.path, ctx.projectDir), options, report)) {
            // The preview ran on the resolved path. The stored one is put back because
            // conversionOf compares it with the path in the problem.
            report.problem.path = p.path;
            ctx.conversions->push_back(report);
        }
    }
}

// Reads the lines after a "D" item line and appends the driver; anyImport is set when the
// driver has "$ 1". False when the file ends inside the colour or import lines: the driver is
// dropped and reading ends.
bool readDriverBlock(SchematicModel& model, LineScanner& in, const char* itemText, const DataContext& ctx,
                     bool& anyImport)
{
    auto driver = std::make_unique<CanvasDriver>(itemText, &model.driverRegistry);
    std::string line;
    if (!nextLine(in, line))
        return false;
    // The colour line is optional. When it is absent, line still holds unhandled text and goes on
    // to the '$' test; when present, the next line is fetched first.
    if (!line.empty() && line[0] == '@') {
        int rgb[3];
        // The size test keeps substr(2) from starting beyond the text. An unreadable colour leaves
        // the driver's own, and values are clamped: "300 -5 20" becomes 255, 0, 20.
        if (line.size() > 2 && Fields(std::string_view(line).substr(2)).integer(rgb[0]).integer(rgb[1]).integer(rgb[2]).ok())
            driver->setColor(QColor(qBound(0, rgb[0], 255), qBound(0, rgb[1], 255), qBound(0, rgb[2], 255)));
        if (!nextLine(in, line))
            return false;
    }
    if (!line.empty() && line[0] == '$') {
        int flag = 0;
        // Only the flag 1 is followed by import lines. With another value the next filled line is
        // already the H count.
        if (line.size() > 2 && leadingInt(std::string_view(line).substr(2), flag) && flag == 1) {
            IrImportParams params;
            readImportParams(params, in, driver->name8());
            params.color = driver->color;
            driver->params = params;
            anyImport = true;
        }
        if (!nextCountLine(in, line))
            return false;
    }
    // The H count is already in line, so it is parsed here and not through readCount, which would
    // fetch another line.
    int hCount = 0;
    if (!leadingInt(line, hCount) || hCount < 0)
        hCount = 0;
    driver->hFiles = readPaths(in, hCount);
    bool eof = false;
    // From the counts on, a file that ends early no longer drops the driver: it keeps the paths
    // read so far, and the missing lists stay empty.
    driver->vFiles = readPaths(in, readCount(in, line, eof));
    const int impCount = eof ? 0 : readCount(in, line, eof);
    if (impCount > 0 && nextLine(in, line))
        driver->impFile = pathFromFile(line);

    // Ownership passes to the model here and driver is empty afterwards, so the data files are
    // loaded through the returned pointer.
    auto* d = static_cast<CanvasDriver*>(model.addPart(std::move(driver)));
    // These sizes split the problems by kind. With 3 problems on entry and 2 from the response
    // files, the first preview covers indexes 3 and 4 and the impedance preview starts at 5.
    const std::size_t first = ctx.problems->size();
    if (!d->hFiles.isEmpty())
        loadResponseFiles(*d, d->hFiles, 'H', ctx.responses, ctx.problems, ctx.projectDir);
    if (!d->vFiles.isEmpty())
        loadResponseFiles(*d, d->vFiles, 'V', ctx.responses, ctx.problems, ctx.projectDir);
    previewConversions(ctx, first, DataKind::Response);
    const std::size_t responses = ctx.problems->size();
    if (!d->impFile.isEmpty())
        loadImpedanceFile(*d, d->impFile, ctx.impedances, ctx.problems, ctx.projectDir);
    previewConversions(ctx, responses, DataKind::Impedance);
    return true;
}

// Repeats the impulse-response import of every driver marked as imported, in part-list order,
// into the simulation's stores. Batch paths are resolved like data paths; the curves get the
// driver's colour and label and keep the stored path, as curves read from data files do.
void repeatImports(const SchematicModel& model, Simulation& sim, const QString& projectDir,
                   std::vector<ReadProblem>& problems)
{
    FftWorkspace workspace; // shared by all drivers, released on return
    ResponseStore series;
    for (const auto& p : model.parts) {
        if (p->kind != KindDriver)
            continue;
        const auto& driver = static_cast<const CanvasDriver&>(*p);
        if (!driver.params.imported)
            continue;
        // Works on a copy, so the resolved batch path never replaces the stored one that a later
        // save writes.
        IrImportParams params = driver.params;
        params.batchFile = resolveDataPath(params.batchFile, projectDir);
        // One store serves every driver. Without clearing it, the marking below would give this
        // driver's colour and label to the curves of the driver before.
        series.clear();
        ReadProblem problem;
        // A failed batch is reported under its stored path, and the remaining drivers are still
        // imported.
        if (readIrBatch(workspace, params, series, &problem) != 0) {
            // A file shorter than 100 ms is not among these: it is read, the rest counts as 0.
            problem.path = driver.params.batchFile;
            problems.push_back(problem);
            continue;
        }
        processImpulseResponses(workspace, params, series, sim.measurementStore, sim.impedanceStore, sim.grid());

        const std::string stored = QFile::encodeName(driver.params.batchFile).toStdString();
        auto mark = [&](ResponseCurve* c) {
            if (!c)
                return;
            c->colour = driver.color;
            c->name = driver.label;
            c->sourcePath = stored;
        };
        // The keys come from series, but the curves to mark are those in the simulation's store. A
        // key with no curve there is skipped by the null test in mark.
        for (const auto& entry : series.curves())
            mark(sim.measurementStore.find(entry.first));
        mark(sim.impedanceStore.find(keys::impedance(params.driverName)));
    }
}

} // namespace

// Returns -1 only when the file cannot be opened, before model or simulation is touched.
// Measurement files that fail are listed in report and the result is still 0.
int loadProject(SchematicModel& model, Simulation& sim, const QString& path, LoadReport* report,
                const RecalcHooks& hooks)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (report)
            report->error = QStringLiteral("Cannot open '%1': %2").arg(path, file.errorString());
        return -1;
    }
    // Collected locally even without a report, because the driver reading needs both lists.
    std::vector<ReadProblem> problems;
    std::vector<ConversionReport> conversions;
    const DataContext ctx{ReadTarget{sim.measurementStore, sim.grid(), sim.SPLref()},
                          ReadTarget{sim.impedanceStore, sim.grid(), sim.SPLref()}, QFileInfo(path).absolutePath(),
                          &problems, &conversions};

    LineScanner in(file);
    std::string line;
    nextLine(in, line); // header: any content
    bool anyImport = false;
    bool stop = false;
    while (!stop && nextLine(in, line)) {
        if (line.empty())
            continue;
        const char letter = line[0];
        // Points into line, which stays unchanged until the next turn of the loop, since
        // readDriverBlock reads into a string of its own.
        const char* rest = line.c_str() + 1;
        switch (letter) {
        case 'R':
        case 'C':
        case 'L':
        case 'S':
            model.addPart(std::make_unique<CanvasPart>(letterKind(letter), rest));
            break;
        case 'W':
            model.addWire(std::make_unique<CanvasWire>(rest));
            break;
        case 'G':
            model.addGround(std::make_unique<CanvasGround>(rest));
            break;
        case 'D':
            if (!readDriverBlock(model, in, rest, ctx, anyImport)) {
                stop = true; // the file ended inside the driver's colour or import lines
                continue;
            }
            break;
        // A line with an unknown letter is skipped and reading goes on.
        default:
            break;
        }
    }
    file.close();

    // Has to wait until all parts are in the model, and has to come before updateDisplay so that
    // the imported curves are covered as well.
    if (anyImport)
        repeatImports(model, sim, ctx.projectDir, problems);
    updateDisplay(sim.measurementStore, sim.SPLref());
    updateDisplay(sim.impedanceStore, sim.SPLref());
    if (report) {
        // Moved out only now because repeatImports may still have added problems.
        report->dataFiles = std::move(problems);
        report->conversions = std::move(conversions);
    }
    recalculate(model, sim, true, hooks);
    return 0;
}

// Gives the first match. The pointer leads into conversions and is valid only while that list is
// unchanged.
const ConversionReport* LoadReport::conversionOf(const QString& path) const
{
    for (const ConversionReport& c : conversions) {
        if (c.problem.path == path)
            return &c;
    }
    return nullptr;
}

// Sorts the entries into two texts in one pass, so that notes follow the unread files whatever
// their order in the report. Each entry brings its own leading line break, and the blank line
// between the groups appears only when both exist.
QString dataFilesMessage(const LoadReport& report)
{
    QString unread;
    QString notes;
    for (const ReadProblem& p : report.dataFiles) {
        if (p.isNote()) {
            notes += QLatin1Char('\n') + p.text();
            continue;
        }
        unread += QLatin1Char('\n') + p.text();
        if (report.conversionOf(p.path))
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
