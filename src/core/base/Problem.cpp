/*
 * Words a problem for display and finds the first error of a list, on which ok() and errorReason()
 * rest.
 */
#include "Problem.h"

namespace qb {

QString Problem::text() const
{
    if (file.isEmpty())
        return reason;
    // Concatenated rather than formatted: a path may hold "%1".
    if (line > 0)
        return file + QLatin1Char(':') + QString::number(line) + QStringLiteral(": ") + reason;
    return file + QStringLiteral(": ") + reason;
}

// The pointer leads into the vector, so adding a problem may invalidate it.
const Problem* ProblemList::firstError() const
{
    for (const Problem& p : problems) {
        if (p.isError())
            return &p;
    }
    return nullptr;
}

QString ProblemList::errorReason() const
{
    const Problem* p = firstError();
    return p ? p->reason : QString();
}

} // namespace qb
