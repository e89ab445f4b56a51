#pragma once

#include <QByteArray>

namespace qb {

// Appends value as printf's "%.<precision>g" writes it in the C locale, without printf's
// locale lookups and multi-precision arithmetic (exports write millions of numbers).
void appendNumber(QByteArray& out, double value, int precision);

} // namespace qb
