#pragma once

#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QString>
#include <clocale>
#include <cstdlib>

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

// What every test process runs in, set before anything reads it: the offscreen platform unless
// another is asked for; a home and a settings folder in `home` (a temporary folder of the
// process), which programs the tests start inherit; and the font configuration that admits only
// the fonts the set-up installs, so that pictures do not depend on the machine's fonts.
inline void useTestEnvironment(const QString& home)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("HOME", QFile::encodeName(home).constData(), 1);
    setenv("XDG_CONFIG_HOME", QFile::encodeName(QDir(home).filePath(QStringLiteral(".config"))).constData(), 1);
#ifdef QB_FONTCONFIG_FILE
    setenv("FONTCONFIG_FILE", QB_FONTCONFIG_FILE, 1);
#endif
    keepSettingsIn(home);
}

// C number formats, as the program uses them.
inline void useCNumbers()
{
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
}

} // namespace qbtest
