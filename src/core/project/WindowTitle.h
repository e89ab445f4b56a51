#pragma once

#include <QString>

namespace qb {

inline const char* productString() { return "Quillborne v2.0.4a"; }

// Longest main-window title, in characters.
constexpr int MaxTitleLength = 143;

// "Quillborne v2.0.4a [path]", "[untitled]" for an empty path. A path too long for
// MaxTitleLength loses characters from its middle, replaced by "...", so that the start of
// the path and the file name stay readable.
QString mainWindowTitle(const QString& projectPath);

} // namespace qb
