// The drivers of the two-way examples (examples/two-way, examples/two-way-ir), shared by
// gen_two_way (the text files) and gen_two_way_ir (the woofer's IR-batch file). Header only.
//
// The models are those of SyntheticDriver.h. Here each driver's motional impedance is given by
// its resonance fc, mechanical Q Qm and total Q Qt: with the electrical Q Qe = Qt*Qm/(Qm - Qt),
// Cmes = Qe/(2*pi*fc*Re), Lces = 1/((2*pi*fc)^2*Cmes), Res = Qm/(2*pi*fc*Cmes); for the woofer
// fc and Qt are those of the closed box. Geometry: the tweeter's acoustic centre is the origin
// and the reference axis; the woofer's centre lies 12 cm below it and 1.5 cm behind it.

#pragma once

#include "SyntheticDriver.h"

namespace synth::twoway {

// The motional impedance of a driver with voice-coil resistance re (ohm) from the resonance
// fc (Hz), total Q qt and mechanical Q qm (qm > qt).
inline Motional motional(double re, double fc, double qt, double qm)
{
    const double w0 = 2.0 * Pi * fc;
    const double qe = qt * qm / (qm - qt);
    Motional m;
    m.cmes = qe / (w0 * re);
    m.lces = 1.0 / (w0 * w0 * m.cmes);
    m.res = qm / (w0 * m.cmes);
    return m;
}

inline const Driver Woofer = {
    "woofer",
    "6.5 inch woofer in a closed box",
    5.8,
    0.35e-3,
    motional(5.8, 65.0, 0.70, 5.0),
    4600.0,
    3.0,
    0.065,
    87.0,
    0.015,
    0.12,
};

inline const Driver Tweeter = {
    "tweeter", "1 inch dome tweeter", 4.7, 0.04e-3, motional(4.7, 900.0, 0.70, 2.0), 28000.0, 1.0, 0.013, 91.0, 0.0,
    0.0,
};

} // namespace synth::twoway
