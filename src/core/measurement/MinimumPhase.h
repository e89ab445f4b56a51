#pragma once

#include <vector>

namespace qb {

// The minimum phase, in degrees (continuous, not wrapped), that belongs to a magnitude
// response given at freq (Hz, strictly ascending, above 0, at least two points) as
// logMagnitude (natural logarithm of the magnitude: dB * ln(10) / 20 for levels, ln(ohm)
// for impedances). Beyond the data the magnitude is extended with straight lines on a
// log-frequency axis: below the first point it falls at tailLow dB per octave towards lower
// frequencies, above the last point at tailHigh dB per octave towards higher frequencies
// (negative slopes rise). The phase is the Hilbert transform of the log magnitude, taken on
// a log-frequency axis as the Bode gain-phase integral; the data part runs as an FFT
// convolution, the tails are integrated exactly. Returns one value per frequency.
std::vector<double> minimumPhase(const std::vector<double>& freq, const std::vector<double>& logMagnitude,
                                 double tailLow, double tailHigh);

} // namespace qb
