// Test entry of the plot view suites: a GUI application object for fonts and painting (a
// widget application for the suites that create widgets), on the offscreen platform.
#include "SettingsAside.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#ifdef QB_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

// Qt 5.15's offscreen plugin leaks a little at exit; keep LeakSanitizer quiet about it.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libqoffscreen.so\n"; }

int main(int argc, char** argv)
{
    // Discovery runs the binary outside CTest's environment.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // No test reads or writes the user's settings: a file of their own, gone at the end.
    QTemporaryDir settingsDir;
    qbtest::useTestEnvironment(settingsDir.path());
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
