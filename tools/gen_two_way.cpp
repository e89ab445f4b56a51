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
// The drivers are those of TwoWayDrivers.h, with the models of SyntheticDriver.h.

#include "TwoWayDrivers.h"

namespace {

constexpr int PointCount = 481;
constexpr double FirstHz = 10.0;
constexpr double LastHz = 40000.0;

} // namespace

int main(int argc, char** argv)
{
    const char* const tool = "gen_two_way";
    return synth::runGenerator(argc, argv, tool, [tool](const std::filesystem::path& dir) {
        const std::vector<synth::Plane> planes = {{'H', 'h', "horizontal", 0.0, 90.0, 15.0},
                                                  {'V', 'v', "vertical", -30.0, 30.0, 15.0}};
        const std::vector<double> f = synth::logFrequencies(PointCount, FirstHz, LastHz);
        return synth::writeDriver(dir, synth::twoway::Woofer, planes, f, tool)
            && synth::writeDriver(dir, synth::twoway::Tweeter, planes, f, tool);
    });
}
