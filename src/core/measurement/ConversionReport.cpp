/*
 * Writes a conversion's report as plain text. ConversionReport::text() builds it from top to
 * bottom, a headline first and then lines for the fields that hold something, so a refused
 * conversion still shows what was recorded about its input. conversionText() takes the refusal
 * from the conversion's result, and lineList() keeps long lists of dropped lines short.
 */
#include "ConversionReport.h"

namespace qb {

namespace {

// "line 3" or "lines 3, 4, 9"; the first ten only.
QString lineList(const std::vector<int>& lines)
{
    constexpr std::size_t Shown = 10;
    QStringList numbers;
    for (std::size_t i = 0; i < lines.size() && i < Shown; ++i)
        numbers << QString::number(lines[i]);
    QString text =
        (lines.size() == 1 ? QStringLiteral("line ") : QStringLiteral("lines ")) + numbers.join(QStringLiteral(", "));
    // With 12 lines, ten numbers are followed by ", ... (12 in all)".
    if (lines.size() > Shown)
        text += QStringLiteral(", ... (%1 in all)").arg(lines.size());
    return text;
}

} // namespace

QString ConversionReport::text(const Problem* refusal) const
{
    // A refusal outranks the rest; without one, a filled planned list means the files were not
    // written, so the headline says "can be converted".
    QString t = refusal     ? QStringLiteral("not converted: ") + refusal->text() + QLatin1Char('\n')
        : planned.isEmpty() ? input + QStringLiteral(": converted\n")
                            : input + QStringLiteral(": can be converted\n");
    if (!encoding.isEmpty())
        t += QStringLiteral("  read as %1, %2\n").arg(encoding, format.describe());
    // The kind hangs on the column count too: with no columns recorded, neither line appears.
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
    // Six significant digits: 20000 prints as "20000", 1234567 as "1.23457e+06".
    if (points > 0)
        t += QStringLiteral("  %1 points from %2 Hz to %3 Hz\n")
                 .arg(points)
                 .arg(QString::number(firstHz, 'g', 6), QString::number(lastHz, 'g', 6));
    for (const QString& span : curveSpans)
        t += QStringLiteral("  ") + span + QLatin1Char('\n');
    if (!minimumPhaseTails.isEmpty())
        t += QStringLiteral("  phase: minimum phase computed from the magnitude (%1)\n").arg(minimumPhaseTails);
    for (const QString& note : notes)
        t += QStringLiteral("  note: ") + note + QLatin1Char('\n');
    for (const QString& path : written)
        t += QStringLiteral("  written: ") + path + QLatin1Char('\n');
    for (const QString& name : planned)
        t += QStringLiteral("  would write: ") + name + QLatin1Char('\n');
    return t;
}

QString conversionText(const Result<ConversionReport>& conversion)
{
    // The value is read for a refused conversion too, so a failing result should still carry what
    // its report has gathered.
    return conversion.value.text(conversion.firstError());
}

} // namespace qb
