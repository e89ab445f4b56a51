#pragma once

#include <QString>

namespace qb {

constexpr int MinFreqPoints = 100;
constexpr int MaxFreqPoints = 2000;

// The simulation values read once at start-up from the settings store, after their adjustments.
struct SimSettings {
    double freq0 = 20.0; // Hz, at least 5
    double freq1 = 20000.0; // Hz, at most 30000, above freq0
    int freqPoints = 400; // grid size N, 100 ... 2000
    double splRef = 80.0; // dB that a linear magnitude of 1.0 stands for
    bool optimizeCircuit = true; // series/parallel reduction before the nodal solve
    int polarMapAnglePoints = 120; // rows of the polar map, at least 2

    // Applies the clamps of the start-up keys. Returns a one-line note when the point count
    // was beyond its limits or the frequency range had to be replaced (freq1 not above freq0),
    // else an empty string.
    QString adjust();
};

} // namespace qb
