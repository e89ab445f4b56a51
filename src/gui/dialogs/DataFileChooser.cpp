/*
 * Routes the import dialogs' file questions to an installed chooser or, without one, to the
 * platform's dialogs, and turns chosen paths into relative ones.
 */
#include "DataFileChooser.h"

#include <QDir>
#include <QFileDialog>

namespace qb {

namespace {
DataFileChooser* installed = nullptr;
} // namespace

QStringList PlatformDataFileChooser::openFileNames(QWidget* parent, const QString& caption, const QString& filter)
{
    const QString kind = QStringLiteral("data");
    const QStringList chosen = QFileDialog::getOpenFileNames(parent, caption, m_single.startFolder(kind), filter);
    // Files picked together share a folder, so the first is enough to remember; a cancelled dialog
    // leaves the remembered folder alone.
    if (!chosen.isEmpty())
        PlatformFileChooser::remember(kind, chosen.first(), false);
    return chosen;
}

QString PlatformDataFileChooser::openFileName(QWidget* parent, const QString& caption, const QString& filter)
{
    return m_single.openFileName(parent, caption, filter);
}

QString PlatformDataFileChooser::saveFileName(QWidget* parent, const QString& caption, const QString& filter)
{
    return m_single.saveFileName(parent, caption, filter);
}

DataFileChooser& dataFileChooser()
{
    static PlatformDataFileChooser platform;
    return installed ? *installed : platform;
}

void setDataFileChooser(DataFileChooser* chooser) { installed = chooser; }

QStringList relativeToWorkingDir(const QStringList& paths)
{
    // In /p, the path /p/data/a.frd becomes data/a.frd and /q/a.frd becomes ../q/a.frd.
    const QDir cwd = QDir::current();
    QStringList out;
    for (const QString& p : paths)
        out << cwd.relativeFilePath(p);
    return out;
}

} // namespace qb
