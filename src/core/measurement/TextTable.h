#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

struct Problem;

// How the numbers of a table are written.
struct NumberFormat {
    char separator = ' '; // '\t', ';', ',' or ' ' (any run of spaces and tabs)
    char decimalMark = '.'; // '.' or ','
    char groupMark = 0; // thousands separator allowed inside numbers ('.' or ','), 0 for none

    // "separator ';', decimal mark ','" and so on, for reports.
    QString describe() const;
};

// The numbers of a text export: one row per line, `columns` values per row. In tables with a
// separator other than blanks, cells left empty (or out at the end of a line) are missing
// values, NaN; the first column, the frequency, is never missing.
struct TextTable {
    QString encoding; // "UTF-8", "UTF-8 with byte-order mark", "UTF-16 LE with byte-order mark", ...
    NumberFormat format; // groupMark is 0 unless some number used it
    int columns = 0;
    std::vector<double> values; // row by row, `columns` values per row
    std::vector<int> lines; // 1-based line number of each row
    // Text lines before the first row (headers, comments, titles), as UTF-8 without the line end.
    std::vector<std::string> headerLines;
    // The fields of the last header line when it splits into `columns` fields under the
    // detected separator (a leading comment mark removed); empty otherwise.
    std::vector<std::string> columnNames;
    int columnNamesLine = 0; // line number of that header line
    int commentLines = 0; // text lines after the first row, skipped

    std::size_t rows() const { return lines.size(); }
    double at(std::size_t row, int column) const { return values[row * static_cast<std::size_t>(columns) + column]; }
};

// Reads the text of a measurement export as a table. Accepts LF, CR LF and lone CR line ends,
// a UTF-8 byte-order mark and UTF-16 (LE or BE) text with a byte-order mark. A line is a row
// when it reads as numbers; the separator, decimal mark and thousands separator are those
// under which the most lines read as two or more numbers (ties go to the reading that needs
// the fewest thousands separators). Lines that start with anything but a number are text and
// skipped; so are lines before the first row that do not read as numbers. Returns false, with
// problem.line (0 when not tied to a line) and problem.reason set, when the text holds no row,
// binary data, a later line that starts with a number but does not read as numbers, or, in a
// table split at blanks, rows of differing lengths.
bool readTextTable(const QByteArray& bytes, TextTable& table, Problem& problem);

// The fields of a header line under format, unquoted; empty fields at the end dropped.
std::vector<std::string> headerFields(std::string_view line, const NumberFormat& format);

} // namespace qb
