#pragma once

#include <QByteArray>
#include <QPoint>
#include <QSize>
#include <QStringList>

class QSettings;

namespace qb {

// The result windows open when the program closed, opened again at the next start: "showFRH",
// "showFRV", "showGain", "showImp", "showDirectivity", and the response windows' modes "modeFRH",
// "modeFRV" (0 chart, 1 polar map).
struct OpenResultWindows {
    bool responseH = false;
    bool responseV = false;
    bool gain = false;
    bool impedance = false;
    bool directivity = false;
    int modeH = 0;
    int modeV = 0;
};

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
OpenResultWindows readOpenResultWindows(QSettings& store);
void writeOpenResultWindows(QSettings& store, const OpenResultWindows& open);

// The projects opened or saved last, newest first: "recentProjects" in the group "MainWindow".
constexpr int MaxRecentProjects = 8;
QStringList readRecentProjects(QSettings& store);
void writeRecentProjects(QSettings& store, const QStringList& paths);

} // namespace settings

// The list with path put first (absolute, named once) and cut to MaxRecentProjects.
QStringList withRecentProject(QStringList recent, const QString& path);
} // namespace qb
