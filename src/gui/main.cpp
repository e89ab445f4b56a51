// The desktop program: the main window over one schematic and one simulation.

#include "Document.h"
#include "MainWindow.h"
#include "ProgramInfo.h"
#include "StartupOptions.h"
#include "Settings.h"
#include "Solver.h"

#include <QApplication>
#include <QIcon>
#include <QSettings>
#include <QStringList>
#include <clocale>
#include <cstdio>
#include <memory>

using namespace qb;

// Qt 5.15's offscreen platform plugin leaks a little at exit; keep LeakSanitizer builds that
// run the program headless from failing on it.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libqoffscreen.so\n"; }

namespace {

SimSettings readStartupSettings()
{
    QSettings store = settings::store();
    QString note;
    const SimSettings s = settings::readSimSettings(store, &note);
    if (!note.isEmpty())
        std::printf("%s\n", note.toLocal8Bit().constData());
    return s;
}

QStringList rawArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("quillborne"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(program::version));
    // --help and --version are answered before the window system is reached, so that they also
    // work without a display. Arguments meant for Qt itself (-platform, -style) are refused
    // here and read again below, once the application object has taken them out.
    if (parseStartupArguments(rawArguments(argc, argv)).action == StartupRequest::Action::Inform) {
        const QCoreApplication core(argc, argv);
        informAndExit(QCoreApplication::arguments());
    }

    Q_INIT_RESOURCE(resources);
    auto app = std::make_unique<QApplication>(argc, argv);
    QGuiApplication::setDesktopFileName(QString::fromLatin1(program::desktopId));
    QApplication::setWindowIcon(QIcon::fromTheme(QString::fromLatin1(program::desktopId)));
    // Project and measurement files use '.' decimals whatever the user's locale is.
    std::setlocale(LC_NUMERIC, "C");

    const StartupRequest request = parseStartupArguments(QCoreApplication::arguments());
    if (request.action == StartupRequest::Action::Inform)
        informAndExit(QCoreApplication::arguments());
    if (request.action == StartupRequest::Action::Refuse) {
        std::fprintf(stderr, "quillborne: %s\n\n%s", request.problem.toLocal8Bit().constData(),
                     startupHelpText().toLocal8Bit().constData());
        return 64;
    }
    const QString projectPath = request.project;

    auto document = std::make_unique<Document>(readStartupSettings());
    auto window = std::make_unique<MainWindow>(*document, projectPath);
    window->show();
    window->reopenResultWindows();
    app->exec();

    window.reset();
    document.reset();
    app.reset();
    return 0;
}
