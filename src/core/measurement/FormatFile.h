#pragma once

#include "IrImportParams.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace qb {

// A column format on its own (".fmt"): the entry count on the first line, then one line per
// entry with the type code and the value ("%d %f", C locale), as in a project's import block.
QByteArray formatFileText(const std::vector<FormatEntry>& format);

// Parses the text of a format file into format. Returns false, leaving format unchanged and
// saying why in error ("line 3: ..."), when the count is missing or negative, an entry line is
// missing or does not hold a type code 0 ... 6 and a finite value, or text follows the entries.
bool parseFormatFile(const QByteArray& text, std::vector<FormatEntry>& format, QString* error = nullptr);

} // namespace qb
