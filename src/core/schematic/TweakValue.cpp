#include "TweakValue.h"

#include <QString>

namespace qb {

double tweakedValue(double reference, int position) { return reference + reference * (0.008 * position); }

QString tweakText(double value) { return QString::number(value, 'g', 3); }

} // namespace qb
