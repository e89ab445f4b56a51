/*
 * Turns the text of a measurement table into frequency, magnitude and phase text, one output per
 * curve. convertText does the work in memory: it parses the bytes, settles the data kind, plans
 * which columns form which curves, then filters rows, obtains a phase and formats each curve. The
 * helpers share one Conversion that carries both report and errors; a helper that refuses records
 * an error there and returns false, and its caller must stop. Previewing and converting a file
 * both read the input first and run the same convertText, so planned names match those written.
 * Writing comes last, after every curve and every target path has passed its checks.
 */
#include "Converter.h"

#include "FileWriting.h"
#include "InputFile.h"
#include "NumberText.h"
#include "AngleHeader.h"
#include "MinimumPhase.h"
#include "MeasurementFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

namespace qb {

namespace {

// Multiplying a level in dB by this gives the natural logarithm of its magnitude: 20 dB becomes
// 2.302585, which is ln 10.
constexpr double DbToNeper = 0.11512925464970229; // ln(10) / 20

// The columns of one output curve.
struct CurveColumns {
    // Column indexes count from 0 here; texts shown to the user add 1. Plain tables keep freq at
    // 0, while side-by-side curves point at their own frequency column.
    int freq = 0;
    int level = 1;
    int phase = -1; // -1: computed from the level
    std::string angle; // label in the output name; empty for impedances and named curves
    std::optional<Plane> plane; // when the column names say so; none: the options' plane
    QString title; // a curve named in the file; empty for angles and plain tables
    QString source; // the column names, for the header line; empty for plain tables
};

using Conversion = Result<ConversionReport>;

// Adds the refusal, an error on the input; false, so that callers can return it.
bool refuse(Conversion& conversion, int line, const QString& reason)
{
    conversion.error(reason, conversion.value.input, line);
    return false;
}

// A frequency as "%.6g", with more digits when six would not place it above the previous
// written value and below the next frequency: written values then ascend strictly, since with
// 17 digits every double is written exactly.
void appendFrequency(QByteArray& out, double value, double next, double& previousWritten)
{
    // Room for 17 digits with sign, point and exponent, so the conversion cannot run out of space.
    char buf[40];
    // Example: 1000.0001, then 1000.0002, then 1000.0003. The first is written as 1000, which lies
    // below the next value. The second would also give 1000 with six or seven digits, which is not
    // above the previous one, so eight digits are used: 1000.0002.
    for (int precision = 6;; ++precision) {
        const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, precision);
        double written = 0.0;
        // The text is parsed back because the order has to hold for what a reader of the file will
        // see, not for the double in memory.
        std::from_chars(buf, result.ptr, written);
        // The limit of 17 digits also ends the loop when the two comparisons cannot be met.
        if ((written > previousWritten && written < next) || precision >= 17) {
            out.append(buf, static_cast<int>(result.ptr - buf));
            // Remembers the rounded value rather than the exact one, since the next line is
            // compared with what was written.
            previousWritten = written;
            return;
        }
    }
}

// Text for a header line: control characters become blanks.
QByteArray headerText(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    for (char& c : bytes) {
        // The cast matters: bytes of multi-byte UTF-8 characters are negative where char is signed
        // and would otherwise count as control characters. Blanking line breaks keeps a name from
        // splitting the header line in two.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    }
    return bytes;
}

QString fromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

// The name of a column, empty when the table names none.
std::string nameOf(const TextTable& table, int column)
{
    // The index is not checked: a table that has names must have one for each column asked about.
    return table.columnNames.empty() ? std::string() : table.columnNames[static_cast<std::size_t>(column)];
}

QString columnName(const TextTable& table, int column)
{
    const std::string n = nameOf(table, column);
    // Without a name the column is shown by its one-based number, so index 2 reads as 3; names are
    // quoted to tell them from numbers.
    return n.empty() ? QStringLiteral("%1").arg(column + 1) : QStringLiteral("'%1'").arg(fromUtf8(n));
}

// The line that names the columns: the column names when the line above the data splits
// into them, else that line itself (a title cannot be told from a header there).
QString columnHeaderLine(const TextTable& table)
{
    if (!table.columnNames.empty()) {
        QStringList names;
        for (const std::string& n : table.columnNames)
            names << fromUtf8(n);
        return names.join(QLatin1Char(' '));
    }
    // The last header line is the one nearest the data; earlier ones are left out on purpose, as
    // chooseKind must not react to titles.
    return table.headerLines.empty() ? QString() : fromUtf8(table.headerLines.back());
}

// The kind asked for, else from the extension or the words of the column header line (a title
// above it does not count: "Woofer (4 Ohm) - Measured Frequency Response" is no impedance).
DataKind chooseKind(const QString& inputPath, const TextTable& table, const ConvertOptions& options, QString& reason)
{
    // The checks run from the strongest evidence to the weakest, and the first hit decides. The
    // reason travels with the kind into the report.
    if (options.kind) {
        reason = QStringLiteral("as asked");
        return *options.kind;
    }
    if (QFileInfo(inputPath).suffix().compare(QLatin1String("zma"), Qt::CaseInsensitive) == 0) {
        reason = QStringLiteral("extension .zma");
        return DataKind::Impedance;
    }
    // Splitting at everything but ASCII letters makes whole words: "Z(Ohm)" yields "Z" and "Ohm",
    // whereas "Bohm" stays one word and does not match.
    static const QRegularExpression nonLetters(QStringLiteral("[^A-Za-z]+"));
    const QString text = columnHeaderLine(table);
    // Unicode has both a Greek capital omega and a separate ohm sign. They are looked for before
    // the split below, which would throw either of them away.
    for (const QChar omega : {QChar(0x03A9), QChar(0x2126)}) {
        if (text.contains(omega)) {
            reason = QStringLiteral("column header sign '%1'").arg(omega);
            return DataKind::Impedance;
        }
    }
    for (const QString& word : text.split(nonLetters, Qt::SkipEmptyParts)) {
        for (const char* name : {"ohm", "ohms", "impedance"}) {
            if (word.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
                reason = QStringLiteral("column header word '%1'").arg(word);
                return DataKind::Impedance;
            }
        }
    }
    reason = QStringLiteral("default");
    return DataKind::Response;
}

// The values of a column where it has them, with their rows.
struct Series {
    // Rows with a value, in table order. The limits start inverted so that the first value
    // replaces both; they stay infinite when the column is empty.
    std::vector<std::size_t> rows;
    double minimum = HUGE_VAL;
    double maximum = -HUGE_VAL;
};

Series seriesOf(const TextTable& table, int column)
{
    Series s;
    for (std::size_t r = 0; r < table.rows(); ++r) {
        // An empty cell is held as NaN.
        const double v = table.at(r, column);
        if (std::isnan(v))
            continue;
        s.rows.push_back(r);
        s.minimum = std::min(s.minimum, v);
        s.maximum = std::max(s.maximum, v);
    }
    return s;
}

// Whether a column after the first holds frequencies too: named so (or as the first column
// is), a copy of the first column, or a second frequency axis beside it (positive, strictly
// monotonic as the first column runs, over two octaves or more of much the same span).
bool isFrequencyColumn(const TextTable& table, int column)
{
    // Names are tried before values because they are the stronger evidence. A column named as
    // phase is ruled out here, since a steadily rising phase could otherwise pass the numeric
    // tests below; names of other roles still go through them.
    const std::string name = nameOf(table, column);
    if (!name.empty()) {
        if (columnRole(name) == ColumnRole::Frequency)
            return true;
        if (QString::compare(fromUtf8(name), fromUtf8(nameOf(table, 0)), Qt::CaseInsensitive) == 0)
            return true;
        if (columnRole(name) == ColumnRole::Phase)
            return false;
    }
    const Series s = seriesOf(table, column);
    // One value alone shows neither a copy nor a direction.
    if (s.rows.size() < 2)
        return false;
    bool copy = true;
    for (std::size_t r : s.rows) {
        const double f = table.at(r, 0);
        // The tolerance is relative: 0.000001 Hz at 1000 Hz. Where the first column is empty the
        // comparison with NaN is false, so the column is then no copy.
        copy = copy && std::fabs(table.at(r, column) - f) <= 1e-9 * std::fabs(f);
    }
    if (copy)
        return true;
    const Series first = seriesOf(table, 0);
    // The direction comes from the ends of the first column, so tables that run from high to low
    // are handled as well.
    const bool rising = table.at(first.rows.back(), 0) > table.at(first.rows.front(), 0);
    for (std::size_t i = 1; i < s.rows.size(); ++i) {
        const double a = table.at(s.rows[i - 1], column);
        const double b = table.at(s.rows[i], column);
        // Equal neighbours fail too, as the run has to be strict.
        if (!(rising ? b > a : b < a))
            return false;
    }
    // Within a factor of 4 either way, that is two octaves. With a first column of 20 to 20000, a
    // second of 10 to 40000 passes. An impedance rising from 4 to 40 ohm fails since 20 exceeds 4
    // times 4, and a level rising from 80 to 95 dB fails the span test below.
    const auto near = [](double a, double b) { return a > 0.0 && b > 0.0 && a <= 4.0 * b && b <= 4.0 * a; };
    return s.minimum > 0.0 && s.maximum >= 4.0 * s.minimum && near(s.minimum, first.minimum)
        && near(s.maximum, first.maximum);
}

// The output title of a named curve in a file name: letters, digits, '-' and '+', others '_'.
QString titleForName(const QString& title)
{
    // A run of other characters gives a single '_' and trailing ones are cut: "Listening Window
    // (dB)" becomes "Listening_Window_dB". Different titles can therefore end up equal, which is
    // why planSideBySide compares them in this form.
    QString out;
    for (const QChar c : title.trimmed()) {
        const bool keep = c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('+');
        if (keep)
            out += c;
        else if (!out.endsWith(QLatin1Char('_')))
            out += QLatin1Char('_');
    }
    while (out.endsWith(QLatin1Char('_')))
        out.chop(1);
    // A title made up of nothing but replaced characters still needs some name.
    return out.isEmpty() ? QStringLiteral("curve") : out;
}

bool isOnAxisTitle(const QString& title)
{
    std::string label;
    std::optional<Plane> plane;
    // Once a title reads as an angle, that angle alone decides and the words below are not looked
    // at.
    if (readAngleTitle(title.toUtf8().toStdString(), label, plane))
        return label == "0";
    const QString t = title.toLower();
    return t.contains(QLatin1String("reference")) || t.contains(QLatin1String("on axis"))
        || t.contains(QLatin1String("on-axis"));
}

// Curves named in the file, one per level column; their on-axis one, when any, is noted.
void nameCurves(std::vector<CurveColumns>& curves, const QStringList& titles, ConversionReport& report)
{
    // Titles and curves run in parallel, entry i of one belonging to entry i of the other. The
    // text is appended to columnRoles, so the caller has to set the beginning of that sentence
    // first.
    report.namedCurves = true;
    for (int i = 0; i < titles.size(); ++i) {
        curves[static_cast<std::size_t>(i)].title = titles[i];
        // The first match is kept; later on-axis titles do not replace it.
        if (report.onAxis < 0 && isOnAxisTitle(titles[i]))
            report.onAxis = i;
    }
    report.columnRoles +=
        QStringLiteral("%1 named curves (%2)").arg(titles.size()).arg(titles.join(QStringLiteral(", ")));
}

// The role of the columns of a table with one frequency column: angles named in the column
// names, curves named there, or frequency, value, [phase, [coherence]].
bool planOneTable(const TextTable& table, const std::vector<int>& values, const QFileInfo& input,
                  const ConvertOptions& options, Conversion& conversion, std::vector<CurveColumns>& curves)
{
    ConversionReport& report = conversion.value;
    const bool impedance = report.kind == DataKind::Impedance;
    if (!table.columnNames.empty()) {
        // The names are rebuilt without the repeated frequency columns: the frequency comes first,
        // then the value columns. Position k in this list is thus table column values[k - 1].
        std::vector<std::string> names = {table.columnNames.front()};
        for (int v : values)
            names.push_back(nameOf(table, v));
        std::vector<AngleColumns> angles;
        QString problem;
        switch (readAngleHeader(names, angles, problem)) {
        case AngleHeader::None: break;
        case AngleHeader::Inconsistent: return refuse(conversion, table.columnNamesLine, problem);
        case AngleHeader::Angles: {
            if (impedance)
                return refuse(conversion, table.columnNamesLine,
                              QStringLiteral("the column names give angles, but an impedance has none"));
            QStringList labels;
            for (const AngleColumns& a : angles) {
                // Maps back from the shortened list to the table. With values {2, 3}, a level at
                // position 2 is values[1], table column 3.
                const int level = values[static_cast<std::size_t>(a.level - 1)];
                const int phase = a.phase >= 0 ? values[static_cast<std::size_t>(a.phase - 1)] : -1;
                const QString source = phase >= 0
                    ? QStringLiteral("columns %1 and %2").arg(columnName(table, level), columnName(table, phase))
                    : QStringLiteral("column %1").arg(columnName(table, level));
                curves.push_back({0, level, phase, a.angle, a.plane, QString(), source});
                labels << QString::fromStdString(a.angle);
            }
            report.columnRoles = QStringLiteral("frequency, then %1 angle%2 (%3)")
                                     .arg(angles.size())
                                     .arg(angles.size() == 1 ? QString() : QStringLiteral("s"))
                                     .arg(labels.join(QStringLiteral(", ")));
            // Angles in the column names win over the file name; the note tells a user who asked
            // for the other.
            if (options.angleFromName)
                report.notes << QStringLiteral("the angles come from the column names, not from the file name");
            return true;
        }
        }
        // Names that are neither angles nor level, phase and coherence, after a frequency
        // column named so: one curve each.
        bool named = values.size() >= 2 && columnRole(table.columnNames.front()) == ColumnRole::Frequency;
        for (int v : values) {
            const std::string n = nameOf(table, v);
            const QString title = fromUtf8(n).trimmed();
            named = named && !title.isEmpty() && columnRole(n) == ColumnRole::Other
                && !title.contains(QLatin1String("coh"), Qt::CaseInsensitive);
        }
        if (named) {
            QStringList titles;
            for (int v : values) {
                // These curves have no phase column, so convertText computes their phase. They all
                // take the angle 0, and the title set by nameCurves keeps their file names apart.
                curves.push_back(
                    {0, v, -1, "0", std::nullopt, QString(), QStringLiteral("column %1").arg(columnName(table, v))});
                titles << fromUtf8(nameOf(table, v)).trimmed();
            }
            report.columnRoles = QStringLiteral("frequency, then ");
            nameCurves(curves, titles, report);
            // An impedance carries no angle; the label would otherwise be passed on with the
            // converted file.
            if (impedance)
                for (CurveColumns& c : curves)
                    c.angle.clear();
            return true;
        }
    }

    const QString value = impedance ? QStringLiteral("impedance") : QStringLiteral("level");
    // From here the position alone gives the meaning: value, then phase, then coherence.
    switch (values.size()) {
    case 1: report.columnRoles = QStringLiteral("frequency, %1").arg(value); break;
    case 2: report.columnRoles = QStringLiteral("frequency, %1, phase").arg(value); break;
    case 3: report.columnRoles = QStringLiteral("frequency, %1, phase, coherence (dropped)").arg(value); break;
    default:
        return refuse(conversion, table.lines.front(),
                      QStringLiteral("%1 columns: expected frequency, %2, optionally phase and coherence, or one "
                                     "column per angle with the angle in the column name")
                          .arg(values.size() + 1)
                          .arg(value));
    }
    // One frequency column plus the values should account for the whole table. With 4 columns and
    // 2 values, one further frequency column was left out.
    if (static_cast<int>(values.size()) + 1 < table.columns)
        report.columnRoles += QStringLiteral(" (columns repeating the frequencies dropped)");
    CurveColumns c;
    c.level = values[0];
    // A third value column is coherence and is used nowhere.
    c.phase = values.size() >= 2 ? values[1] : -1;
    if (impedance) {
        if (options.angleFromName)
            report.notes << QStringLiteral("impedances carry no angle: the one in the file name is not used");
    } else if (!options.angleFromName) {
        c.angle = "0";
    } else {
        // Only the file name is searched, so numbers in folder names cannot be taken for an angle.
        c.angle = angleFromPath(input.fileName().toLocal8Bit().toStdString());
        if (c.angle.empty()) {
            c.angle = "0";
            report.notes << QStringLiteral("the file name holds no angle (a number from -180 to 360): 0 degrees");
        }
    }
    curves.push_back(c);
    return true;
}

// Curves that each have their own frequency column: (frequency, level[, phase]) side by side,
// titled in a line above the column names ("On-Axis", "10°", ... or "Listening Window", ...).
bool planSideBySide(const TextTable& table, const std::vector<int>& starts, Conversion& conversion,
                    std::vector<CurveColumns>& curves)
{
    ConversionReport& report = conversion.value;
    const bool impedance = report.kind == DataKind::Impedance;
    std::vector<std::string> titleRow;
    // How far above the data the title line stands: directly above when there are no column names,
    // otherwise one line higher, above the names.
    const std::size_t above = table.columnNames.empty() ? 1 : 2;
    if (table.headerLines.size() >= above)
        titleRow = headerFields(table.headerLines[table.headerLines.size() - above], table.format);
    const int titleLine = table.lines.front() - static_cast<int>(above);

    QStringList titles;
    for (std::size_t g = 0; g < starts.size(); ++g) {
        const int from = starts[g];
        // A group ends where the next one starts; the last one runs to the end of the table.
        const int to = g + 1 < starts.size() ? starts[g + 1] : table.columns;
        CurveColumns c;
        c.freq = from;
        c.level = -1;
        int unnamed = 0;
        for (int col = from + 1; col < to; ++col) {
            const std::string n = nameOf(table, col);
            const bool phaseNamed = !n.empty() && columnRole(n) == ColumnRole::Phase;
            // The first column not named as phase is the level. A phase may stand on either side
            // of it when named so, or follow it without a name; four unnamed columns thus give
            // frequency, level, phase and one dropped. Once a column has been dropped, no later
            // one is taken as phase.
            if (c.level < 0 && !phaseNamed)
                c.level = col;
            else if (c.phase < 0 && (phaseNamed || n.empty()) && unnamed == 0)
                c.phase = col;
            else
                ++unnamed; // coherence and the like: dropped
        }
        // Four columns are the most a curve can use, its frequency included. A wider group
        // suggests that the grouping is wrong, so it is refused rather than cut.
        if (c.level < 0 || to - from > 4)
            return refuse(conversion, table.columnNamesLine ? table.columnNamesLine : table.lines.front(),
                          QStringLiteral("columns %1 to %2: expected frequency, level, optionally phase and "
                                         "coherence")
                              .arg(from + 1)
                              .arg(to));
        QString title;
        // The title may stand over any column of its group; the first one that is not blank
        // counts.
        for (int col = from; col < to && title.isEmpty(); ++col) {
            if (static_cast<std::size_t>(col) < titleRow.size())
                title = fromUtf8(titleRow[static_cast<std::size_t>(col)]).trimmed();
        }
        // Without a title line the name of the level column may serve, but only if it reads as an
        // angle: an ordinary name such as a unit would not tell the curves apart.
        if (title.isEmpty()) {
            std::string label;
            std::optional<Plane> plane;
            if (readAngleTitle(nameOf(table, c.level), label, plane))
                title = fromUtf8(nameOf(table, c.level)).trimmed();
        }
        if (title.isEmpty())
            return refuse(conversion, table.columnNamesLine ? table.columnNamesLine : table.lines.front(),
                          QStringLiteral("column %1 starts a curve with frequencies of its own, but no line "
                                         "above the data names it")
                              .arg(from + 1));
        c.source = c.phase >= 0 ? QStringLiteral("'%1', columns %2 to %3").arg(title).arg(from + 1).arg(c.phase + 1)
                                : QStringLiteral("'%1', columns %2 and %3").arg(title).arg(from + 1).arg(c.level + 1);
        titles << title;
        curves.push_back(c);
    }

    // The angle reading holds only if every title is an angle. After the first that is not, the
    // remaining labels stay empty, which does no harm because the named branch below sets them all
    // anew.
    bool angles = true;
    for (std::size_t i = 0; i < curves.size(); ++i) {
        std::string label;
        std::optional<Plane> plane;
        angles = angles && readAngleTitle(titles[static_cast<int>(i)].toUtf8().toStdString(), label, plane);
        curves[i].angle = label;
        curves[i].plane = plane;
    }
    for (std::size_t i = 0; i < curves.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            // Equal names would lead to equal output files. The same angle in two planes is
            // allowed since the plane is part of the file name; other titles are compared as they
            // will appear there.
            const bool same = angles ? curves[i].angle == curves[j].angle && curves[i].plane == curves[j].plane
                                     : titleForName(titles[int(i)]) == titleForName(titles[int(j)]);
            if (same)
                return refuse(conversion, titleLine,
                              QStringLiteral("the curves of columns %1 and %2 have the same name '%3'")
                                  .arg(curves[j].freq + 1)
                                  .arg(curves[i].freq + 1)
                                  .arg(titles[int(i)]));
        }
    }
    report.columnRoles = QStringLiteral("side by side, each with its own frequencies, ");
    if (angles) {
        if (impedance)
            return refuse(conversion, titleLine,
                          QStringLiteral("the curves are named by angle, but an impedance has none"));
        QStringList labels;
        // Curves named by angle keep an empty title, so that their file names are built from plane
        // and angle alone.
        for (const CurveColumns& c : curves)
            labels << QString::fromStdString(c.angle);
        report.columnRoles +=
            QStringLiteral("%1 angles (%2)").arg(curves.size()).arg(labels.join(QStringLiteral(", ")));
        return true;
    }
    for (CurveColumns& c : curves)
        c.angle = impedance ? std::string() : std::string("0");
    nameCurves(curves, titles, report);
    return true;
}

// Which columns make which curves.
bool planCurves(const TextTable& table, const QFileInfo& input, const ConvertOptions& options, Conversion& conversion,
                std::vector<CurveColumns>& curves)
{
    // The first column is taken as frequency without any test.
    std::vector<int> starts = {0};
    for (int col = 1; col < table.columns; ++col) {
        if (isFrequencyColumn(table, col))
            starts.push_back(col);
    }
    std::vector<int> values; // the columns that hold no frequencies
    for (int col = 1; col < table.columns; ++col) {
        if (std::find(starts.begin(), starts.end(), col) == starts.end())
            values.push_back(col);
    }
    if (values.empty())
        return refuse(conversion, table.lines.front(), QStringLiteral("every column holds frequencies"));
    // A frequency column right before another one starts no curve.
    std::vector<int> groups;
    // With 5 columns and frequencies in 0, 1 and 3, column 0 is directly followed by another start
    // and is skipped, which leaves the groups 1 and 3.
    for (std::size_t g = 0; g < starts.size(); ++g) {
        const int next = g + 1 < starts.size() ? starts[g + 1] : table.columns;
        if (next > starts[g] + 1)
            groups.push_back(starts[g]);
    }
    if (groups.size() > 1) {
        // The attempt works on a copy, so its errors and partial report vanish if the table can be
        // read as one with a shared frequency column after all.
        Conversion trial = conversion;
        std::vector<CurveColumns> sideBySide;
        if (planSideBySide(table, groups, trial, sideBySide)) {
            conversion = trial;
            curves = std::move(sideBySide);
            return true;
        }
        // Frequency columns that only repeat the first one may also be dropped.
        for (int g : starts) {
            for (std::size_t r = 0; r < table.rows(); ++r) {
                const double v = table.at(r, g);
                // The comparison is exact, empty cells aside. As soon as one axis really differs,
                // dropping it would assign levels to wrong frequencies, so the refusal of the
                // side-by-side attempt stands.
                if (!std::isnan(v) && v != table.at(r, 0)) {
                    conversion = trial;
                    return false;
                }
            }
        }
    }
    // Reached with one group, or with frequency columns that all repeat the first. Only the value
    // columns are handed on, and the first column gives the frequencies.
    return planOneTable(table, values, input, options, conversion, curves);
}

// The rows of a curve, in ascending frequency, where its frequency and value columns hold
// numbers; a table that runs from high to low is read from the end. Rows at or below 0 Hz,
// or not above the row kept before, are dropped and listed.
bool ascendingRows(const TextTable& table, const CurveColumns& c, Conversion& conversion,
                   std::vector<std::size_t>& kept)
{
    ConversionReport& report = conversion.value;
    // The caller passes kept empty. On success it holds at least two rows of strictly ascending
    // frequency, which the phase computation and appendFrequency build on.
    std::vector<std::size_t> present;
    for (std::size_t r = 0; r < table.rows(); ++r) {
        if (!std::isnan(table.at(r, c.freq)) && !std::isnan(table.at(r, c.level)))
            present.push_back(r);
    }
    // Only the two ends decide the direction. The reversal has to come before the filter below,
    // which would otherwise keep just the first row of a descending table.
    if (present.size() >= 2 && table.at(present.front(), c.freq) > table.at(present.back(), c.freq)) {
        std::reverse(present.begin(), present.end());
        report.reversed = true;
    }
    for (std::size_t row : present) {
        const double f = table.at(row, c.freq);
        if (!(f > 0.0))
            report.nonPositiveLines.push_back(table.lines[row]);
        else if (!kept.empty() && f <= table.at(kept.back(), c.freq))
            report.backwardLines.push_back(table.lines[row]);
        else
            kept.push_back(row);
    }
    if (kept.size() < 2) {
        const QString which =
            c.title.isEmpty() && c.source.isEmpty() ? QString() : QStringLiteral(" for %1").arg(c.source);
        return refuse(conversion, 0,
                      QStringLiteral("fewer than two lines left with ascending frequencies above 0 Hz%1").arg(which));
    }
    return true;
}

// The phase column's values at the rows of the level: the same rows take theirs; others are
// interpolated in frequency the shorter way round the circle, held beyond the ends. Empty
// when the column has no value at all.
std::vector<double> phaseAt(const TextTable& table, const CurveColumns& c, const std::vector<std::size_t>& rows,
                            int& interpolated)
{
    interpolated = 0;
    std::vector<std::pair<double, double>> points; // ascending frequency, phase
    // All rows of the table are searched, not just those kept for the level, because some exports
    // put level and phase on different lines.
    for (std::size_t r = 0; r < table.rows(); ++r) {
        const double f = table.at(r, c.freq);
        const double p = table.at(r, c.phase);
        if (!std::isnan(f) && !std::isnan(p) && f > 0.0)
            points.emplace_back(f, p);
    }
    if (points.empty())
        return {};
    // Interpolation needs ascending points whatever way the table runs.
    std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<double> out;
    out.reserve(rows.size());
    for (std::size_t r : rows) {
        const double own = table.at(r, c.phase);
        if (!std::isnan(own)) {
            out.push_back(own);
            continue;
        }
        const double f = table.at(r, c.freq);
        ++interpolated;
        // The first point at or above f; the one before it, if there is one, lies strictly below.
        const auto hi =
            std::lower_bound(points.begin(), points.end(), f, [](const auto& p, double x) { return p.first < x; });
        if (hi == points.begin()) {
            out.push_back(hi->second);
        } else if (hi == points.end()) {
            out.push_back(points.back().second);
        } else {
            const auto& lo = *(hi - 1);
            // No division by zero can occur: lo is below f and hi is not.
            const double t = (f - lo.first) / (hi->first - lo.first);
            // The remainder turns the step into one of at most 180 degrees either way. From 170 at
            // 100 Hz to -170 at 200 Hz the difference of -340 becomes 20, so 150 Hz gets 180;
            // plain interpolation would give 0.
            out.push_back(lo.second + std::remainder(hi->second - lo.second, 360.0) * t);
        }
    }
    return out;
}

// The minimum phase (degrees, within -180 ... 180) of the levels (dB) or impedances (ohm).
bool computedPhase(const TextTable& table, const std::vector<std::size_t>& rows, const std::vector<double>& freq,
                   const std::vector<double>& level, const ConvertOptions& options, Conversion& conversion,
                   std::vector<double>& phase)
{
    ConversionReport& report = conversion.value;
    const bool impedance = report.kind == DataKind::Impedance;
    std::vector<double> logMagnitude(level.size());
    for (std::size_t i = 0; i < level.size(); ++i) {
        // The logarithm needs a magnitude above zero. Levels in dB are logarithmic already and may
        // have either sign.
        if (impedance && !(level[i] > 0.0))
            return refuse(conversion, table.lines[rows[i]],
                          QStringLiteral("an impedance of %1 ohm: a phase needs magnitudes above 0").arg(level[i]));
        // Both kinds end up as natural logarithms: 6 dB gives about 0.691, the logarithm of a
        // magnitude near 2.
        logMagnitude[i] = impedance ? std::log(level[i]) : level[i] * DbToNeper;
    }
    phase = minimumPhase(freq, logMagnitude, options.tailLow, options.tailHigh);
    for (double& p : phase) {
        // Checked before the folding, since the remainder of an infinite value is NaN and the
        // cause would be lost.
        if (!std::isfinite(p))
            return refuse(conversion, 0, QStringLiteral("the levels are too large to compute a phase"));
        // Folds into one turn, so 270 becomes -90. Both ends of the range mean the same direction;
        // -180 is written as 180 to have one form.
        p = std::remainder(p, 360.0);
        if (p == -180.0)
            p = 180.0;
    }
    report.minimumPhaseTails =
        QStringLiteral("tails %1 dB/oct low, %2 dB/oct high")
            .arg(QString::number(options.tailLow, 'g', 6), QString::number(options.tailHigh, 'g', 6));
    return true;
}

// Sorted, each line once.
void tidyLines(std::vector<int>& lines)
{
    // The sort is required, as unique only removes equal neighbours. Several curves can report the
    // same line.
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
}

// Writes every file in full, then renames them all over their targets; on a failure before the
// renames no target is touched. A link already in the output folder is replaced, never written
// through.
bool writeAll(const QStringList& paths, const std::vector<ConvertedFile>& files, Conversion& conversion)
{
    ConversionReport& report = conversion.value;
    // Paths and files must have the same length and order. All outputs stay alive until the last
    // commit, because none may be renamed before every one has been written.
    std::vector<PendingFile> outputs(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const QString why = outputs[i].write(paths[static_cast<int>(i)], files[i].text);
        if (!why.isEmpty())
            return refuse(conversion, 0, why);
    }
    // A failure in this loop leaves the targets renamed before it in place. The written list grows
    // after each success, so it names exactly those.
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const QString why = outputs[i].commit();
        if (!why.isEmpty())
            return refuse(conversion, 0, why);
        report.written << paths[static_cast<int>(i)];
    }
    return true;
}

} // namespace

QString outputFileName(const QString& stem, Plane plane, const std::string& angleLabel, DataKind kind,
                       const QString& curve)
{
    // With the stem "woofer", an impedance gives "woofer.zma", and a curve titled "Listening
    // Window" gives "woofer_Listening_Window.zma". Responses add the plane letter, the angle and
    // ".frd"; for impedances plane and angle are ignored.
    const QString base = curve.isEmpty() ? stem : stem + QLatin1Char('_') + titleForName(curve);
    if (kind == DataKind::Impedance)
        return base + QStringLiteral(".zma");
    return base + QLatin1Char('_') + QLatin1Char(planeFileLetter(plane)) + QString::fromStdString(angleLabel)
        + QStringLiteral(".frd");
}

Result<ConversionReport> convertText(const QByteArray& bytes, const QString& inputPath, const ConvertOptions& options)
{
    Conversion conversion;
    ConversionReport& report = conversion.value;
    report.input = inputPath;
    // Checked first, and also for tables that bring their own phase.
    if (!std::isfinite(options.tailLow) || !std::isfinite(options.tailHigh)) {
        refuse(conversion, 0, QStringLiteral("the tail slopes must be finite numbers"));
        return conversion;
    }
    TextTable table;
    Problem tableProblem;
    if (!readTextTable(bytes, table, tableProblem)) {
        refuse(conversion, tableProblem.line, tableProblem.reason);
        return conversion;
    }
    // Filled in before the planning, so that a refused table still reports how it was read.
    report.encoding = table.encoding;
    report.format = table.format;
    report.columns = table.columns;
    report.headerLines = static_cast<int>(table.headerLines.size());
    report.commentLines = table.commentLines;
    report.kind = chooseKind(inputPath, table, options, report.kindReason);

    const QFileInfo input(inputPath);
    std::vector<CurveColumns> curves;
    if (table.rows() < 2) {
        refuse(conversion, table.lines.front(), QStringLiteral("only one data line: a curve needs two points or more"));
        return conversion;
    }
    if (!planCurves(table, input, options, conversion, curves))
        return conversion;
    // Only the last extension goes: "speaker.v2.txt" gives "speaker.v2". A name such as ".txt"
    // leaves nothing, hence the fallback.
    QString stem = options.stem.isEmpty() ? input.completeBaseName() : options.stem;
    if (stem.isEmpty())
        stem = QStringLiteral("converted");

    // Collected locally and moved into the report at the very end: if any curve is refused, the
    // report holds no files at all.
    std::vector<ConvertedFile> files;
    QStringList spans;
    bool sameSpans = true;
    for (const CurveColumns& c : curves) {
        std::vector<std::size_t> rows;
        if (!ascendingRows(table, c, conversion, rows))
            return conversion;
        std::vector<double> freq(rows.size());
        std::vector<double> level(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            freq[i] = table.at(rows[i], c.freq);
            level[i] = table.at(rows[i], c.level);
        }
        const QString curveName = c.title.isEmpty() ? columnName(table, c.level) : QStringLiteral("'%1'").arg(c.title);
        // Counts over the whole table, including rows dropped for their frequency, because the
        // note is about gaps in the level column.
        int withFrequency = 0;
        int withLevel = 0;
        for (std::size_t r = 0; r < table.rows(); ++r) {
            if (std::isnan(table.at(r, c.freq)))
                continue;
            ++withFrequency;
            withLevel += std::isnan(table.at(r, c.level)) ? 0 : 1;
        }
        if (withLevel < withFrequency)
            report.notes << QStringLiteral("column %1 has values on %2 of %3 lines")
                                .arg(curveName)
                                .arg(withLevel)
                                .arg(withFrequency);

        QByteArray text = "* Converted from " + headerText(input.fileName());
        if (!c.source.isEmpty())
            text += ", " + headerText(c.source);
        std::vector<double> phase;
        if (c.phase >= 0) {
            int interpolated = 0;
            phase = phaseAt(table, c, rows, interpolated);
            if (phase.empty())
                report.notes << QStringLiteral("the phase column %1 holds no value").arg(columnName(table, c.phase));
            else if (interpolated > 0)
                report.notes << QStringLiteral(
                                    "the phase column %1 is empty on %2 of the lines kept: interpolated there")
                                    .arg(columnName(table, c.phase))
                                    .arg(interpolated);
        }
        // Empty either because the curve has no phase column or because that column holds no
        // value. Both are computed, and the header line says so.
        if (phase.empty()) {
            if (!computedPhase(table, rows, freq, level, options, conversion, phase))
                return conversion;
            text += ". Minimum phase computed from the magnitude (" + headerText(report.minimumPhaseTails) + ')';
        }
        text += '\n';
        // Starts below everything, so the first frequency is limited only by the one after it; the
        // last has no upper limit. Each curve starts afresh.
        double previous = -HUGE_VAL;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            appendFrequency(text, freq[i], i + 1 < rows.size() ? freq[i + 1] : HUGE_VAL, previous);
            text += ' ';
            appendNumber(text, level[i], 6);
            text += ' ';
            appendNumber(text, phase[i], 6);
            text += '\n';
        }
        // A plane given by the column names takes precedence over the one in the options.
        files.push_back({outputFileName(stem, c.plane.value_or(options.plane), c.angle, report.kind, c.title),
                         QString::fromStdString(c.angle), text});

        // The first curve sets the totals, later ones widen them to the largest count and the
        // outer frequencies.
        if (files.size() == 1) {
            report.points = rows.size();
            report.firstHz = freq.front();
            report.lastHz = freq.back();
        } else {
            // As long as all curves agree, the totals still equal those of the first, so comparing
            // with them is enough. After a difference the flag stays false whatever the widened
            // totals are.
            sameSpans = sameSpans && rows.size() == report.points && freq.front() == report.firstHz
                && freq.back() == report.lastHz;
            report.points = std::max(report.points, rows.size());
            report.firstHz = std::min(report.firstHz, freq.front());
            report.lastHz = std::max(report.lastHz, freq.back());
        }
        spans << QStringLiteral("%1: %2 points from %3 Hz to %4 Hz")
                     .arg(curveName)
                     .arg(rows.size())
                     .arg(QString::number(freq.front(), 'g', 6), QString::number(freq.back(), 'g', 6));
    }
    tidyLines(report.nonPositiveLines);
    tidyLines(report.backwardLines);
    // The spans per curve are reported only when the common totals would hide a difference.
    if (!sameSpans)
        report.curveSpans = spans;
    report.files = std::move(files);
    return conversion;
}

namespace {

bool readInput(const QString& inputPath, QByteArray& bytes, Conversion& conversion)
{
    // Starts from an empty result, with the input set at once because refuse names it in the
    // error.
    conversion = Conversion();
    conversion.value.input = inputPath;
    QFile in;
    const QString why = openInputFile(in, inputPath);
    if (!why.isEmpty())
        return refuse(conversion, 0, why);
    bytes = in.readAll();
    // The status has to be asked for after reading: the returned bytes alone do not tell an error
    // from a short or empty file.
    if (in.error() != QFileDevice::NoError)
        return refuse(conversion, 0, QStringLiteral("read error (%1)").arg(in.errorString()));
    return true;
}

} // namespace

Result<ConversionReport> previewConversion(const QString& inputPath, const ConvertOptions& options)
{
    Conversion conversion;
    QByteArray bytes;
    if (!readInput(inputPath, bytes, conversion))
        return conversion;
    conversion = convertText(bytes, inputPath, options);
    // Only names are listed and nothing is written. After a refusal there are no files, so the
    // list stays empty.
    for (const ConvertedFile& f : conversion.value.files)
        conversion.value.planned << f.fileName;
    return conversion;
}

// The set claimed, which may be null, carries the absolute paths written by earlier calls, so that
// a batch of inputs does not overwrite its own results. Without it that check is skipped.
Result<ConversionReport> convertFile(const QString& inputPath, const QString& outDir, const ConvertOptions& options,
                                     QSet<QString>* claimed)
{
    Conversion conversion;
    QByteArray bytes;
    if (!readInput(inputPath, bytes, conversion))
        return conversion;
    conversion = convertText(bytes, inputPath, options);
    if (!conversion.ok())
        return conversion;
    ConversionReport& report = conversion.value;
    const std::vector<ConvertedFile>& files = report.files;

    // The folder is created only once the conversion has succeeded, so a refused input leaves none
    // behind.
    if (!QDir().mkpath(outDir)) {
        refuse(conversion, 0, QStringLiteral("cannot create the folder '%1'").arg(outDir));
        return conversion;
    }
    // The canonical path resolves links and relative parts, so the input is recognised even when
    // the output folder reaches it by another way.
    const QString inputFile = QFileInfo(inputPath).canonicalFilePath();
    QStringList paths;
    // Every target is checked before the first is written; one conflict stops them all.
    for (const ConvertedFile& f : files) {
        const QString path = QDir(outDir).filePath(f.fileName);
        const QFileInfo target(path);
        // The canonical path of a file that does not exist is empty, so existence is tested first.
        if (target.exists() && target.canonicalFilePath() == inputFile) {
            refuse(conversion, 0, QStringLiteral("'%1' would replace the input").arg(path));
            return conversion;
        }
        if (claimed && claimed->contains(target.absoluteFilePath())) {
            refuse(conversion, 0, QStringLiteral("'%1' would replace a file written from another input").arg(path));
            return conversion;
        }
        paths << path;
    }
    // The result can be ignored: a failure is already recorded as an error in conversion, which is
    // returned either way.
    writeAll(paths, files, conversion);
    if (claimed) {
        // Done after a failed write too, since files already renamed must be protected from later
        // inputs.
        for (const QString& path : report.written)
            claimed->insert(QFileInfo(path).absoluteFilePath());
    }
    return conversion;
}

} // namespace qb
