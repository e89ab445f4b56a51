/*
 * Turns the command line into a StartupRequest without printing or exiting, and leaves both to a
 * separate step. Each function builds its own parser and fills it through describe(), so parsing,
 * the printed help and the usage text agree on the same options.
 */
#include "StartupOptions.h"

#include <QCommandLineParser>
#include <cstdlib>

namespace qb {

namespace {

void describe(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QStringLiteral("Designs passive loudspeaker crossover networks by simulation."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("project"), QStringLiteral("The project (.xvr) to open."),
                                 QStringLiteral("[project]"));
}

} // namespace

StartupRequest parseStartupArguments(const QStringList& arguments)
{
    QCommandLineParser parser;
    describe(parser);
    StartupRequest request;
    // parse() hands a bad option back through its return value, where process() would print the
    // error and end the program at once.
    if (!parser.parse(arguments)) {
        request.action = StartupRequest::Action::Refuse;
        request.problem = parser.errorText();
        return request;
    }
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))
        || parser.isSet(QStringLiteral("version"))) {
        request.action = StartupRequest::Action::Inform;
        return request;
    }
    const QStringList operands = parser.positionalArguments();
    // Without an operand the request stays at Run with an empty project.
    if (!operands.isEmpty())
        request.project = operands.first();
    return request;
}

void informAndExit(const QStringList& arguments)
{
    QCommandLineParser parser;
    describe(parser);
    parser.process(arguments);
    // process() exits on every request that parseStartupArguments calls Inform.
    std::exit(0);
}

QString startupHelpText()
{
    QCommandLineParser parser;
    describe(parser);
    return parser.helpText();
}

} // namespace qb
