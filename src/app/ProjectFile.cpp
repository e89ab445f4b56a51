#include "ProjectFile.h"

#include "engine/Simulation.h"
#include "import/IrImportParams.h"
#include "schematic/SchematicModel.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <climits>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qb {

namespace {

// Numbers in project files are written the way "%f" writes them in the C locale, whatever the
// process locale is.
QByteArray fixed6(double v) { return QByteArray::number(v, 'f', 6); }

QByteArray pathForFile(const QString& path)
{
    if (path.isEmpty() || QFileInfo(path).isRelative())
        return path.toLocal8Bit();
    return QDir::current().relativeFilePath(path).toLocal8Bit();
}

QString pathFromFile(const std::string& text) { return QString::fromLocal8Bit(text.c_str(), int(text.size())); }

// Leading integer of text (after optional blanks); false when there is none or it does not fit.
bool leadingInt(const char* text, int& out)
{
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        return false;
    out = static_cast<int>(v);
    return true;
}

// Reads up to n doubles separated by white space from text; returns how many were read.
int leadingDoubles(const char* text, double* out, int n)
{
    int k = 0;
    const char* p = text;
    while (k < n) {
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        if (end == p)
            break;
        out[k++] = v;
        p = end;
    }
    return k;
}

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

bool LineReader::next(std::string& line)
{
    line.clear();
    int ch;
    bool any = false;
    while ((ch = std::fgetc(m_file)) != EOF) {
        any = true;
        if (ch == '\n')
            break;
        line.push_back(static_cast<char>(ch));
    }
    if (!any)
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    ++m_line;
    return true;
}

int writeImportParams(const IrImportParams& params, std::FILE* f)
{
    QByteArray out;
    appendImportBlock(out, params);
    return std::fwrite(out.constData(), 1, static_cast<std::size_t>(out.size()), f) == static_cast<std::size_t>(out.size())
        ? 0
        : -1;
}

int readImportParams(IrImportParams& params, LineReader& in, const std::string& driverName)
{
    std::string line;
    if (!in.next(line))
        return -1;
    params.batchFile = pathFromFile(line);

    int count = 0;
    if (!in.next(line) || !leadingInt(line.c_str(), count) || count < 0)
        return -1;
    params.format.clear();
    for (int k = 0; k < count; ++k) {
        int type = 0;
        char* end = nullptr;
        if (!in.next(line))
            return -1;
        const char* s = line.c_str();
        const long t = std::strtol(s, &end, 10);
        if (end == s || t < INT32_MIN || t > INT32_MAX)
            return -1;
        type = static_cast<int>(t);
        double value = 0.0;
        if (leadingDoubles(end, &value, 1) != 1)
            return -1;
        params.format.push_back({type, value});
    }

    double gates[4];
    if (!in.next(line) || leadingDoubles(line.c_str(), gates, 4) != 4)
        return -1;
    params.gateStartH = gates[0];
    params.gateEndH = gates[1];
    params.gateStartV = gates[2];
    params.gateEndV = gates[3];

    if (!in.next(line))
        return -1;
    double rate = 0.0;
    const char* s = line.c_str();
    char* end = nullptr;
    rate = std::strtod(s, &end);
    int smoothH = 0;
    int smoothV = 0;
    if (end == s)
        return -1;
    const char* p = end;
    long v = std::strtol(p, &end, 10);
    if (end == p || v < INT32_MIN || v > INT32_MAX)
        return -1;
    smoothH = static_cast<int>(v);
    p = end;
    v = std::strtol(p, &end, 10);
    if (end == p || v < INT32_MIN || v > INT32_MAX)
        return -1;
    smoothV = static_cast<int>(v);
    params.sampleRate = rate;
    params.smoothingH = smoothH;
    params.smoothingV = smoothV;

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
    if (file.write(text) != text.size()) {
        if (error)
            *error = QStringLiteral("Cannot write '%1': %2").arg(path, file.errorString());
        file.cancelWriting();
        return -1;
    }
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write '%1': %2").arg(path, file.errorString());
        return -1;
    }
    return 0;
}

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The next line that holds something, for count lines (a count is read like "%d\n", which
// skips blank lines before it).
bool nextCountLine(LineReader& in, std::string& line)
{
    while (in.next(line)) {
        if (line.find_first_not_of(" \t\r\v\f") != std::string::npos)
            return true;
    }
    return false;
}

int readCount(LineReader& in, std::string& line, bool& eof)
{
    eof = !nextCountLine(in, line);
    int n = 0;
    if (eof || !leadingInt(line.c_str(), n) || n < 0)
        return 0;
    return n;
}

QStringList readPaths(LineReader& in, int count)
{
    QStringList paths;
    std::string line;
    for (int k = 0; k < count && in.next(line); ++k)
        paths.push_back(pathFromFile(line));
    return paths;
}

struct DataContext {
    ReadTarget responses;
    ReadTarget impedances;
    QString projectDir;
    std::vector<ReadProblem>* problems;
};

// Reads the lines after a "D" item line and appends the driver. False when the file ends
// inside the colour or import lines: the driver is dropped and reading ends.
bool readDriverBlock(SchematicModel& model, LineReader& in, const char* itemText, const DataContext& ctx)
{
    auto driver = std::make_unique<CanvasDriver>(itemText, &model.driverRegistry);
    std::string line;
    if (!in.next(line))
        return false;
    if (!line.empty() && line[0] == '@') {
        const char* p = line.size() > 2 ? line.c_str() + 2 : "";
        int rgb[3];
        int k = 0;
        for (; k < 3; ++k) {
            char* end = nullptr;
            const long v = std::strtol(p, &end, 10);
            if (end == p)
                break;
            rgb[k] = static_cast<int>(qBound(0L, v, 255L));
            p = end;
        }
        if (k == 3)
            driver->setColor(QColor(rgb[0], rgb[1], rgb[2]));
        if (!in.next(line))
            return false;
    }
    if (!line.empty() && line[0] == '$') {
        int flag = 0;
        if (line.size() > 2 && leadingInt(line.c_str() + 2, flag) && flag == 1) {
            IrImportParams params;
            readImportParams(params, in, driver->name8());
            params.color = driver->color;
            driver->params = params;
        }
        if (!nextCountLine(in, line))
            return false;
    }
    int hCount = 0;
    if (!leadingInt(line.c_str(), hCount) || hCount < 0)
        hCount = 0;
    driver->hFiles = readPaths(in, hCount);
    bool eof = false;
    driver->vFiles = readPaths(in, readCount(in, line, eof));
    const int impCount = eof ? 0 : readCount(in, line, eof);
    if (impCount > 0 && in.next(line))
        driver->impFile = pathFromFile(line);

    auto* d = static_cast<CanvasDriver*>(model.addPart(std::move(driver)));
    if (!d->hFiles.isEmpty())
        loadResponseFiles(*d, d->hFiles, 'H', ctx.responses, ctx.problems, ctx.projectDir);
    if (!d->vFiles.isEmpty())
        loadResponseFiles(*d, d->vFiles, 'V', ctx.responses, ctx.problems, ctx.projectDir);
    if (!d->impFile.isEmpty())
        loadImpedanceFile(*d, d->impFile, ctx.impedances, ctx.problems, ctx.projectDir);
    return true;
}

} // namespace

int loadProject(SchematicModel& model, Simulation& sim, const QString& path, LoadReport* report)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(QFile::encodeName(path).constData(), "rb"));
    if (!file) {
        if (report)
            report->error = QStringLiteral("Cannot open '%1': %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return -1;
    }
    std::vector<ReadProblem> problems;
    const DataContext ctx{ReadTarget{sim.measurementStore, sim.grid(), sim.SPLref()},
                          ReadTarget{sim.impedanceStore, sim.grid(), sim.SPLref()}, QFileInfo(path).absolutePath(),
                          &problems};

    LineReader in(file.get());
    std::string line;
    in.next(line); // header: any content
    bool stop = false;
    while (!stop && in.next(line)) {
        if (line.empty())
            continue;
        const char letter = line[0];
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
            if (!readDriverBlock(model, in, rest, ctx)) {
                stop = true; // the file ended inside the driver's colour or import lines
                continue;
            }
            break;
        default:
            break;
        }
    }
    file.reset();

    updateDisplay(sim.measurementStore, sim.SPLref());
    updateDisplay(sim.impedanceStore, sim.SPLref());
    if (report)
        report->dataFiles = std::move(problems);
    return 0;
}

} // namespace qb
