// Entry of the suites that drive widgets: one QApplication for all, settings redirected into a
// temporary folder so that no test reads or writes the user's settings, C number format as in
// the program.

#include "SettingsAside.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

// Qt 5.15's offscreen plugin leaks a little at exit; keep LeakSanitizer quiet about it.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libqoffscreen.so\n"; }

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir settingsDir;
    qbtest::useTestEnvironment(settingsDir.path());
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(resources);
    qbtest::useCNumbers();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
