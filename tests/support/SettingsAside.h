#pragma once

#include "Settings.h"

#include <QDir>
#include <QLocale>
#include <QSettings>
#include <QString>
#include <clocale>

namespace qbtest {

// Settings are read and written in a file in folder, never the user's own. Call before the
// application object exists.
inline void keepSettingsIn(const QString& folder)
{
    qb::settings::useFile(QDir(folder).filePath(QStringLiteral("settings.ini")));
    // Anything that still asks Qt for the platform's store finds the folder too.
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
