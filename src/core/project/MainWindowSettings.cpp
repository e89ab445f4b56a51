/*
 * Stores what the program needs to look the same at its next start: the main window's geometry,
 * the result windows left open and the recent projects. Geometry and projects lie in the main
 * window's group, whereas the flags and modes of the result windows are written at the current
 * level, so a group left open by the caller would shift them. The recent list is read, changed by
 * withRecentProject and written back as separate steps.
 */
#include "MainWindowSettings.h"

#include <QFileInfo>
#include <QSettings>

namespace qb {
namespace settings {

namespace {

// Built once and shared, so the group calls and the slash-separated keys below use the same name.
const QString& mainWindowGroup()
{
    static const QString group = QStringLiteral("MainWindow");
    return group;
}

} // namespace

MainWindowGeometry readMainWindowGeometry(QSettings& store)
{
    MainWindowGeometry g;
    store.beginGroup(mainWindowGroup());
    g.size = store.value(QStringLiteral("size"), g.size).toSize();
    g.pos = store.value(QStringLiteral("pos"), g.pos).toPoint();
    g.state = store.value(QStringLiteral("state")).toByteArray();
    store.endGroup();
    return g;
}

void writeMainWindowGeometry(QSettings& store, const MainWindowGeometry& geometry)
{
    store.beginGroup(mainWindowGroup());
    store.setValue(QStringLiteral("size"), geometry.size);
    store.setValue(QStringLiteral("pos"), geometry.pos);
    store.setValue(QStringLiteral("state"), geometry.state);
    store.endGroup();
}

void writeResponseWindowsShown(QSettings& store, bool horizontal, bool vertical)
{
    // Written as 1 or 0 because the reader uses toInt(), which would turn the word "true" from a
    // text file into 0.
    store.setValue(QStringLiteral("showFRH"), horizontal ? 1 : 0);
    store.setValue(QStringLiteral("showFRV"), vertical ? 1 : 0);
}

OpenResultWindows readOpenResultWindows(QSettings& store)
{
    OpenResultWindows open;
    // A missing key or a text that is no number counts as closed; a number other than 0 counts as
    // open.
    const auto shown = [&store](const char* key) { return store.value(QLatin1String(key), 0).toInt() != 0; };
    // Only the two known modes: anything else from an edited file is the chart.
    const auto mode = [&store](const char* key) { return store.value(QLatin1String(key), 0).toInt() == 1 ? 1 : 0; };
    open.responseH = shown("showFRH");
    open.responseV = shown("showFRV");
    open.gain = shown("showGain");
    open.impedance = shown("showImp");
    open.directivity = shown("showDirectivity");
    open.modeH = mode("modeFRH");
    open.modeV = mode("modeFRV");
    return open;
}

void writeOpenResultWindows(QSettings& store, const OpenResultWindows& open)
{
    writeResponseWindowsShown(store, open.responseH, open.responseV);
    store.setValue(QStringLiteral("showGain"), open.gain ? 1 : 0);
    store.setValue(QStringLiteral("showImp"), open.impedance ? 1 : 0);
    store.setValue(QStringLiteral("showDirectivity"), open.directivity ? 1 : 0);
    store.setValue(QStringLiteral("modeFRH"), open.modeH);
    store.setValue(QStringLiteral("modeFRV"), open.modeV);
}

QStringList readRecentProjects(QSettings& store)
{
    QStringList paths = store.value(mainWindowGroup() + QStringLiteral("/recentProjects")).toStringList();
    // A null string equals an empty one, so empty entries go too. Dropping them before the cut
    // keeps them from using up places.
    paths.removeAll(QString());
    return paths.mid(0, MaxRecentProjects);
}

void writeRecentProjects(QSettings& store, const QStringList& paths)
{
    store.setValue(mainWindowGroup() + QStringLiteral("/recentProjects"), QStringList(paths.mid(0, MaxRecentProjects)));
}

} // namespace settings

QStringList withRecentProject(QStringList recent, const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Removed before it is put first, so opening b with the list a, b, c gives b, a, c. With a
    // full list, a new path pushes out the last one.
    recent.removeAll(absolute);
    recent.prepend(absolute);
    return recent.mid(0, settings::MaxRecentProjects);
}
} // namespace qb
