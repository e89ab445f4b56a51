#pragma once

#include <QString>
#include <cstdio>

namespace qb {

// One number formatted into a string with the C library's printf rules (whose rounding
// QString::asprintf does not share: "%.2g" of 105 is 1e+02 here, 1.1e+02 there). Nothing is
// written to any output: labels and dialog fields take the returned text.
template <typename T>
QString printfText(const char* format, T value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return QString::fromLatin1(buf);
}

} // namespace qb
