#include "MainWindowSettings.h"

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

} // namespace settings
} // namespace qb
