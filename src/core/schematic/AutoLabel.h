#pragma once

#include "ItemKind.h"

#include <QString>
#include <functional>
#include <set>

namespace qb {

// Highest number an automatic label uses (R1 ... R999).
constexpr int MaxAutoLabelNumber = 999;

// The automatic label for a new item of kind: R, C, L or D (resistor, capacitor, inductor,
// driver) followed by the lowest number from 1 whose label no entry of labels matches,
// ignoring letter case. Empty for other kinds and when every number up to 999 is taken.
QString nextLabel(const std::set<QString>& labels, ItemKind kind);

// name itself when `taken` does not hold for it, else name (cut to leave room) followed by "_2",
// "_3" ... whichever comes first that is not taken: how a second driver of one name is named.
QString numberedName(const QString& name, const std::function<bool(const QString&)>& taken);

} // namespace qb
