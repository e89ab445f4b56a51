// gen_two_way: writes the synthetic driver data of the two-way example (examples/two-way).
//
//   gen_two_way OUTPUT_DIR        e.g.  build/tools/gen_two_way examples/two-way/data
//
// Writes into OUTPUT_DIR (created when missing), for each driver ("woofer", "tweeter"):
//   NAME_hA.frd  horizontal plane, A = 0, 15, ..., 90 degrees
//   NAME_vA.frd  vertical plane,   A = -30, -15, 0, 15, 30 degrees (positive = above the axis)
//   NAME.zma     electrical impedance
// Lines "%.4f %.4f %.4f": frequency (Hz), level (dB SPL at 2.83 V, 1 m) or impedance (ohm), phase
// (degrees, in (-180, 180]); 481 frequencies spaced logarithmically from 10 Hz to 40 kHz. The
// output is deterministic: the same build writes the same bytes.
//
// The models are those of SyntheticDriver.h. Here each driver's motional impedance is given by
// its resonance fc, mechanical Q Qm and total Q Qt: with the electrical Q Qe = Qt*Qm/(Qm - Qt),
// Cmes = Qe/(2*pi*fc*Re), Lces = 1/((2*pi*fc)^2*Cmes), Res = Qm/(2*pi*fc*Cmes); for the woofer
// fc and Qt are those of the closed box. Geometry: the tweeter's acoustic centre is the origin
// and the reference axis; the woofer's centre lies 12 cm below it and 1.5 cm behind it.

#include "SyntheticDriver.h"

namespace {

constexpr int PointCount = 481;
constexpr double FirstHz = 10.0;
constexpr double LastHz = 40000.0;

// The motional impedance from the resonance fc (Hz), total Q qt and mechanical Q qm.
synth::Motional motional(double re, double fc, double qt, double qm)
{
    const double w0 = 2.0 * synth::Pi * fc;
    const double qe = qt * qm / (qm - qt);
    synth::Motional m;
    m.cmes = qe / (w0 * re);
    m.lces = 1.0 / (w0 * w0 * m.cmes);
    m.res = qm / (w0 * m.cmes);
    return m;
}

const synth::Driver Woofer = {
    "woofer", "6.5 inch woofer in a closed box", 5.8, 0.35e-3, motional(5.8, 65.0, 0.70, 5.0),
    4600.0, 3.0, 0.065, 87.0, 0.015, 0.12,
};

const synth::Driver Tweeter = {
    "tweeter", "1 inch dome tweeter", 4.7, 0.04e-3, motional(4.7, 900.0, 0.70, 2.0),
    28000.0, 1.0, 0.013, 91.0, 0.0, 0.0,
};

} // namespace

int main(int argc, char** argv)
{
    const char* const tool = "gen_two_way";
    return synth::runGenerator(argc, argv, tool, [tool](const std::filesystem::path& dir) {
        const std::vector<synth::Plane> planes = {{'H', 'h', "horizontal", 0.0, 90.0, 15.0},
                                                  {'V', 'v', "vertical", -30.0, 30.0, 15.0}};
        const std::vector<double> f = synth::logFrequencies(PointCount, FirstHz, LastHz);
        return synth::writeDriver(dir, Woofer, planes, f, tool) && synth::writeDriver(dir, Tweeter, planes, f, tool);
    });
}
