#pragma once

#include <QString>

namespace qb {

// "Quillborne v" and the program's version, as the window title and message boxes name it.
const char* productString();
// The program's version, "major.minor.patch".
const char* programVersion();

// Longest main-window title, in characters.
constexpr int MaxTitleLength = 143;

// "Quillborne v<version> [path]", "[untitled]" for an empty path. A path too long for
// MaxTitleLength loses characters from its middle, replaced by "...", so that the start of
// the path and the file name stay readable.
QString mainWindowTitle(const QString& projectPath);

} // namespace qb
