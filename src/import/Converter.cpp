#include "Converter.h"

#include "import/AngleHeader.h"
#include "import/MinimumPhase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

namespace qb {

namespace {

constexpr double DbToNeper = 0.11512925464970229; // ln(10) / 20

inline bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The columns of one output curve.
struct CurveColumns {
    int level = 1;
    int phase = -1;    // -1: computed from the level
    std::string angle; // label in the output name; empty for impedances
    char plane = 'h';
    QString source;    // the column names, for the header line; empty for plain tables
};

std::vector<ConvertedFile> refuse(ConversionReport& report, int line, const QString& reason)
{
    report.problem.line = line;
    report.problem.reason = reason;
    return {};
}

// "%.<precision>g" in the C locale.
void appendNumber(QByteArray& out, double value, int precision = 6)
{
    char buf[40];
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, precision);
    out.append(buf, static_cast<int>(result.ptr - buf));
}

// A frequency as "%.6g", with more digits when six would not place it above the previous
// written value and below the next frequency: written values then ascend strictly, since with
// 17 digits every double is written exactly.
void appendFrequency(QByteArray& out, double value, double next, double& previousWritten)
{
    char buf[40];
    for (int precision = 6;; ++precision) {
        const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, precision);
        double written = 0.0;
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
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    }
    return bytes;
}

QString tailsText(const ConvertOptions& options)
{
    return QStringLiteral("tails %1 dB/oct low, %2 dB/oct high")
        .arg(QString::number(options.tailLow, 'g', 6), QString::number(options.tailHigh, 'g', 6));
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
    for (const std::string& line : table.headerLines) {
        const QString text = QString::fromUtf8(line.data(), static_cast<int>(line.size()));
        for (const QChar omega : {QChar(0x03A9), QChar(0x2126)}) {
            if (text.contains(omega)) {
                reason = QStringLiteral("header sign '%1'").arg(omega);
                return DataKind::Impedance;
            }
        }
        for (std::size_t i = 0; i < line.size();) {
            std::size_t end = i;
            while (end < line.size() && isLetter(line[end]))
                ++end;
            if (end == i) {
                ++i;
                continue;
            }
            const QString word = QString::fromLatin1(line.data() + i, static_cast<int>(end - i));
            const QString lower = word.toLower();
            if (lower == QLatin1String("ohm") || lower == QLatin1String("ohms") || lower == QLatin1String("impedance")) {
                reason = QStringLiteral("header word '%1'").arg(word);
                return DataKind::Impedance;
            }
            i = end;
        }
    }
    reason = QStringLiteral("default");
    return DataKind::Response;
}

QString lineList(const std::vector<int>& lines)
{
    constexpr std::size_t Shown = 10;
    QStringList numbers;
    for (std::size_t i = 0; i < lines.size() && i < Shown; ++i)
        numbers << QString::number(lines[i]);
    QString text = (lines.size() == 1 ? QStringLiteral("line ") : QStringLiteral("lines ")) + numbers.join(QStringLiteral(", "));
    if (lines.size() > Shown)
        text += QStringLiteral(", ... (%1 in all)").arg(lines.size());
    return text;
}

} // namespace

QString outputFileName(const QString& stem, char plane, const std::string& angleLabel, DataKind kind)
{
    if (kind == DataKind::Impedance)
        return stem + QStringLiteral(".zma");
    return stem + QLatin1Char('_') + QLatin1Char(plane) + QString::fromStdString(angleLabel) + QStringLiteral(".frd");
}

std::vector<ConvertedFile> convertText(const QByteArray& bytes, const QString& inputPath,
                                       const ConvertOptions& options, ConversionReport& report)
{
    report = ConversionReport();
    report.problem.path = inputPath;
    if (!std::isfinite(options.tailLow) || !std::isfinite(options.tailHigh))
        return refuse(report, 0, QStringLiteral("the tail slopes must be finite numbers"));
    TextTable table;
    if (!readTextTable(bytes, table, report.problem))
        return {};
    report.encoding = table.encoding;
    report.format = table.format;
    report.columns = table.columns;
    report.headerLines = static_cast<int>(table.headerLines.size());
    report.commentLines = table.commentLines;
    report.kind = chooseKind(inputPath, table, options, report.kindReason);
    const bool impedance = report.kind == DataKind::Impedance;
    const QFileInfo input(inputPath);
    QString stem = input.completeBaseName();
    if (stem.isEmpty())
        stem = QStringLiteral("converted");

    // Which columns make which curves.
    std::vector<CurveColumns> curves;
    if (!impedance && !table.columnNames.empty()) {
        std::vector<AngleColumns> angles;
        QString problem;
        switch (readAngleHeader(table.columnNames, angles, problem)) {
        case AngleHeader::None: break;
        case AngleHeader::Inconsistent: return refuse(report, table.columnNamesLine, problem);
        case AngleHeader::Angles:
            QStringList labels;
            for (const AngleColumns& a : angles) {
                CurveColumns c{a.level, a.phase, a.angle, a.plane, QString()};
                const auto name = [&table](int column) {
                    const std::string& n = table.columnNames[static_cast<std::size_t>(column)];
                    return QStringLiteral("'%1'").arg(QString::fromUtf8(n.data(), static_cast<int>(n.size())));
                };
                c.source = a.phase >= 0 ? QStringLiteral("columns %1 and %2").arg(name(a.level), name(a.phase))
                                        : QStringLiteral("column %1").arg(name(a.level));
                curves.push_back(c);
                labels << QString::fromStdString(a.angle);
            }
            report.columnRoles = QStringLiteral("frequency, then %1 angle%2 (%3)")
                                     .arg(angles.size())
                                     .arg(angles.size() == 1 ? QString() : QStringLiteral("s"))
                                     .arg(labels.join(QStringLiteral(", ")));
            if (options.angleFromName)
                report.notes << QStringLiteral("the angles come from the column names, not from the file name");
            break;
        }
    }
    if (curves.empty()) {
        const QString value = impedance ? QStringLiteral("impedance") : QStringLiteral("level");
        switch (table.columns) {
        case 2: report.columnRoles = QStringLiteral("frequency, %1").arg(value); break;
        case 3: report.columnRoles = QStringLiteral("frequency, %1, phase").arg(value); break;
        case 4: report.columnRoles = QStringLiteral("frequency, %1, phase, coherence (dropped)").arg(value); break;
        default:
            return refuse(report, table.lines.front(),
                          QStringLiteral("%1 columns: expected frequency, %2, optionally phase and coherence, or "
                                         "one column per angle with the angle in the column name")
                              .arg(table.columns)
                              .arg(value));
        }
        CurveColumns c;
        c.phase = table.columns >= 3 ? 2 : -1;
        if (!impedance) {
            c.angle = "0";
            if (options.angleFromName) {
                c.angle = angleFromPath(input.fileName().toLocal8Bit().toStdString());
                if (c.angle.empty())
                    return refuse(report, 0, QStringLiteral("the file name holds no number to take the angle from"));
            }
        } else if (options.angleFromName) {
            report.notes << QStringLiteral("impedance files carry no angle: the file name's angle is not used");
        }
        curves.push_back(c);
    }

    // The rows in ascending frequency; a file that runs from high to low is read backwards.
    if (table.rows() < 2)
        return refuse(report, table.lines.front(), QStringLiteral("only one data line: a curve needs two points or more"));
    const std::size_t rows = table.rows();
    report.reversed = table.at(0, 0) > table.at(rows - 1, 0);
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < rows; ++i) {
        const std::size_t row = report.reversed ? rows - 1 - i : i;
        const double f = table.at(row, 0);
        if (!(f > 0.0))
            report.nonPositiveLines.push_back(table.lines[row]);
        else if (!kept.empty() && f <= table.at(kept.back(), 0))
            report.backwardLines.push_back(table.lines[row]);
        else
            kept.push_back(row);
    }
    std::sort(report.nonPositiveLines.begin(), report.nonPositiveLines.end());
    std::sort(report.backwardLines.begin(), report.backwardLines.end());
    if (kept.size() < 2)
        return refuse(report, 0, QStringLiteral("fewer than two lines left with ascending frequencies above 0 Hz"));
    std::vector<double> freq(kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i)
        freq[i] = table.at(kept[i], 0);
    report.points = kept.size();
    report.firstHz = freq.front();
    report.lastHz = freq.back();

    std::vector<ConvertedFile> files;
    for (const CurveColumns& c : curves) {
        std::vector<double> level(kept.size());
        std::vector<double> phase(kept.size());
        for (std::size_t i = 0; i < kept.size(); ++i) {
            level[i] = table.at(kept[i], c.level);
            if (c.phase >= 0)
                phase[i] = table.at(kept[i], c.phase);
        }
        QByteArray text = "* Converted from " + headerText(input.fileName());
        if (!c.source.isEmpty())
            text += ", " + headerText(c.source);
        if (c.phase < 0) {
            std::vector<double> logMagnitude(kept.size());
            for (std::size_t i = 0; i < kept.size(); ++i) {
                if (impedance && !(level[i] > 0.0))
                    return refuse(report, table.lines[kept[i]],
                                  QStringLiteral("an impedance of %1 ohm: a phase needs magnitudes above 0")
                                      .arg(level[i]));
                logMagnitude[i] = impedance ? std::log(level[i]) : level[i] * DbToNeper;
            }
            phase = minimumPhase(freq, logMagnitude, options.tailLow, options.tailHigh);
            for (double& p : phase) {
                if (!std::isfinite(p))
                    return refuse(report, 0, QStringLiteral("the levels are too large to compute a phase"));
                p = std::remainder(p, 360.0);
                if (p == -180.0)
                    p = 180.0;
            }
            report.minimumPhaseTails = tailsText(options);
            text += ". Minimum phase computed from the magnitude (" + headerText(report.minimumPhaseTails) + ')';
        }
        text += '\n';
        double previous = -HUGE_VAL;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            appendFrequency(text, freq[i], i + 1 < kept.size() ? freq[i + 1] : HUGE_VAL, previous);
            text += ' ';
            appendNumber(text, level[i]);
            text += ' ';
            appendNumber(text, phase[i]);
            text += '\n';
        }
        files.push_back({outputFileName(stem, c.plane, c.angle, report.kind), QString::fromStdString(c.angle), text});
    }
    return files;
}

bool convertFile(const QString& inputPath, const QString& outDir, const ConvertOptions& options,
                 ConversionReport& report, QSet<QString>* claimed)
{
    QFile in(inputPath);
    if (!in.open(QIODevice::ReadOnly)) {
        report = ConversionReport();
        report.problem = {inputPath, 0, QStringLiteral("cannot be opened (%1)").arg(in.errorString())};
        return false;
    }
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        report = ConversionReport();
        report.problem = {inputPath, 0, QStringLiteral("read error (%1)").arg(in.errorString())};
        return false;
    }
    in.close();
    const std::vector<ConvertedFile> files = convertText(bytes, inputPath, options, report);
    if (!report.converted())
        return false;

    if (!QDir().mkpath(outDir)) {
        refuse(report, 0, QStringLiteral("cannot create the folder '%1'").arg(outDir));
        return false;
    }
    const QString inputFile = QFileInfo(inputPath).canonicalFilePath();
    QStringList paths;
    for (const ConvertedFile& f : files) {
        const QString path = QDir(outDir).filePath(f.fileName);
        const QFileInfo target(path);
        if (target.exists() && target.canonicalFilePath() == inputFile) {
            refuse(report, 0, QStringLiteral("'%1' would replace the input").arg(path));
            return false;
        }
        if (claimed && claimed->contains(target.absoluteFilePath())) {
            refuse(report, 0, QStringLiteral("'%1' would replace a file written from another input").arg(path));
            return false;
        }
        paths << path;
    }

    // Every file is written in full before any replaces its target.
    std::vector<std::unique_ptr<QSaveFile>> outputs;
    for (std::size_t i = 0; i < files.size(); ++i) {
        auto out = std::make_unique<QSaveFile>(paths[static_cast<int>(i)]);
        if (!out->open(QIODevice::WriteOnly | QIODevice::Unbuffered) || out->write(files[i].text) != files[i].text.size()) {
            refuse(report, 0, QStringLiteral("cannot write '%1' (%2)").arg(paths[static_cast<int>(i)], out->errorString()));
            return false;
        }
        outputs.push_back(std::move(out));
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (!outputs[i]->commit()) {
            refuse(report, 0,
                   QStringLiteral("cannot write '%1' (%2)").arg(paths[static_cast<int>(i)], outputs[i]->errorString()));
            return false;
        }
        report.written << paths[static_cast<int>(i)];
        if (claimed)
            claimed->insert(QFileInfo(paths[static_cast<int>(i)]).absoluteFilePath());
    }
    return true;
}

QString ConversionReport::text() const
{
    QString t = converted() ? problem.path + QStringLiteral(": converted\n")
                            : QStringLiteral("not converted: ") + problem.text() + QLatin1Char('\n');
    if (!encoding.isEmpty())
        t += QStringLiteral("  read as %1, %2\n").arg(encoding, format.describe());
    if (columns > 0) {
        t += QStringLiteral("  %1 columns").arg(columns);
        if (!columnRoles.isEmpty())
            t += QStringLiteral(": ") + columnRoles;
        t += QStringLiteral("; %1 header and %2 comment lines skipped\n").arg(headerLines).arg(commentLines);
        t += QStringLiteral("  kind: %1 (%2)\n")
                 .arg(kind == DataKind::Impedance ? QStringLiteral("impedance") : QStringLiteral("response"),
                      kindReason);
    }
    if (reversed)
        t += QStringLiteral("  frequencies run from high to low: read from the last line up\n");
    if (!nonPositiveLines.empty())
        t += QStringLiteral("  dropped %1: frequency not above 0 Hz\n").arg(lineList(nonPositiveLines));
    if (!backwardLines.empty())
        t += QStringLiteral("  dropped %1: frequency repeats or runs backwards\n").arg(lineList(backwardLines));
    if (points > 0)
        t += QStringLiteral("  %1 points from %2 Hz to %3 Hz\n")
                 .arg(points)
                 .arg(QString::number(firstHz, 'g', 6), QString::number(lastHz, 'g', 6));
    if (!minimumPhaseTails.isEmpty())
        t += QStringLiteral("  phase: minimum phase computed from the magnitude (%1)\n").arg(minimumPhaseTails);
    for (const QString& note : notes)
        t += QStringLiteral("  note: ") + note + QLatin1Char('\n');
    for (const QString& path : written)
        t += QStringLiteral("  written: ") + path + QLatin1Char('\n');
    return t;
}

} // namespace qb
