#pragma once

#include <QString>
#include <cstdio>

namespace qb {

// One number formatted by the C library's printf (whose rounding QString::asprintf does not
// share: "%.2g" of 105 is 1e+02 here, 1.1e+02 there).
template <typename T>
QString printfText(const char* format, T value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return QString::fromLatin1(buf);
}

} // namespace qb
