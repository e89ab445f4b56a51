#include "MainWindowSettings.h"

#include <QFileInfo>
#include <QSettings>

namespace qb {
namespace settings {

namespace {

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
    store.setValue(QStringLiteral("showFRH"), horizontal ? 1 : 0);
    store.setValue(QStringLiteral("showFRV"), vertical ? 1 : 0);
}

QStringList readRecentProjects(QSettings& store)
{
    QStringList paths = store.value(mainWindowGroup() + QStringLiteral("/recentProjects")).toStringList();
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
    recent.removeAll(absolute);
    recent.prepend(absolute);
    return recent.mid(0, settings::MaxRecentProjects);
}
} // namespace qb
