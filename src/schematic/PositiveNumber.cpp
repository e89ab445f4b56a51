#include "PositiveNumber.h"

#include <QString>
#include <cmath>

namespace qb {

namespace {

std::optional<double> readIn(const QLocale& locale, const QString& text)
{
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
    QLocale plain = QLocale::c();
    // In the C locale "8,2" would otherwise read as a grouped 82.
    plain.setNumberOptions(QLocale::RejectGroupSeparator);
    std::optional<double> v = readIn(plain, t);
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
