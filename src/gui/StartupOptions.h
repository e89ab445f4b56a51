#pragma once

#include <QString>
#include <QStringList>

namespace qb {

// What the desktop program's command line asks for.
struct StartupRequest {
    enum class Action {
        Run, // open the main window, on `project` when it is not empty
        Inform, // print the help (--help, --help-all) or the version (--version) and exit
        Refuse, // print `problem` and the usage to standard error and exit with status 64
    };
    Action action = Action::Run;
    QString project;
    QString problem;
};

// Reads the arguments, the program's path first: the options -h/--help, --help-all and
// -v/--version, and at most one operand, the project to open (a further operand is ignored, as
// a file manager that hands over several files would expect; "--" ends the options).
StartupRequest parseStartupArguments(const QStringList& arguments);

// Prints what an Inform request asks for to standard output and exits with status 0, the way
// Qt's programs do. Needs the application object.
[[noreturn]] void informAndExit(const QStringList& arguments);

// The usage text of --help. Needs the application object.
QString startupHelpText();

} // namespace qb
