/*
 * Explains in words why a typed part value cannot be accepted; an empty string means there is no
 * problem. Field text is parsed first: a number goes on to the range check of its quantity,
 * anything else to a diagnosis of the likely typing mistake.
 */
#include "PartUnits.h"

#include "PositiveNumber.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace qb {

QString partValueProblem(Quantity q, double typed)
{
    const PartUnit u = unitOf(q);
    const QString unit = QString::fromLatin1(u.symbol);
    // Must come first, since NaN would pass all the comparisons below.
    if (!std::isfinite(typed))
        return QStringLiteral("not a number");
    // Tests the sign bit rather than < 0, so -0.0 is refused too.
    if (std::signbit(typed))
        return QStringLiteral("below 0");
    // Zero is accepted ahead of the lower limit, which applies only to values above it.
    if (typed == 0.0)
        return QString();
    if (typed < u.least)
        return QStringLiteral("below %1 %2 (%3)")
            .arg(u.least)
            .arg(unit,
                 q == Quantity::Capacitance ? QStringLiteral("0 is no capacitor") : QStringLiteral("0 is a short"));
    if (typed > u.most)
        return QStringLiteral("above %1 %2").arg(u.most).arg(unit);
    return QString();
}

QString typedValueProblem(const QString& text, Quantity q, const QLocale& locale)
{
    const QString t = text.trimmed();
    // An empty field is no problem here, whereas typedNumberProblem reports one.
    if (t.isEmpty())
        return QString();
    if (const std::optional<double> v = parseNumber(t, locale)) {
        const QString problem = partValueProblem(q, *v);
        // Range messages start in lower case and are capitalised for display.
        return problem.isEmpty() ? QString() : problem.left(1).toUpper() + problem.mid(1);
    }
    return typedNumberProblem(t, QString::fromLatin1(unitOf(q).symbol), locale);
}

QString typedNumberProblem(const QString& text, const QString& unit, const QLocale& locale)
{
    const QString in = unit.isEmpty() ? QString() : QStringLiteral(", in ") + unit;
    const QString t = text.trimmed();
    if (parseNumber(t, locale))
        return QString();
    if (t.isEmpty())
        return QStringLiteral("Not a number: type e.g. 4.7 or 1e-3") + in;
    // Say what would have been taken: a decimal comma where the point is read, a unit typed
    // after the number, anything else.
    static const QRegularExpression grouped(QStringLiteral("^\\d{1,3}([,.]\\d{3})+([.,]\\d*)?$"));
    // Tested before the decimal comma: an unparsed "1,234" is taken as grouped, while "4,7" lacks
    // the three digits and gets the advice to write 4.7.
    if (grouped.match(t).hasMatch())
        return QStringLiteral("Not a number: no thousands separators");
    QString pointed = t;
    pointed.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.contains(QLatin1Char(',')) && parseNumber(pointed, QLocale::c()))
        return QStringLiteral("Not a number: write %1 with a point").arg(pointed);
    // Measures the leading run of digits, points and signs. For "10 uF" it is 2 long and leaves
    // "uF", so the value alone is asked for. Exponents are not part of the run: "1e3 uF" leaves
    // "e3 uF", which is not all letters, and gets the general message.
    int digits = 0;
    while (digits < t.size()
           && (t[digits].isDigit() || t[digits] == QLatin1Char('.') || t[digits] == QLatin1Char('-')
               || t[digits] == QLatin1Char('+')))
        ++digits;
    const QString after = t.mid(digits).trimmed();
    const bool letters =
        !after.isEmpty() && std::all_of(after.begin(), after.end(), [](QChar c) { return c.isLetter(); });
    if (digits > 0 && letters && parseNumber(t.left(digits), locale))
        return QStringLiteral("Not a number: the value alone") + in;
    return QStringLiteral("Not a number: type e.g. 4.7 or 1e-3") + in;
}

} // namespace qb
