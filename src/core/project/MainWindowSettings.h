#pragma once

#include <QByteArray>
#include <QPoint>
#include <QSize>
#include <QStringList>

class QSettings;

namespace qb {

// The main window's place on screen and its toolbar layout, in the settings group
// "MainWindow" ("size", "pos", "state").
struct MainWindowGeometry {
    QSize size{650, 450};
    QPoint pos{200, 200};
    QByteArray state; // as saved by QMainWindow::saveState; empty when none was stored
};

namespace settings {

MainWindowGeometry readMainWindowGeometry(QSettings& store);
void writeMainWindowGeometry(QSettings& store, const MainWindowGeometry& geometry);
// "showFRH" and "showFRV": whether each response window was visible when the program closed.
void writeResponseWindowsShown(QSettings& store, bool horizontal, bool vertical);

// The projects opened or saved last, newest first: "recentProjects" in the group "MainWindow".
constexpr int MaxRecentProjects = 8;
QStringList readRecentProjects(QSettings& store);
void writeRecentProjects(QSettings& store, const QStringList& paths);

} // namespace settings

// The list with path put first (absolute, named once) and cut to MaxRecentProjects.
QStringList withRecentProject(QStringList recent, const QString& path);
} // namespace qb
