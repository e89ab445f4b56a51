#pragma once

#include <QLocale>
#include <QSettings>
#include <QString>
#include <clocale>

namespace qbtest {

// Settings are read and written in folder, never the user's own. Call before the application
// object exists.
inline void keepSettingsIn(const QString& folder)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

// C number formats, as the program uses them.
inline void useCNumbers()
{
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
}

} // namespace qbtest
