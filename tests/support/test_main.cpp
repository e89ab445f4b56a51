#include "SettingsAside.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>

// Qt 5.15's offscreen plugin leaks a little at exit; keep LeakSanitizer quiet about it.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libqoffscreen.so\n"; }

int main(int argc, char** argv)
{
    // Discovery runs the binary outside CTest's environment: never touch the real settings.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // No test reads or writes the user's settings: a file of their own, gone at the end.
    QTemporaryDir settingsDir;
    qbtest::useTestEnvironment(settingsDir.path());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
