#include "TweakDialog.h"

// Placeholder until the tweak dialog is built.
namespace qb {

void runTweak(QWidget*, const std::vector<CanvasPart*>&, const std::function<void()>&) {}

} // namespace qb
