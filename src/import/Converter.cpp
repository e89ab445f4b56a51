/*
 * Turns the text of one measurement table into curve files of frequency, level and phase: one per
 * angle, or a single one for an impedance or a plain table. convertText works in memory: it
 * parses, settles the kind, picks columns, filters rows and builds each curve's text, computing a
 * minimum phase where there is no phase column. convertFile adds reading the input, checking the
 * target paths and writing. The helpers share one Conversion, whose report they fill as they go; a
 * refusal is recorded there as an error and ends the run.
 */
#include "Converter.h"

#include "engine/MeasurementFiles.h"
#include "engine/NumberText.h"
#include "import/AngleHeader.h"
#include "import/MinimumPhase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

namespace qb {

namespace {

// Brings dB to the natural-log scale that computedPhase also uses for impedances: 20 dB becomes
// 2.3026, which is ln 10.
constexpr double DbToNeper = 0.11512925464970229; // ln(10) / 20

// The columns of one output curve.
struct CurveColumns {
    // Column 0 is the frequency, so a plain table has its values in column 1.
    int level = 1;
    int phase = -1;    // -1: computed from the level
    std::string angle; // label in the output name; empty for impedances
    char plane = 'h';
    QString source;    // the column names, for the header line; empty for plain tables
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
    // Room enough: with 17 digits the longest text has 24 characters, counting sign, point and
    // exponent.
    char buf[40];
    // Example: 1000.001, 1000.002, 1000.003 after 999.5. The first is written as 1000; the second
    // would also give 1000, not above the last one, so it gets a seventh digit and becomes
    // 1000.002.
    for (int precision = 6;; ++precision) {
        const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, precision);
        double written = 0.0;
        // The text is read back because a reader of the file sees the rounded number, and it is
        // those numbers that must ascend. The bound from the next frequency matters too: 1000.006
        // before 1000.01 would round up to 1000.01 and leave the next one no room.
        std::from_chars(buf, result.ptr, written);
        if ((written > previousWritten && written < next) || precision >= 17) {
            out.append(buf, static_cast<int>(result.ptr - buf));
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
        // The cast keeps the bytes of multi-byte UTF-8 characters, which are negative where char
        // is signed, from passing as control characters. A line break left in a file or column
        // name would split the header line.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    }
    return bytes;
}

QString columnName(const TextTable& table, int column)
{
    const std::string& n = table.columnNames[static_cast<std::size_t>(column)];
    return QStringLiteral("'%1'").arg(QString::fromUtf8(n.data(), static_cast<int>(n.size())));
}

// The kind asked for, else from the extension or the header words.
DataKind chooseKind(const QString& inputPath, const TextTable& table, const ConvertOptions& options, QString& reason)
{
    if (options.kind) {
        reason = QStringLiteral("as asked");
        return *options.kind;
    }
    if (QFileInfo(inputPath).suffix().compare(QLatin1String("zma"), Qt::CaseInsensitive) == 0) {
        reason = QStringLiteral("extension .zma");
        return DataKind::Impedance;
    }
    // Splitting at non-letters and comparing whole words finds the unit in "Z(Ohm)" but does not
    // match "ohmic".
    static const QRegularExpression nonLetters(QStringLiteral("[^A-Za-z]+"));
    for (const std::string& line : table.headerLines) {
        const QString text = QString::fromUtf8(line.data(), static_cast<int>(line.size()));
        // Greek capital omega and the ohm sign look alike but are two code points, so both are
        // tried.
        for (const QChar omega : {QChar(0x03A9), QChar(0x2126)}) {
            if (text.contains(omega)) {
                reason = QStringLiteral("header sign '%1'").arg(omega);
                return DataKind::Impedance;
            }
        }
        for (const QString& word : text.split(nonLetters, Qt::SkipEmptyParts)) {
            for (const char* name : {"ohm", "ohms", "impedance"}) {
                if (word.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
                    reason = QStringLiteral("header word '%1'").arg(word);
                    return DataKind::Impedance;
                }
            }
        }
    }
    reason = QStringLiteral("default");
    return DataKind::Response;
}

// One curve per angle when the column names give angles, else one curve from the columns
// frequency, value, [phase, [coherence]].
bool chooseColumns(const TextTable& table, const QFileInfo& input, const ConvertOptions& options,
                   Conversion& conversion, std::vector<CurveColumns>& curves)
{
    ConversionReport& report = conversion.value;
    const bool impedance = report.kind == DataKind::Impedance;
    std::vector<AngleColumns> angles;
    QString problem;
    // Without column names there is nothing to read angles from, and the column count below
    // decides.
    switch (table.columnNames.empty() ? AngleHeader::None : readAngleHeader(table.columnNames, angles, problem)) {
    case AngleHeader::None: break;
    case AngleHeader::Inconsistent: return refuse(conversion, table.columnNamesLine, problem);
    case AngleHeader::Angles: {
        if (impedance)
            return refuse(conversion, table.columnNamesLine,
                          QStringLiteral("the column names give angles, but an impedance has none"));
        QStringList labels;
        for (const AngleColumns& a : angles) {
            const QString source = a.phase >= 0
                ? QStringLiteral("columns %1 and %2").arg(columnName(table, a.level), columnName(table, a.phase))
                : QStringLiteral("column %1").arg(columnName(table, a.level));
            // An angle without a phase column keeps a negative phase index, which makes
            // convertText compute the phase for that curve.
            curves.push_back({a.level, a.phase, a.angle, a.plane, source});
            labels << QString::fromStdString(a.angle);
        }
        report.columnRoles = QStringLiteral("frequency, then %1 angle%2 (%3)")
                                 .arg(angles.size())
                                 .arg(angles.size() == 1 ? QString() : QStringLiteral("s"))
                                 .arg(labels.join(QStringLiteral(", ")));
        if (options.angleFromName)
            report.notes << QStringLiteral("the angles come from the column names, not from the file name");
        // Returns before the check of the column count, so a table with angles may have more than
        // four columns.
        return true;
    }
    }

    const QString value = impedance ? QStringLiteral("impedance") : QStringLiteral("level");
    // The count alone gives the roles here. A fourth column is accepted but no curve refers to it.
    switch (table.columns) {
    case 2: report.columnRoles = QStringLiteral("frequency, %1").arg(value); break;
    case 3: report.columnRoles = QStringLiteral("frequency, %1, phase").arg(value); break;
    case 4: report.columnRoles = QStringLiteral("frequency, %1, phase, coherence (dropped)").arg(value); break;
    default:
        return refuse(conversion, table.lines.front(),
                      QStringLiteral("%1 columns: expected frequency, %2, optionally phase and coherence, or one "
                                     "column per angle with the angle in the column name")
                          .arg(table.columns)
                          .arg(value));
    }
    CurveColumns c;
    // Two columns leave the phase to be computed; with three or four it is column 2.
    c.phase = table.columns >= 3 ? 2 : -1;
    if (impedance) {
        if (options.angleFromName)
            report.notes << QStringLiteral("impedances carry no angle: the one in the file name is not used");
    } else if (!options.angleFromName) {
        // A response without a known angle counts as 0, so its file name ends in _h0.
        c.angle = "0";
    } else {
        // Passes the file name without its folders, so a number in a folder name cannot become the
        // angle.
        c.angle = angleFromPath(input.fileName().toLocal8Bit().toStdString());
        if (c.angle.empty())
            return refuse(conversion, 0, QStringLiteral("the file name holds no number to take the angle from"));
    }
    curves.push_back(c);
    return true;
}

// The rows to use, in ascending frequency; a table that runs from high to low is read from
// the end. Rows at or below 0 Hz, or not above the row kept before, are dropped and listed.
bool ascendingRows(const TextTable& table, Conversion& conversion, std::vector<std::size_t>& kept)
{
    ConversionReport& report = conversion.value;
    const std::size_t rows = table.rows();
    if (rows < 2)
        return refuse(conversion, table.lines.front(),
                      QStringLiteral("only one data line: a curve needs two points or more"));
    // The first and last lines alone decide the direction: 20000, 1000, 20 is read as 20, 1000,
    // 20000.
    report.reversed = table.at(0, 0) > table.at(rows - 1, 0);
    for (std::size_t i = 0; i < rows; ++i) {
        const std::size_t row = report.reversed ? rows - 1 - i : i;
        const double f = table.at(row, 0);
        // Written as a negated test so that a NaN would be dropped as well. The next test compares
        // with the last row kept, not the row before: of 20, 100, 30, 40, 200 both 30 and 40 go.
        // Of equal frequencies the first one read stays, which in a reversed table is the later
        // line of the file.
        if (!(f > 0.0))
            report.nonPositiveLines.push_back(table.lines[row]);
        else if (!kept.empty() && f <= table.at(kept.back(), 0))
            report.backwardLines.push_back(table.lines[row]);
        else
            kept.push_back(row);
    }
    // A reversed table was collected from its end; sorting puts the line numbers back in file
    // order.
    std::sort(report.nonPositiveLines.begin(), report.nonPositiveLines.end());
    std::sort(report.backwardLines.begin(), report.backwardLines.end());
    if (kept.size() < 2)
        return refuse(conversion, 0, QStringLiteral("fewer than two lines left with ascending frequencies above 0 Hz"));
    report.points = kept.size();
    report.firstHz = table.at(kept.front(), 0);
    report.lastHz = table.at(kept.back(), 0);
    return true;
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
        // The logarithm needs a value above 0. rows leads from the index among the kept rows back
        // to the table row, so the message names the right input line.
        if (impedance && !(level[i] > 0.0))
            return refuse(conversion, table.lines[rows[i]],
                          QStringLiteral("an impedance of %1 ohm: a phase needs magnitudes above 0").arg(level[i]));
        logMagnitude[i] = impedance ? std::log(level[i]) : level[i] * DbToNeper;
    }
    phase = minimumPhase(freq, logMagnitude, options.tailLow, options.tailHigh);
    for (double& p : phase) {
        // Must come before the wrapping, since the remainder of an infinity is NaN.
        if (!std::isfinite(p))
            return refuse(conversion, 0, QStringLiteral("the levels are too large to compute a phase"));
        // Wraps to the nearest turn: 270 becomes -90 and 190 becomes -170. A tie can land on
        // either end, as 540 gives -180, so -180 is turned into 180 to have one form for the same
        // angle.
        p = std::remainder(p, 360.0);
        if (p == -180.0)
            p = 180.0;
    }
    report.minimumPhaseTails = QStringLiteral("tails %1 dB/oct low, %2 dB/oct high")
                                   .arg(QString::number(options.tailLow, 'g', 6),
                                        QString::number(options.tailHigh, 'g', 6));
    return true;
}

// Writes every file in full, then renames them all over their targets; on a failure before the
// renames no target is touched.
bool writeAll(const QStringList& paths, const std::vector<ConvertedFile>& files, Conversion& conversion)
{
    ConversionReport& report = conversion.value;
    // A QSaveFile writes to a temporary file until commit. Returning early destroys those
    // collected here uncommitted, which discards their temporary files and leaves the targets as
    // they were.
    std::vector<std::unique_ptr<QSaveFile>> outputs;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const QString& path = paths[static_cast<int>(i)];
        auto out = std::make_unique<QSaveFile>(path);
        const QByteArray& text = files[i].text;
        // A short write counts as a failure. Unbuffered output lets a write error show here,
        // before the first rename.
        if (!out->open(QIODevice::WriteOnly | QIODevice::Unbuffered) || out->write(text) != text.size())
            return refuse(conversion, 0, QStringLiteral("cannot write '%1' (%2)").arg(path, out->errorString()));
        outputs.push_back(std::move(out));
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const QString& path = paths[static_cast<int>(i)];
        if (!outputs[i]->commit())
            return refuse(conversion, 0, QStringLiteral("cannot write '%1' (%2)").arg(path, outputs[i]->errorString()));
        // Noted one by one: if a later commit fails, the files already renamed stay in place and
        // written still lists them.
        report.written << path;
    }
    return true;
}

} // namespace

// With the stem "woofer", plane 'h' and angle "15" a response becomes woofer_h15.frd; an impedance
// becomes woofer.zma, ignoring plane and angle.
QString outputFileName(const QString& stem, char plane, const std::string& angleLabel, DataKind kind)
{
    if (kind == DataKind::Impedance)
        return stem + QStringLiteral(".zma");
    return stem + QLatin1Char('_') + QLatin1Char(plane) + QString::fromStdString(angleLabel) + QStringLiteral(".frd");
}

Result<ConversionReport> convertText(const QByteArray& bytes, const QString& inputPath,
                                     const ConvertOptions& options)
{
    Conversion conversion;
    ConversionReport& report = conversion.value;
    report.input = inputPath;
    // Checked up front, even if the table turns out to bring its own phases.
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
    // Filled in before the steps that may refuse, so a refused input still reports what was read.
    report.encoding = table.encoding;
    report.format = table.format;
    report.columns = table.columns;
    report.headerLines = static_cast<int>(table.headerLines.size());
    report.commentLines = table.commentLines;
    // Has to be set before chooseColumns and computedPhase, which take the kind from the report.
    report.kind = chooseKind(inputPath, table, options, report.kindReason);

    const QFileInfo input(inputPath);
    std::vector<CurveColumns> curves;
    std::vector<std::size_t> rows;
    if (!chooseColumns(table, input, options, conversion, curves) || !ascendingRows(table, conversion, rows))
        return conversion;
    std::vector<double> freq(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        freq[i] = table.at(rows[i], 0);
    // Strips just the last extension: "a.b.txt" gives "a.b". A name such as ".txt" leaves nothing,
    // hence the fallback.
    QString stem = input.completeBaseName();
    if (stem.isEmpty())
        stem = QStringLiteral("converted");

    // Kept apart from the report until each curve is done, so a refusal midway leaves report.files
    // empty.
    std::vector<ConvertedFile> files;
    for (const CurveColumns& c : curves) {
        std::vector<double> level(rows.size());
        std::vector<double> phase(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            level[i] = table.at(rows[i], c.level);
            if (c.phase >= 0)
                phase[i] = table.at(rows[i], c.phase);
        }
        QByteArray text = "* Converted from " + headerText(input.fileName());
        if (!c.source.isEmpty())
            text += ", " + headerText(c.source);
        // computedPhase also sets the tails text, so the header line can quote it only after the
        // call.
        if (c.phase < 0) {
            if (!computedPhase(table, rows, freq, level, options, conversion, phase))
                return conversion;
            text += ". Minimum phase computed from the magnitude (" + headerText(report.minimumPhaseTails) + ')';
        }
        text += '\n';
        // The first frequency has no lower bound and the last no upper one; the infinities make
        // those tests pass.
        double previous = -HUGE_VAL;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            appendFrequency(text, freq[i], i + 1 < rows.size() ? freq[i + 1] : HUGE_VAL, previous);
            text += ' ';
            appendNumber(text, level[i], 6);
            text += ' ';
            appendNumber(text, phase[i], 6);
            text += '\n';
        }
        files.push_back({outputFileName(stem, c.plane, c.angle, report.kind), QString::fromStdString(c.angle), text});
    }
    report.files = std::move(files);
    return conversion;
}

Result<ConversionReport> convertFile(const QString& inputPath, const QString& outDir, const ConvertOptions& options,
                                     QSet<QString>* claimed)
{
    Conversion conversion;
    conversion.value.input = inputPath;
    QFile in(inputPath);
    if (!in.open(QIODevice::ReadOnly)) {
        refuse(conversion, 0, QStringLiteral("cannot be opened (%1)").arg(in.errorString()));
        return conversion;
    }
    const QByteArray bytes = in.readAll();
    // readAll returns what it got before an error, so a partial read shows up only in the error
    // state.
    if (in.error() != QFileDevice::NoError) {
        refuse(conversion, 0, QStringLiteral("read error (%1)").arg(in.errorString()));
        return conversion;
    }
    in.close();
    // Replaces the whole result, including the input path, which convertText sets again.
    // References into the report may be taken only after this.
    conversion = convertText(bytes, inputPath, options);
    if (!conversion.ok())
        return conversion;
    ConversionReport& report = conversion.value;
    const std::vector<ConvertedFile>& files = report.files;

    // Done after the conversion, so a refused input creates no folder. A folder that already
    // exists is fine.
    if (!QDir().mkpath(outDir)) {
        refuse(conversion, 0, QStringLiteral("cannot create the folder '%1'").arg(outDir));
        return conversion;
    }
    // The canonical path resolves symbolic links, so the input is recognised under another name
    // too.
    const QString inputFile = QFileInfo(inputPath).canonicalFilePath();
    QStringList paths;
    for (const ConvertedFile& f : files) {
        const QString path = QDir(outDir).filePath(f.fileName);
        const QFileInfo target(path);
        if (target.exists() && target.canonicalFilePath() == inputFile) {
            refuse(conversion, 0, QStringLiteral("'%1' would replace the input").arg(path));
            return conversion;
        }
        // claimed carries the absolute paths written by earlier calls; with nullptr this check is
        // skipped. The paths are checked before writeAll, so a clash leaves the targets untouched.
        if (claimed && claimed->contains(target.absoluteFilePath())) {
            refuse(conversion, 0, QStringLiteral("'%1' would replace a file written from another input").arg(path));
            return conversion;
        }
        paths << path;
    }
    // The return value is not needed: a failure is already an error in conversion. The files that
    // were renamed are claimed below even then.
    writeAll(paths, files, conversion);
    if (claimed) {
        for (const QString& path : report.written)
            claimed->insert(QFileInfo(path).absoluteFilePath());
    }
    return conversion;
}

} // namespace qb
