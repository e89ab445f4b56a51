/*
 * Formats on the stack with std::to_chars, which writes no terminator, so the length comes from
 * result.ptr.
 */
#include "NumberText.h"

#include <charconv>

namespace qb {

void appendNumber(QByteArray& out, double value, int precision)
{
    char buf[48];
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, precision);
    out.append(buf, static_cast<int>(result.ptr - buf));
}

} // namespace qb
