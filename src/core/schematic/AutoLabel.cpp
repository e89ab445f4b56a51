#include "AutoLabel.h"

#include "SchematicItems.h"

namespace qb {

namespace {

QString labelPrefix(int kind)
{
    switch (kind) {
    case KindResistor: return QStringLiteral("R");
    case KindCapacitor: return QStringLiteral("C");
    case KindInductor: return QStringLiteral("L");
    case KindDriver: return QStringLiteral("D");
    default: return QString();
    }
}

} // namespace

QString nextLabel(const std::set<QString>& labels, int kind)
{
    const QString prefix = labelPrefix(kind);
    if (prefix.isEmpty())
        return QString();
    std::set<QString> taken;
    for (const QString& l : labels)
        taken.insert(l.toCaseFolded());
    for (int i = 1; i <= MaxAutoLabelNumber; ++i) {
        const QString candidate = prefix + QString::number(i);
        if (!taken.count(candidate.toCaseFolded()))
            return candidate;
    }
    return QString();
}

} // namespace qb
