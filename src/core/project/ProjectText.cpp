/*
 * Converts data paths between the model's form and the project file's, and checks that numeric
 * text is used up. The two path functions go opposite ways between the working directory and the
 * project's folder. With an empty projectDir both leave the path unresolved.
 */
#include "ProjectText.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace qb {

QByteArray pathForFile(const QString& path, const QString& projectDir)
{
    if (path.isEmpty() || projectDir.isEmpty())
        return path.toLocal8Bit();
    // With working directory /w and project folder /w/p, a.txt is written as ../a.txt.
    return QDir(projectDir).relativeFilePath(QDir::current().absoluteFilePath(path)).toLocal8Bit();
}

QString pathFromFile(const std::string& text, const QString& projectDir)
{
    const QString stored = QString::fromLocal8Bit(text.c_str(), int(text.size()));
    if (stored.isEmpty() || projectDir.isEmpty() || QDir::isAbsolutePath(stored))
        return stored;
    const QString inProject = QDir(projectDir).absoluteFilePath(stored);
    if (!QFileInfo::exists(inProject) && QFileInfo::exists(stored))
        return stored;
    return QDir::current().relativeFilePath(inProject);
}

bool Fields::atEnd() const
{
    for (const char* p = m_p; p < m_end; ++p) {
        if (*p != ' ' && *p != '\t' && *p != '\r')
            return false;
    }
    return true;
}

bool wordNumber(std::string_view word, double& out)
{
    if (!word.empty() && word.front() == '+')
        word.remove_prefix(1);
    double v = 0.0;
    const auto r = std::from_chars(word.data(), word.data() + word.size(), v);
    // Parsing 1.5mm succeeds but stops before mm, so the end pointer must be checked too; out is
    // then left unchanged.
    if (r.ec != std::errc() || r.ptr != word.data() + word.size() || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

} // namespace qb
