#pragma once

#include <functional>
#include <vector>

class QWidget;

namespace qb {

class CanvasPart;

// Runs the tweak dialog for the resistors, capacitors and inductors among parts (others are
// passed over; with none, no dialog opens). recalc runs after every value change; Cancel
// restores the texts the parts had and recalculates once more.
void runTweak(QWidget* parent, const std::vector<CanvasPart*>& parts, const std::function<void()>& recalc);

} // namespace qb
