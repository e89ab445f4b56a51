/*
 * Turns typed text into finite numbers, and typed numbers into text that reads the same in every
 * locale. Parsing goes through readIn, first with the C locale and then with the user's, so the
 * reading with '.' wins when both would succeed. The range overload, the positive shorthand and
 * the validator add only a range test to that.
 */
#include "PositiveNumber.h"

#include <QString>
#include <cmath>

namespace qb {

namespace {

// Group separators are refused: "8,200" must not become 8200 for someone who meant 8.2.
std::optional<double> readIn(QLocale locale, const QString& text)
{
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = locale.toDouble(text, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

std::optional<double> parseNumber(const QString& text, const QLocale& locale)
{
    const QString t = text.trimmed();
    std::optional<double> v = readIn(QLocale::c(), t);
    if (!v)
        v = readIn(locale, t);
    return v;
}

std::optional<double> parseNumber(const QString& text, NumberRange range, const QLocale& locale)
{
    const std::optional<double> v = parseNumber(text, locale);
    // signbit also catches -0, which compares equal to 0.0 and would slip past a test for v < 0.
    if (!v || std::signbit(*v) || (range == NumberRange::Positive && *v == 0.0))
        return std::nullopt;
    return v;
}

std::optional<double> parsePositiveNumber(const QString& text, const QLocale& locale)
{
    return parseNumber(text, NumberRange::Positive, locale);
}

QString storedNumberText(const QString& text, const QLocale& locale)
{
    const QString t = text.trimmed();
    // The typed digits are kept, so "4.70" stays "4.70" instead of being rewritten as "4.7".
    if (readIn(QLocale::c(), t))
        return t;
    if (const std::optional<double> v = readIn(locale, t))
        return QLocale::c().toString(*v, 'g', QLocale::FloatingPointShortest);
    return QString();
}

PositiveNumberValidator::PositiveNumberValidator(QObject* parent, NumberRange range)
    : QValidator(parent)
    , m_range(range)
{ }

QValidator::State PositiveNumberValidator::validate(QString& input, int&) const
{
    return parseNumber(input, m_range, locale()) ? Acceptable : Intermediate;
}

} // namespace qb
