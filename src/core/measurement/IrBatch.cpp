#include "IrBatch.h"

#include "IrImportParams.h"
#include "InputFile.h"
#include "IrProcessing.h"
#include "DriverName.h"
#include "ResponseStore.h"

#include <QFile>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace qb {

namespace {

// Blanks skipped before a field: space, tab, line feed, vertical tab, form feed, carriage return.
inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The leading number of a field (such as "1e-3 V" -> 0.001), independent of the locale;
// 0 when the field does not start like a finite number.
double leadingNumber(const std::string& field)
{
    const char* first = field.data();
    const char* last = first + field.size();
    if (first != last && *first == '+')
        ++first;
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end == first || !std::isfinite(value))
        return 0.0;
    return value;
}

enum class LineStatus { Ok, End, TooLong, NoLineEnd };

// Reads one line including its line end into `line`.
LineStatus readLine(std::FILE* f, std::string& line)
{
    line.clear();
    for (int ch = std::getc(f); ch != EOF; ch = std::getc(f)) {
        line.push_back(static_cast<char>(ch));
        if (ch == '\n')
            return LineStatus::Ok;
        if (static_cast<int>(line.size()) >= IrMaxLineLength)
            return LineStatus::TooLong;
    }
    return line.empty() ? LineStatus::End : LineStatus::NoLineEnd;
}

// Splits a line that ends with '\n' into at most IrMaxFields fields. Returns an empty string
// when the line is good, else the reason.
QString splitLine(const std::string& line, char separator, std::vector<std::string>& fields)
{
    fields.clear();
    std::size_t p = 0;
    while (static_cast<int>(fields.size()) < IrMaxFields) {
        while (p < line.size() && isBlank(line[p]))
            ++p;
        if (p == line.size())
            return fields.empty() ? QStringLiteral("empty line") : QStringLiteral("line ends with a separator");
        const std::size_t start = p;
        while (line[p] != separator && line[p] != '\n')
            ++p;
        if (static_cast<int>(p - start) > IrMaxFieldLength)
            return QStringLiteral("field %1 is longer than %2 characters").arg(fields.size() + 1).arg(IrMaxFieldLength);
        fields.emplace_back(line, start, p - start);
        if (line[p] == '\n')
            break;
        ++p; // the separator
    }
    return QString();
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Which column of the format fills which series.
struct Column {
    int field; // position in the line
    ResponseCurve* series; // owned by the IR store
};

} // namespace

int irSampleCount(double sampleRate) { return static_cast<int>(0.1 * sampleRate + 1.0); }

Result<> readIrBatch(FftWorkspace& workspace, const IrImportParams& params, ResponseStore& irStore)
{
    Result<> result;
    auto fail = [&](int line, const QString& reason) {
        result.error(reason, params.batchFile, line);
        return result;
    };
    if (!isUsableSampleRate(params.sampleRate))
        return fail(0, unusableRateReason(params.sampleRate));

    const int sampleCount = irSampleCount(params.sampleRate);
    const QString name = driverNameText(params.driverName);
    const std::string source = QFile::encodeName(params.batchFile).toStdString();
    std::vector<Column> columns;
    int planeCount[2] = {0, 0}; // columns of plane H, V so far
    for (std::size_t u = 0; u < params.format.size(); ++u) {
        const FormatEntry& entry = params.format[u];
        if (entry.type == ColNone)
            continue;
        std::string key;
        std::optional<Plane> plane;
        int impedanceChannel = 0;
        int angleIndex = -1;
        switch (entry.type) {
        case ColHorizontal:
        case ColVertical:
            plane = entry.type == ColHorizontal ? Plane::H : Plane::V;
            key = keys::measured(params.driverName, *plane, keys::angleLabel(entry.value));
            angleIndex = ++planeCount[entry.type - ColHorizontal];
            break;
        case ColImpCalRef: impedanceChannel = 1; break;
        case ColImpCalLoad: impedanceChannel = 2; break;
        case ColImpMeasRef: impedanceChannel = 3; break;
        case ColImpMeasLoad: impedanceChannel = 4; break;
        default: break;
        }
        if (key.empty())
            key = keys::irSeries(params.driverName, entry.type);
        if (entry.type == ColImpCalLoad)
            workspace.calibrationOhms = entry.value;

        ResponseCurve& c = irStore.curve(key);
        c.kind = CurveKind::TimeSeries;
        c.values.assign(sampleCount, Complex(0.0, 0.0));
        c.valid = false;
        c.sourcePath = source;
        c.colour = params.color;
        c.name = name;
        c.plane = plane;
        c.impedanceChannel = impedanceChannel;
        c.angleIndex = angleIndex;
        columns.push_back({static_cast<int>(u), &c});
    }

    QString why;
    const int fd = openInputDescriptor(params.batchFile, why);
    std::unique_ptr<std::FILE, FileCloser> file(fd >= 0 ? ::fdopen(fd, "r") : nullptr);
    if (!file) {
        if (fd >= 0)
            ::close(fd);
        return fail(0, why.isEmpty() ? QStringLiteral("cannot be opened") : why);
    }

    // A line may lack the last column; that column then reads as 0.
    const int minFields = static_cast<int>(params.format.size()) - 1;
    const double dt = 1000.0 / params.sampleRate;
    const char separator = static_cast<char>(params.separator);
    std::string line;
    std::vector<std::string> fields;
    double t = 0.0;
    int r = 0;
    while (r < sampleCount) {
        const int lineNumber = r + 1;
        const LineStatus status = readLine(file.get(), line);
        if (status == LineStatus::End)
            break;
        if (status == LineStatus::TooLong)
            return fail(lineNumber, QStringLiteral("line is longer than %1 characters").arg(IrMaxLineLength));
        if (status == LineStatus::NoLineEnd)
            return fail(lineNumber, QStringLiteral("line has no line end"));
        const QString reason = splitLine(line, separator, fields);
        if (!reason.isEmpty())
            return fail(lineNumber, reason);
        if (static_cast<int>(fields.size()) < minFields)
            return fail(lineNumber,
                        QStringLiteral("%1 fields, the format needs at least %2").arg(fields.size()).arg(minFields));
        for (const Column& col : columns) {
            const double value = col.field < static_cast<int>(fields.size()) ? leadingNumber(fields[col.field]) : 0.0;
            col.series->values[r] = Complex(t, value);
        }
        ++r;
        t += dt;
    }

    for (const Column& col : columns) {
        // Two columns with one key share a series; count it once.
        if (!col.series->valid)
            col.series->touch();
    }
    // Read, with the rest counting as 0: for information, not a failure.
    if (r < sampleCount)
        result.note(
            QStringLiteral("file ends after %1 of %2 lines; the remaining samples are 0").arg(r).arg(sampleCount),
            params.batchFile);
    return result;
}

} // namespace qb
