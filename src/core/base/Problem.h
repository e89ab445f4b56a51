#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace qb {

// Something a core operation met that its caller may want to show: a file that cannot be
// read, a line that breaks a format, a network that cannot be solved. The core never prints;
// it returns these, and the programs decide where they go.
struct Problem {
    enum class Severity {
        Error, // the operation failed, or the file or part the problem names was not used
        Warning, // it went on with less than was asked (data off the grid, a part dropped)
        Note, // for information only
    };

    // For callers that act on a problem beyond showing it.
    enum class Kind {
        General,
        FileLayout, // a measurement file in another program's layout, which the converter may read
    };

    QString file; // the file it concerns; empty when none
    int line = 0; // 1-based line in file; 0 when not tied to a line
    QString reason; // what was wrong, as one phrase
    Severity severity = Severity::Error;
    Kind kind = Kind::General;

    bool isError() const { return severity == Severity::Error; }
    // "file:line: reason", "file: reason" or "reason".
    QString text() const;
};

// The problems an operation met, in the order it met them. It succeeded when none of them
// is an error.
struct ProblemList {
    std::vector<Problem> problems;

    bool ok() const { return firstError() == nullptr; }
    const Problem* firstError() const;
    // The reason of the first error; empty when there is none.
    QString errorReason() const;

    void add(Problem p) { problems.push_back(std::move(p)); }
    void error(const QString& reason, const QString& file = QString(), int line = 0,
               Problem::Kind kind = Problem::Kind::General)
    {
        add({file, line, reason, Problem::Severity::Error, kind});
    }
    void warning(const QString& reason, const QString& file = QString(), int line = 0)
    {
        add({file, line, reason, Problem::Severity::Warning, Problem::Kind::General});
    }
    void note(const QString& reason, const QString& file = QString(), int line = 0)
    {
        add({file, line, reason, Problem::Severity::Note, Problem::Kind::General});
    }
    // Appends the problems of another operation (a step of this one).
    void append(const ProblemList& other)
    {
        problems.insert(problems.end(), other.problems.begin(), other.problems.end());
    }
};

// The outcome of a core operation: the problems it met and, where it gives one, a value. The
// value is meaningful as the operation documents it, also when there are problems (a curve
// read up to a bad line).
template <typename T = void>
struct Result : ProblemList {
    T value{};
};

template <>
struct Result<void> : ProblemList { };

} // namespace qb
