// The two programs' --version, --help and refusals, run as processes, and what the desktop
// installs for them.

#include "StartupOptions.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Finished {
    int status = -1;
    QString out;
    QString err;
};

// Runs a program with no display and no Qt platform chosen, unless `platform` names one: the
// desktop program then cannot create its windows.
Finished run(const char* program, const QStringList& args, const QString& platform = QString())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (!platform.isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QString::fromLocal8Bit(program), args);
    Finished r;
    if (!p.waitForFinished(60000))
        return r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

} // namespace

TEST(ProgramOptions, VersionHelpAndRefusals)
{
    const QString offscreen = QStringLiteral("offscreen");
    const struct {
        const char* program;
        QStringList args;
        QString platform;
        int status;
        QString out; // the whole standard output, or its start when it ends in "..."
        QString err; // text that standard error contains
    } cases[] = {
        {QB_CLI, {"--version"}, {}, 0, "quillborne-cli " QB_VERSION "\n", {}},
        {QB_CLI, {"-v"}, {}, 0, "quillborne-cli " QB_VERSION "\n", {}},
        {QB_CLI, {"--help"}, {}, 0, "Usage:\n  quillborne-cli export PROJECT.xvr...", {}},
        {QB_CLI, {"--bogus"}, {}, 64, "", "quillborne-cli: unknown command\n\nUsage:\n"},
        // Without a display: answered before any window system is reached.
        {QB_DESKTOP, {"--version"}, {}, 0, "quillborne " QB_VERSION "\n", {}},
        {QB_DESKTOP, {"-v"}, {}, 0, "quillborne " QB_VERSION "\n", {}},
        {QB_DESKTOP, {"--help"}, {}, 0, "Usage: " QB_DESKTOP " [options] [project]\n...", {}},
        {QB_DESKTOP, {"two-way.xvr", "-h"}, {}, 0, "Usage: " QB_DESKTOP " [options] [project]\n...", {}},
        // Qt's own options are still taken.
        {QB_DESKTOP, {"-platform", "offscreen", "--version"}, {}, 0, "quillborne " QB_VERSION "\n", {}},
        {QB_DESKTOP,
         {"--bogus", "two-way.xvr"},
         offscreen,
         64,
         "",
         "quillborne: Unknown option 'bogus'.\n\nUsage: " QB_DESKTOP " [options] [project]\n"},
    };
    for (const auto& c : cases) {
        const Finished r = run(c.program, c.args, c.platform);
        const std::string what = std::string(c.program) + " " + c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(r.status, c.status) << what << "\n" << r.err.toStdString();
        if (c.out.endsWith(QLatin1String("...")))
            EXPECT_TRUE(r.out.startsWith(c.out.chopped(3))) << what << "\n" << r.out.toStdString();
        else
            EXPECT_EQ(r.out, c.out) << what;
        EXPECT_TRUE(r.err.contains(c.err)) << what << "\n" << r.err.toStdString();
    }
}

// The project to open is the first operand, whatever option stands before or after it.
TEST(ProgramOptions, DesktopProgramOpensTheFirstOperand)
{
    using Action = qb::StartupRequest::Action;
    const struct {
        QStringList args;
        Action action;
        QString project;
    } cases[] = {
        {{}, Action::Run, {}},
        {{"two-way.xvr"}, Action::Run, "two-way.xvr"},
        {{"/data/a b.xvr", "other.xvr"}, Action::Run, "/data/a b.xvr"},
        {{"--", "-odd.xvr"}, Action::Run, "-odd.xvr"},
        {{"two-way.xvr", "--version"}, Action::Inform, {}},
        {{"-x", "two-way.xvr"}, Action::Refuse, {}},
    };
    for (const auto& c : cases) {
        const qb::StartupRequest r = qb::parseStartupArguments(QStringList{QStringLiteral("quillborne")} + c.args);
        EXPECT_EQ(r.action, c.action) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(r.project, c.project) << c.args.join(QLatin1Char(' ')).toStdString();
    }
}

// The installed MIME package makes .xvr files projects, and also a project file without the
// extension, by its first line.
TEST(ProjectMimeType, KnownByNameAndByFirstLine)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("mime/packages")));
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(QB_MIME_PACKAGE), data.filePath(QStringLiteral("mime/packages/project.xml"))));
    // Read before the first QMimeDatabase of this process.
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    const QString example = QStringLiteral(QB_EXAMPLES "/two-way/two-way.xvr");
    const QString unnamed = data.filePath(QStringLiteral("crossover"));
    ASSERT_TRUE(QFile::copy(example, unnamed));
    const QString notes = data.filePath(QStringLiteral("notes"));
    QFile f(notes);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("# v2.0.2 Quillborne notes\nS -- 12 2 1 0 -1 0 0 0 0 0\n");
    f.close();

    const QMimeDatabase db;
    const QString projectType = QStringLiteral("application/x-quillborne-project");
    const QMimeType byName = db.mimeTypeForFile(example, QMimeDatabase::MatchExtension);
    EXPECT_EQ(byName.name(), projectType);
    EXPECT_TRUE(byName.inherits(QStringLiteral("text/plain")));
    EXPECT_EQ(db.mimeTypeForFile(unnamed, QMimeDatabase::MatchContent).name(), projectType);
    EXPECT_EQ(db.mimeTypeForFile(notes).name(), QStringLiteral("text/plain"));
}
