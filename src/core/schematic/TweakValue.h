#pragma once

class QString;

namespace qb {

// The value at a tweak slider position (-100 ... 100; 0 stands for the reference):
// reference * (1 + 0.008 * position), so the slider spans 0.2 to 1.8 times the reference in
// steps of 0.8 %.
double tweakedValue(double reference, int position);

// A tweaked value as shown and stored: 3 significant digits in Qt's 'g' format
// (exponent form from 1000 on: 1234 gives 1.23e+03).
QString tweakText(double value);

} // namespace qb
