/*
 * Turns typed text into a strictly positive number, trying the C locale before the caller's, and
 * lets a validator judge input by the same parse.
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

std::optional<double> parsePositiveNumber(const QString& text, const QLocale& locale)
{
    const QString t = text.trimmed();
    // "8.2" reads as 8.2 here whatever the user's locale. "8,2" fails, as the comma is a group
    // separator in C, and gets its second try below.
    std::optional<double> v = readIn(QLocale::c(), t);
    if (!v)
        v = readIn(locale, t);
    if (!v || *v <= 0.0)
        return std::nullopt;
    return v;
}

PositiveNumberValidator::PositiveNumberValidator(QObject* parent) : QValidator(parent) {}

QValidator::State PositiveNumberValidator::validate(QString& input, int&) const
{
    return parsePositiveNumber(input, locale()) ? Acceptable : Intermediate;
}

} // namespace qb
