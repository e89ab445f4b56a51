/*
 * Wraps the platform's file dialogs so that each opens in a sensible folder and the folder of the
 * choice is kept for next time. Each request runs the same way: startFolder picks the folder, the
 * dialog blocks until the user answers, and remember stores the result in the settings. File
 * requests use the chooser's own kind, while folder requests share one fixed kind whatever the
 * chooser was made for.
 */
#include "FileChooser.h"

#include "Settings.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace qb {

namespace {

const QString ResultsKind = QStringLiteral("results");

bool isFolder(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

} // namespace

PlatformFileChooser::PlatformFileChooser(QString kind, std::function<QString()> projectFolder)
    : m_kind(std::move(kind))
    , m_projectFolder(std::move(projectFolder))
{ }

// Each candidate must still exist as a folder, so one deleted or unmounted since falls through to
// the next.
QString PlatformFileChooser::startFolder(const QString& kind) const
{
    QSettings store = settings::store();
    const QString last = settings::readDialogFolder(store, kind);
    if (isFolder(last))
        return last;
    const QString project = m_projectFolder ? m_projectFolder() : QString();
    if (isFolder(project))
        return project;
    const QStringList recent = settings::readRecentProjects(store);
    if (!recent.isEmpty() && isFolder(QFileInfo(recent.first()).absolutePath()))
        return QFileInfo(recent.first()).absolutePath();
    return QDir::currentPath();
}

void PlatformFileChooser::remember(const QString& kind, const QString& chosen, bool folder)
{
    // A cancelled dialog leaves the folder stored earlier as it is.
    if (chosen.isEmpty())
        return;
    QSettings store = settings::store();
    // The file "/data/a/x.txt" stores "/data/a"; a chosen folder "/data/a" is stored itself, not
    // its parent.
    settings::writeDialogFolder(store, kind,
                                folder ? QFileInfo(chosen).absoluteFilePath() : QFileInfo(chosen).absolutePath());
}

QString PlatformFileChooser::openFileName(QWidget* parent, const QString& caption, const QString& filter)
{
    const QString chosen = QFileDialog::getOpenFileName(parent, caption, startFolder(m_kind), filter);
    remember(m_kind, chosen, false);
    return chosen;
}

QString PlatformFileChooser::saveFileName(QWidget* parent, const QString& caption, const QString& filter)
{
    const QString chosen = QFileDialog::getSaveFileName(parent, caption, startFolder(m_kind), filter);
    remember(m_kind, chosen, false);
    return chosen;
}

QString PlatformFileChooser::directoryName(QWidget* parent, const QString& caption)
{
    const QString chosen = QFileDialog::getExistingDirectory(parent, caption, startFolder(ResultsKind));
    remember(ResultsKind, chosen, true);
    return chosen;
}

QString FileChooser::directoryName(QWidget*, const QString&) { return QString(); }

} // namespace qb
