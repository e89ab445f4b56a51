// gen_three_way: writes the synthetic driver data of the three-way example (examples/three-way).
//
//   gen_three_way OUTPUT_DIR      e.g.  build/tools/gen_three_way examples/three-way/data
//
// Writes into OUTPUT_DIR (created when missing), for each driver ("w" woofer, "m" midrange,
// "t" tweeter):
//   NAME_hA.frd  horizontal plane, A = 0, 7.5, 15, ..., 90 degrees
//   NAME_vA.frd  vertical plane,   A = -45, -37.5, ..., 45 degrees (positive = above the axis)
//   NAME.zma     electrical impedance
// Lines "%.4f %.4f %.4f": frequency (Hz), level (dB SPL at 2.83 V, 1 m) or impedance (ohm), phase
// (degrees, in (-180, 180]); 481 frequencies spaced logarithmically from 10 Hz to 40 kHz. The
// output is deterministic: the same build writes the same bytes.
//
// The models are those of SyntheticDriver.h. The electrical models are the lumped driver models
// that the solver tests use for their three-way network (DriverModel in
// tests/support/TestCircuit.h): Re + s*Le in series with Rms || Lms || Cms, the motional impedance
// given directly. Geometry: the tweeter's acoustic centre is the origin and the reference axis;
// the midrange's lies 13 cm below and 0.8 cm behind it, the woofer's 33 cm below and 2 cm behind.

#include "SyntheticDriver.h"

namespace {

constexpr int PointCount = 481;
constexpr double FirstHz = 10.0;
constexpr double LastHz = 40000.0;
constexpr double TwoPi = 6.283185307179586;

// Cms (F) and the Lms (H) that resonates with it at hz.
synth::Motional tuned(double rms, double cms, double hz)
{
    return {cms, 1.0 / ((TwoPi * hz) * (TwoPi * hz) * cms), rms};
}

const synth::Driver Woofer = {
    "w", "8 inch woofer in a closed box", 5.6, 0.5e-3, {400e-6, 40e-3, 30.0}, 3000.0, 2.5, 0.085, 88.0, 0.02, 0.33,
};

const synth::Driver Midrange = {
    "m",
    "4 inch midrange in a closed chamber",
    6.2,
    0.2e-3,
    tuned(20.0, 200e-6, 100.0),
    9000.0,
    2.0,
    0.045,
    90.0,
    0.008,
    0.13,
};

const synth::Driver Tweeter = {
    "t", "1 inch dome tweeter", 4.8, 0.05e-3, tuned(10.0, 50e-6, 800.0), 25000.0, 1.0, 0.013, 92.0, 0.0, 0.0,
};

} // namespace

int main(int argc, char** argv)
{
    const char* const tool = "gen_three_way";
    return synth::runGenerator(argc, argv, tool, [tool](const std::filesystem::path& dir) {
        const std::vector<synth::Plane> planes = {{'H', 'h', "horizontal", 0.0, 90.0, 7.5},
                                                  {'V', 'v', "vertical", -45.0, 45.0, 7.5}};
        const std::vector<double> f = synth::logFrequencies(PointCount, FirstHz, LastHz);
        return synth::writeDriver(dir, Woofer, planes, f, tool) && synth::writeDriver(dir, Midrange, planes, f, tool)
            && synth::writeDriver(dir, Tweeter, planes, f, tool);
    });
}
