#include "TextTable.h"

#include "LineScanner.h"
#include "MeasurementFiles.h"

#include <QBuffer>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace qb {

namespace {

// The readings tried, in the order that wins a tie.
constexpr NumberFormat Candidates[] = {
    {'\t', '.', ','}, {'\t', ',', '.'}, {';', '.', ','}, {';', ',', '.'}, {',', '.', 0}, {' ', '.', 0}, {' ', ',', 0},
};
constexpr int CandidateCount = sizeof Candidates / sizeof Candidates[0];

inline bool isBlank(char c) { return c == ' ' || c == '\t'; }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The field without blanks around it and without one pair of double quotes around that.
std::string_view unquoted(std::string_view s)
{
    s = trimmed(s);
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        s = trimmed(s.substr(1, s.size() - 2));
    return s;
}

// True when the line starts, after blanks and an opening quote, with a number: a digit, or a
// sign or point followed by one.
bool startsWithNumber(std::string_view line)
{
    line = trimmed(line);
    if (!line.empty() && line.front() == '"')
        line = trimmed(line.substr(1));
    std::size_t i = 0;
    if (i < line.size() && (line[i] == '+' || line[i] == '-'))
        ++i;
    if (i < line.size() && line[i] == '.')
        ++i;
    return i < line.size() && isDigit(line[i]);
}

// Splits a line into fields: at runs of blanks for ' ', else at the separator outside double
// quotes, each field trimmed. Empty fields at the end (a trailing separator) are dropped.
void splitFields(std::string_view line, char separator, std::vector<std::string_view>& fields)
{
    fields.clear();
    if (separator == ' ') {
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && isBlank(line[i]))
                ++i;
            const std::size_t start = i;
            while (i < line.size() && !isBlank(line[i]))
                ++i;
            if (i > start)
                fields.push_back(line.substr(start, i - start));
        }
        return;
    }
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i < line.size() && line[i] == '"')
            quoted = !quoted;
        if (i == line.size() || (line[i] == separator && !quoted)) {
            fields.push_back(trimmed(line.substr(start, i - start)));
            start = i + 1;
        }
    }
    while (!fields.empty() && fields.back().empty())
        fields.pop_back();
}

// One field as a number under format, independent of the C locale. Thousands separators
// must stand between groups of three digits (1 to 3 before the first). `grouped` tells
// whether one was used. Numbers beyond the range of a double do not read.
bool parseNumber(std::string_view field, const NumberFormat& format, std::string& scratch, double& value, bool& grouped)
{
    const std::string_view s = unquoted(field);
    scratch.clear();
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-')
            scratch += '-';
        ++i;
    }
    int digits = 0;
    int group = -1; // digits since the last thousands separator; -1 before the first
    for (; i < s.size(); ++i) {
        if (isDigit(s[i])) {
            scratch += s[i];
            ++digits;
            if (group >= 0)
                ++group;
        } else if (format.groupMark && s[i] == format.groupMark) {
            if (digits == 0 || (group < 0 ? digits > 3 : group != 3))
                return false;
            group = 0;
        } else {
            break;
        }
    }
    if (group >= 0 && group != 3)
        return false;
    if (i < s.size() && s[i] == format.decimalMark) {
        scratch += '.';
        for (++i; i < s.size() && isDigit(s[i]); ++i) {
            scratch += s[i];
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        scratch += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            scratch += s[i++];
        const std::size_t first = i;
        for (; i < s.size() && isDigit(s[i]); ++i)
            scratch += s[i];
        if (i == first)
            return false;
    }
    if (i != s.size())
        return false;
    double v = 0.0;
    const auto [end, ec] = std::from_chars(scratch.data(), scratch.data() + scratch.size(), v);
    if (ec != std::errc() || end != scratch.data() + scratch.size() || !std::isfinite(v))
        return false;
    value = v;
    grouped = group >= 0;
    return true;
}

// The numbers of a line under format. With `missing` (separators other than blanks) an
// empty field is a missing value, NaN, and a line that holds the separator but a single
// number is a row; otherwise every field must be a number and there must be two or more.
// The first field is always a number. `numbers` counts the fields that are; `groups` those
// that used the thousands separator.
bool readRow(std::string_view line, const NumberFormat& format, bool missing, std::vector<std::string_view>& fields,
             std::string& scratch, std::vector<double>& row, int& numbers, int& groups)
{
    splitFields(line, format.separator, fields);
    const bool cells = missing && format.separator != ' ' && line.find(format.separator) != std::string_view::npos;
    if (fields.empty() || (fields.size() < 2 && !cells))
        return false;
    row.clear();
    numbers = 0;
    groups = 0;
    for (std::string_view field : fields) {
        if (cells && unquoted(field).empty() && !row.empty()) {
            row.push_back(std::nan(""));
            continue;
        }
        double v = 0.0;
        bool grouped = false;
        if (!parseNumber(field, format, scratch, v, grouped))
            return false;
        row.push_back(v);
        ++numbers;
        groups += grouped ? 1 : 0;
    }
    return true;
}

// The text as 8-bit bytes (UTF-8 when it came as UTF-16) without a byte-order mark.
bool decode(const QByteArray& bytes, QByteArray& text, QString& encoding, QString& reason)
{
    const auto startsWith = [&bytes](const char* mark) {
        const int n = static_cast<int>(std::strlen(mark));
        return bytes.size() >= n && std::memcmp(bytes.constData(), mark, static_cast<std::size_t>(n)) == 0;
    };
    if (startsWith("\xEF\xBB\xBF")) {
        text = bytes.mid(3);
        encoding = QStringLiteral("UTF-8 with byte-order mark");
        return true;
    }
    const bool little = startsWith("\xFF\xFE");
    if (little || startsWith("\xFE\xFF")) {
        encoding = little ? QStringLiteral("UTF-16 LE with byte-order mark")
                          : QStringLiteral("UTF-16 BE with byte-order mark");
        if (bytes.size() % 2 != 0) {
            reason = encoding + QStringLiteral(" but an odd number of bytes");
            return false;
        }
        QString s;
        s.reserve(bytes.size() / 2 - 1);
        for (int i = 2; i < bytes.size(); i += 2) {
            const auto a = static_cast<unsigned char>(bytes[i]);
            const auto b = static_cast<unsigned char>(bytes[i + 1]);
            s.append(QChar(static_cast<char16_t>(little ? a | b << 8 : a << 8 | b)));
        }
        text = s.toUtf8();
        return true;
    }
    text = bytes;
    encoding = QStringLiteral("8-bit text");
    return true;
}

QString excerpt(std::string_view line)
{
    constexpr std::size_t Max = 40;
    QString s = QString::fromUtf8(line.data(), static_cast<int>(std::min(line.size(), Max)));
    for (QChar& c : s) {
        if (c.unicode() < 0x20)
            c = QLatin1Char(' ');
    }
    return line.size() > Max ? s + QStringLiteral("...") : s;
}

// The fields of a header line that splits into `columns` fields, without a leading comment
// mark ("# Freq SPL Phase"; "* driver impedance" names no columns); empty when it does not.
std::vector<std::string> columnNames(std::string_view line, const NumberFormat& format, int columns)
{
    std::string_view t = trimmed(line);
    if (t.substr(0, 2) == "//")
        t.remove_prefix(2);
    else if (!t.empty() && std::strchr("*#;'!%", t.front()))
        t.remove_prefix(1);
    std::vector<std::string_view> fields;
    splitFields(t, format.separator, fields);
    if (static_cast<int>(fields.size()) != columns)
        return {};
    std::vector<std::string> names;
    for (std::string_view f : fields)
        names.emplace_back(unquoted(f));
    return names;
}

} // namespace

QString NumberFormat::describe() const
{
    const QString sep = separator == '\t' ? QStringLiteral("tab")
        : separator == ' '                ? QStringLiteral("white space")
                                          : QStringLiteral("'%1'").arg(QLatin1Char(separator));
    QString text = QStringLiteral("separator %1, decimal mark '%2'").arg(sep).arg(QLatin1Char(decimalMark));
    if (groupMark)
        text += QStringLiteral(", thousands separator '%1'").arg(QLatin1Char(groupMark));
    return text;
}

std::vector<std::string> headerFields(std::string_view line, const NumberFormat& format)
{
    std::vector<std::string_view> fields;
    splitFields(trimmed(line), format.separator, fields);
    std::vector<std::string> out;
    for (std::string_view f : fields)
        out.emplace_back(unquoted(f));
    return out;
}

bool readTextTable(const QByteArray& bytes, TextTable& table, Problem& problem)
{
    table = TextTable();
    QByteArray text;
    if (!decode(bytes, text, table.encoding, problem.reason)) {
        problem.line = 0;
        return false;
    }
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);

    // First pass: how many lines each reading takes, and with how many thousands separators.
    int fits[CandidateCount] = {};
    long long groupsUsed[CandidateCount] = {};
    int firstNumeric = 0;
    std::vector<std::string_view> fields;
    std::string scratch;
    std::vector<double> row;
    {
        LineScanner lines(buffer);
        std::string_view line;
        while (lines.next(line)) {
            if (std::memchr(line.data(), '\0', line.size())) {
                problem.line = lines.lineNumber();
                problem.reason =
                    QStringLiteral("holds a NUL byte: binary data, or UTF-16 text without a byte-order mark");
                return false;
            }
            if (!startsWithNumber(line))
                continue;
            if (firstNumeric == 0)
                firstNumeric = lines.lineNumber();
            for (int k = 0; k < CandidateCount; ++k) {
                int numbers = 0;
                int groups = 0;
                if (readRow(line, Candidates[k], true, fields, scratch, row, numbers, groups) && numbers >= 2) {
                    ++fits[k];
                    groupsUsed[k] += groups;
                }
            }
        }
    }
    if (firstNumeric == 0) {
        problem.line = 0;
        problem.reason = QStringLiteral("no line starts with a number");
        return false;
    }
    int best = 0;
    for (int k = 1; k < CandidateCount; ++k) {
        if (fits[k] > fits[best] || (fits[k] == fits[best] && groupsUsed[k] < groupsUsed[best]))
            best = k;
    }
    if (fits[best] == 0) {
        problem.line = firstNumeric;
        problem.reason = QStringLiteral("no line reads as two or more numbers");
        return false;
    }
    table.format = Candidates[best];

    // Second pass: the rows under the chosen reading. Rows with separators may leave cells
    // empty or out at the end: missing values. Rows split at blanks must all be as long.
    const bool cells = table.format.separator != ' ';
    buffer.seek(0);
    LineScanner lines(buffer);
    std::string_view line;
    int firstRowLine = 0;
    int lastHeaderLine = 0;
    bool grouped = false;
    std::vector<std::vector<double>> rows;
    while (lines.next(line)) {
        const bool numeric = startsWithNumber(line);
        int numbers = 0;
        int groups = 0;
        if (numeric && readRow(line, table.format, true, fields, scratch, row, numbers, groups)) {
            if (firstRowLine == 0)
                firstRowLine = lines.lineNumber();
            if (static_cast<int>(row.size()) > table.columns) {
                if (!cells && table.columns > 0) {
                    problem.line = lines.lineNumber();
                    problem.reason = QStringLiteral("%1 columns where line %2 has %3")
                                         .arg(row.size())
                                         .arg(firstRowLine)
                                         .arg(table.columns);
                    return false;
                }
                table.columns = static_cast<int>(row.size());
            } else if (!cells && static_cast<int>(row.size()) != table.columns) {
                problem.line = lines.lineNumber();
                problem.reason = QStringLiteral("%1 columns where line %2 has %3")
                                     .arg(row.size())
                                     .arg(firstRowLine)
                                     .arg(table.columns);
                return false;
            }
            rows.push_back(row);
            table.lines.push_back(lines.lineNumber());
            grouped = grouped || groups > 0;
        } else if (firstRowLine == 0) {
            // A line of numbers but one (a hex word, a number beyond range) is a broken row, not
            // column names: taken for names it would give the columns other meanings.
            if (numeric) {
                splitFields(line, table.format.separator, fields);
                int parsed = 0;
                for (std::string_view field : fields) {
                    double v = 0.0;
                    bool g = false;
                    parsed += parseNumber(field, table.format, scratch, v, g) ? 1 : 0;
                }
                if (fields.size() >= 2 && parsed >= static_cast<int>(fields.size()) - 1) {
                    problem.line = lines.lineNumber();
                    problem.reason = QStringLiteral("'%1' does not read as numbers (%2)")
                                         .arg(excerpt(line), table.format.describe());
                    return false;
                }
            }
            if (!trimmed(line).empty()) {
                table.headerLines.emplace_back(line);
                lastHeaderLine = lines.lineNumber();
            }
        } else if (numeric) {
            problem.line = lines.lineNumber();
            problem.reason =
                QStringLiteral("'%1' does not read as numbers (%2)").arg(excerpt(line), table.format.describe());
            return false;
        } else if (!trimmed(line).empty()) {
            ++table.commentLines;
        }
    }
    table.values.reserve(rows.size() * static_cast<std::size_t>(table.columns));
    for (const std::vector<double>& r : rows) {
        table.values.insert(table.values.end(), r.begin(), r.end());
        table.values.resize(table.values.size() + static_cast<std::size_t>(table.columns) - r.size(), std::nan(""));
    }
    if (!table.headerLines.empty()) {
        table.columnNames = columnNames(table.headerLines.back(), table.format, table.columns);
        if (!table.columnNames.empty())
            table.columnNamesLine = lastHeaderLine;
    }
    if (!grouped)
        table.format.groupMark = 0;
    return true;
}

} // namespace qb
