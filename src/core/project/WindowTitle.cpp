#include "WindowTitle.h"

namespace qb {

// The version comes from the build (the project's version in CMake).
const char* productString() { return "Quillborne v" QB_PROGRAM_VERSION; }

const char* programVersion() { return QB_PROGRAM_VERSION; }

QString mainWindowTitle(const QString& projectPath)
{
    const QString shown = projectPath.isEmpty() ? QStringLiteral("untitled") : projectPath;
    const QString head = QString::fromLatin1(productString()) + QStringLiteral(" [");
    const QString tail = QStringLiteral("]");
    const int room = MaxTitleLength - head.size() - tail.size();
    if (shown.size() <= room)
        return head + shown + tail;
    const QString ellipsis = QStringLiteral("...");
    const int keep = room - ellipsis.size();
    const int back = (keep + 1) / 2; // the file name end gets the odd character
    return head + shown.left(keep - back) + ellipsis + shown.right(back) + tail;
}

} // namespace qb
