/*
 * Walks a command's arguments against a table of options and builds the actions that such a table
 * holds. parseArgs looks an argument up with findOption, hands the matching entry its value, and
 * gives everything not starting with "--" to the operand action. The actions write straight into
 * variables of the caller, so values accepted before a failure stay stored when parseArgs returns
 * false.
 */
#include "CliOptions.h"

namespace qb {

namespace {

const CliOption* findOption(const std::vector<CliOption>& options, const QString& arg)
{
    for (const CliOption& o : options) {
        if (arg == QLatin1String(o.name))
            return &o;
    }
    return nullptr;
}

} // namespace

bool parseArgs(const QStringList& args, const std::vector<CliOption>& options, const ArgAction& operand,
               QString& problem)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        // An exact match is needed: "--out=dir" is not "--out" and ends as an unknown option.
        const CliOption* option = findOption(options, arg);
        if (!option) {
            if (arg.startsWith(QLatin1String("--"))) {
                problem = QStringLiteral("unknown option ") + arg;
                return false;
            }
            if (!operand(arg, problem))
                return false;
            continue;
        }
        QString value;
        if (option->needs) {
            if (i + 1 >= args.size()) {
                problem = arg + QLatin1String(option->needs);
                return false;
            }
            // Moving i here keeps the loop from reading the value again as an operand.
            value = args[++i];
        }
        QString reason;
        if (!option->apply(value, reason)) {
            problem = reason.isEmpty() ? arg + QLatin1String(option->needs) : reason;
            return false;
        }
    }
    return true;
}

ArgAction storeText(QString& target)
{
    return [&target](const QString& value, QString&) {
        target = value;
        return true;
    };
}

ArgAction setFlag(bool& target, bool value)
{
    return [&target, value](const QString&, QString&) {
        target = value;
        return true;
    };
}

ArgAction takeNumber(std::function<bool(double)> use)
{
    return [use = std::move(use)](const QString& value, QString&) {
        bool ok = false;
        const double v = value.toDouble(&ok);
        return ok && use(v);
    };
}

ArgAction storeNumber(double& target)
{
    return takeNumber([&target](double v) {
        target = v;
        return true;
    });
}

ArgAction oneProject(QString& project)
{
    return [&project](const QString& arg, QString& problem) {
        // An empty target stands for "none yet", so project must start empty.
        if (!project.isEmpty()) {
            problem = QStringLiteral("more than one project given");
            return false;
        }
        project = arg;
        return true;
    };
}

} // namespace qb
