/*
 * Finds the first free label by counting up from 1, so a gap left by a deleted item is used again:
 * with "r1" and "R3" taken, a resistor gets R2.
 */
#include "AutoLabel.h"

#include "SchematicItems.h"

namespace qb {

namespace {

QString labelPrefix(ItemKind kind)
{
    switch (kind) {
    case ItemKind::Resistor: return QStringLiteral("R");
    case ItemKind::Capacitor: return QStringLiteral("C");
    case ItemKind::Inductor: return QStringLiteral("L");
    case ItemKind::Driver: return QStringLiteral("D");
    default: return QString();
    }
}

} // namespace

QString nextLabel(const std::set<QString>& labels, ItemKind kind)
{
    const QString prefix = labelPrefix(kind);
    if (prefix.isEmpty())
        return QString();
    std::set<QString> taken;
    // Both sides of the comparison must be folded; the label returned keeps its capital letter.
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
