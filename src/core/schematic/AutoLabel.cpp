/*
 * Finds free names by counting upwards and testing each candidate, against a set of labels for new
 * parts or through a caller's predicate for repeated names. Neither function records the name it
 * returns, so the caller must add it before asking for the next.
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
    // An empty prefix marks a kind without automatic labels.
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
    for (const QString& l : labels)
        taken.insert(l.toCaseFolded());
    // Gaps are filled: with r1 and R3 present, the next resistor is R2.
    for (int i = 1; i <= MaxAutoLabelNumber; ++i) {
        const QString candidate = prefix + QString::number(i);
        if (!taken.count(candidate.toCaseFolded()))
            return candidate;
    }
    return QString();
}

QString numberedName(const QString& name, const std::function<bool(const QString&)>& taken)
{
    if (!taken(name))
        return name;
    // Within the 31 characters of an item text up to "_999".
    for (int k = 2;; ++k) {
        const QString candidate = name.left(MaxItemText - 4) + QStringLiteral("_%1").arg(k);
        // The limit on k ends the search even if the predicate holds for every name.
        if (!taken(candidate) || k > MaxAutoLabelNumber)
            return candidate;
    }
}

} // namespace qb
