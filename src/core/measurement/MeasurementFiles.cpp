#include "MeasurementFiles.h"

#include "InputFile.h"
#include "FrequencyGrid.h"
#include "LineScanner.h"
#include "ResponseStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace qb {

namespace {

inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

enum class Conversion { Ok, Missing, NotFinite };

// Plain decimals such as "-12.3456" whose digits form an integer m <= 2^53 with at most
// 22 after the point: m / 10^k is then exact in both operands and rounded once, so the result
// equals the correctly rounded conversion. Returns nullptr for anything else.
const char* plainDecimal(const char* p, const char* end, double& value)
{
    static constexpr double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr std::uint64_t maxExact = std::uint64_t(1) << 53;
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    std::uint64_t m = 0;
    int digits = 0;
    int fraction = -1; // digits after the point; -1 before a point
    for (; p < end; ++p) {
        if (isDigit(*p)) {
            m = m * 10 + static_cast<std::uint64_t>(*p - '0');
            if (m > maxExact)
                return nullptr;
            ++digits;
            if (fraction >= 0 && ++fraction > 22)
                return nullptr;
        } else if (*p == '.' && fraction < 0) {
            fraction = 0;
        } else {
            break;
        }
    }
    if (digits == 0 || (p < end && (*p == 'e' || *p == 'E')))
        return nullptr;
    const double v = static_cast<double>(m) / powersOfTen[fraction > 0 ? fraction : 0];
    value = negative ? -v : v;
    return p;
}

// One number as "%lf" takes it (white space first, an optional sign), independent of the
// C locale. Numbers beyond the range of a double count as not finite.
Conversion readNumber(const char*& p, const char* end, double& value)
{
    while (p < end && isSpace(*p))
        ++p;
    const char* start = p;
    if (start < end && *start == '+') {
        ++start;
        if (start < end && *start == '-')
            return Conversion::Missing;
    }
    if (const char* stop = plainDecimal(start, end, value)) {
        p = stop;
        return Conversion::Ok;
    }
    double v = 0.0;
    const auto [stop, ec] = std::from_chars(start, end, v);
    if (ec == std::errc::invalid_argument)
        return Conversion::Missing;
    p = stop;
    if (ec == std::errc::result_out_of_range || !std::isfinite(v))
        return Conversion::NotFinite;
    value = v;
    return Conversion::Ok;
}

enum class LineKind { Skipped, Data, Short, NotFinite };

// A line is data when its first character is white space or a digit and it is not blank;
// a data line must start with three numbers (frequency, value, phase).
LineKind parseLine(std::string_view line, double (&v)[3])
{
    const char* p = line.data();
    const char* end = p + line.size();
    if (p == end || !(isSpace(*p) || isDigit(*p)))
        return LineKind::Skipped;
    const char* q = p;
    while (q < end && isSpace(*q))
        ++q;
    if (q == end)
        return LineKind::Skipped;
    for (double& x : v) {
        switch (readNumber(p, end, x)) {
        case Conversion::Ok: break;
        case Conversion::Missing: return LineKind::Short;
        case Conversion::NotFinite: return LineKind::NotFinite;
        }
    }
    return LineKind::Data;
}

constexpr double DbToLn = 0.11512925464970229; // ln(10) / 20: 10^(dB / 20) = exp(dB * DbToLn)

enum class ReadStatus { CannotOpen, BadLine, Complete };

// Reads the data lines of path into points, up to the end or the first line that does not
// convert; the error then names it. With a level reference (response files) the values are
// levels in dB and become linear magnitudes 10^((dB - ref) / 20).
ReadStatus readPoints(const QString& path, const double* levelRef, std::vector<ImportPoint>& points,
                      ProblemList& problems)
{
    QFile file;
    const QString why = openInputFile(file, path);
    if (!why.isEmpty()) {
        problems.error(why, path);
        return ReadStatus::CannotOpen;
    }
    LineScanner lines(file);
    std::string_view line;
    double v[3];
    while (lines.next(line)) {
        LineKind kind = parseLine(line, v);
        if (kind == LineKind::Skipped)
            continue;
        if (kind == LineKind::Data && levelRef) {
            v[1] = std::exp((v[1] - *levelRef) * DbToLn);
            if (!std::isfinite(v[1]))
                kind = LineKind::NotFinite;
        }
        if (kind != LineKind::Data) {
            problems.error(kind == LineKind::Short
                               ? QStringLiteral("Format error: fewer than three numbers")
                               : QStringLiteral("Format error: a number is not finite or out of range"),
                           path, lines.lineNumber(), Problem::Kind::FileLayout);
            return ReadStatus::BadLine;
        }
        points.push_back({v[0], v[1], v[2]});
    }
    if (lines.tooLong()) {
        problems.error(
            QStringLiteral("line %1 is longer than %2 MB").arg(lines.lineNumber() + 1).arg(lines.maxLine() >> 20), path,
            lines.lineNumber() + 1);
        return ReadStatus::BadLine;
    }
    if (lines.failed()) {
        problems.error(QStringLiteral("read error (%1)").arg(file.errorString()), path);
        return ReadStatus::BadLine;
    }
    return ReadStatus::Complete;
}

// Why points that were read could not be merged: none at all (another layout: the file was not
// read), or none on the grid (the curve keeps its values).
void mergeProblem(const std::vector<ImportPoint>& points, const QString& path, ProblemList& problems)
{
    if (points.empty())
        problems.error(QStringLiteral("Format error: no line holds three numbers"), path, 0, Problem::Kind::FileLayout);
    else
        problems.warning(QStringLiteral("Merge error: no data within the frequency grid"), path);
}

std::string to8Bit(const QString& text) { return text.toLocal8Bit().toStdString(); }

} // namespace

Result<ResponseCurve*> readResponseFile(const std::string& key, CurveKind kind, const QString& path,
                                        const ReadTarget& target)
{
    Result<ResponseCurve*> result;
    std::vector<ImportPoint> points;
    if (readPoints(path, &target.splRef, points, result) != ReadStatus::Complete)
        return result;

    ResponseCurve& c = target.store.curve(key);
    c.kind = kind;
    c.plane = kind == CurveKind::MeasH ? std::optional<Plane>(Plane::H)
        : kind == CurveKind::MeasV     ? std::optional<Plane>(Plane::V)
                                       : std::nullopt;
    c.sourcePath = to8Bit(path);
    if (mergeOntoGrid(points, c, target.grid) != 0)
        mergeProblem(points, path, result);
    c.touch();
    result.value = &c;
    return result;
}

Result<ResponseCurve*> readImpedanceFile(const std::string& key, const QString& path, const ReadTarget& target)
{
    Result<ResponseCurve*> result;
    std::vector<ImportPoint> points;
    if (readPoints(path, nullptr, points, result) == ReadStatus::CannotOpen)
        return result;

    ResponseCurve& c = target.store.curve(key);
    c.kind = CurveKind::MeasImpedance;
    c.sourcePath = to8Bit(path);
    if (mergeOntoGrid(points, c, target.grid, OutsideSpan::Hold) == 0)
        c.touch();
    else if (result.problems.empty()) // after a format error that error says it all
        mergeProblem(points, path, result);
    result.value = &c;
    return result;
}

Result<> readsAsMeasurement(const QString& path)
{
    Result<> result;
    std::vector<ImportPoint> points;
    if (readPoints(path, nullptr, points, result) == ReadStatus::Complete && points.empty())
        mergeProblem(points, path, result);
    return result;
}

std::string angleFromPath(const std::string& path)
{
    // The file name, also of a path written on another system.
    std::string name = path.substr(path.find_last_of("/\\") + 1);
    // The extension, unless what follows the last point is a number's decimals ("w_-7.5").
    const std::size_t point = name.rfind('.');
    if (point != std::string::npos && point + 1 < name.size()
        && name.find_first_not_of("0123456789", point + 1) != std::string::npos)
        name.resize(point);

    const std::size_t last = name.find_last_of("0123456789");
    if (last == std::string::npos)
        return std::string();
    std::size_t first = last;
    while (first > 0 && (isDigit(name[first - 1]) || name[first - 1] == '-' || name[first - 1] == '.'))
        --first;
    // Leading-number conversion: "12-5" gives 12, a run without a number ("-.5" cut to "-.") 0.
    double angle = 0.0;
    const std::errc ec = std::from_chars(name.data() + first, name.data() + last + 1, angle).ec;
    if (ec == std::errc::invalid_argument)
        angle = 0.0;
    else if (ec == std::errc::result_out_of_range)
        return std::string();
    if (!(angle >= -180.0 && angle <= 360.0))
        return std::string();
    return keys::angleLabel(angle);
}

QString resolveDataPath(const QString& path, const QString& fallbackDir)
{
    if (fallbackDir.isEmpty() || path.isEmpty() || QDir::isAbsolutePath(path) || QFileInfo::exists(path))
        return path;
    const QString candidate = QDir(fallbackDir).filePath(path);
    return QFileInfo::exists(candidate) ? candidate : path;
}

} // namespace qb
