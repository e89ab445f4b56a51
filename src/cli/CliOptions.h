#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace qb {

// What a command does with an option's value (empty for an option without one) or with an
// operand. Returns false to refuse it, optionally setting problem to say why.
using ArgAction = std::function<bool(const QString& value, QString& problem)>;

// One option of a command. With `needs` set the option takes the argument after it, whatever
// that looks like, and "<name><needs>" is the problem when there is none or when apply refuses
// it without a reason of its own; with `needs` null the option stands alone.
struct CliOption {
    const char* name;
    const char* needs;
    ArgAction apply;
};

// Reads a command's arguments, args[0] being the command word, left to right: the options of
// the table, "unknown option <arg>" for any other argument starting with "--", and operands
// (the rest) handed to `operand`, which sets problem when it refuses one. Stops at the first
// problem: false with problem set.
bool parseArgs(const QStringList& args, const std::vector<CliOption>& options, const ArgAction& operand,
               QString& problem);

// The actions below keep a reference to their target, which must outlive the parse.

// Stores the value in target.
ArgAction storeText(QString& target);
// Sets target to value.
ArgAction setFlag(bool& target, bool value);
// Stores the value as a number (QString::toDouble); refuses text that is not one.
ArgAction storeNumber(double& target);
// Hands the value as a number (QString::toDouble) to use, which may refuse it; refuses text
// that is not a number.
ArgAction takeNumber(std::function<bool(double)> use);
// Stores the first operand in project; refuses a second one ("more than one project given").
ArgAction oneProject(QString& project);

} // namespace qb
