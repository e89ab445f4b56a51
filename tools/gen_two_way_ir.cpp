// gen_two_way_ir: writes the woofer's IR-batch file of the example examples/two-way-ir.
//
//   gen_two_way_ir OUTPUT_DIR     e.g.  build/tools/gen_two_way_ir examples/two-way-ir/data
//
// Writes OUTPUT_DIR/woofer_ir.csv (the folder is created when missing) for the woofer of
// TwoWayDrivers.h, the one whose text files gen_two_way writes: 4801 lines (100 ms at 48000 Hz),
// one per sample, 17 comma-separated fields in the importer's default column order:
//   13 impulse responses, horizontal plane, 0 to 90 degrees in 7.5 degree steps, scaled so that
//      1.0 stands for 80 dB SPL (the default reference level): the spectrum of each is H / 10^4,
//      H the pressure of SyntheticDriver.h, timed from the first arrival: off axis the piston's
//      nearest edge is heard a*|sin(angle)|/c (a the piston radius) before its centre, and the
//      directivity factor, a real (zero-phase) magnitude timed from the centre, would otherwise
//      start before t = 0 where the file cannot hold it;
//   ImpMeas/Ref, ImpMeas/Load, ImpCal/Ref, ImpCal/Load: the four channels of an impedance jig,
//      a unit impulse through a 1 ohm sense resistor in series with the load (the driver in the
//      measurement run, a 4 ohm resistor in the calibration run); "Ref" is the voltage across
//      the load, X / (X + 1), "Load" the voltage across the sense resistor, 1 / (X + 1), so that
//      Z = 4 (CalLoad / CalRef) (MeasRef / MeasLoad) is the driver's impedance. All four pass
//      the analyser's anti-alias filter (8th-order Butterworth low-pass at 16 kHz), which cancels
//      in Z.
// Each series is the inverse DFT (65536 points) of its spectrum sampled up to the Nyquist
// frequency, cut to its first 100 ms; numbers are written with "%.6g", magnitudes below 1e-9
// as 0. Every series has decayed long before 100 ms. The output is deterministic.

#include "TwoWayDrivers.h"

namespace {

using synth::Complex;
using synth::Driver;
using synth::Pi;

constexpr double IrSampleRate = 48000.0; // Hz
constexpr int IrLines = 4801; // 100 ms
constexpr int IrDftLength = 65536; // power of two, well beyond the models' decay
constexpr double SenseOhms = 1.0; // series resistor of the impedance jig
constexpr double CalibrationOhms = 4.0; // resistor of the calibration run
constexpr double ReferenceSpl = 80.0; // dB, the level that 1.0 stands for

// In-place radix-2 DFT of a power-of-two length; sign -1 forward, +1 inverse (unscaled).
void dft(std::vector<Complex>& x, int sign)
{
    const std::size_t n = x.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(x[i], x[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = sign * 2.0 * Pi / static_cast<double>(len);
        for (std::size_t start = 0; start < n; start += len) {
            for (std::size_t k = 0; k < len / 2; ++k) {
                const Complex w = std::polar(1.0, angle * static_cast<double>(k));
                const Complex a = x[start + k];
                const Complex b = x[start + k + len / 2] * w;
                x[start + k] = a + b;
                x[start + k + len / 2] = a - b;
            }
        }
    }
}

// The analyser's anti-alias filter, an 8th-order Butterworth low-pass at 16 kHz, which every
// impedance channel passes: it cancels in the impedance formula and keeps the channels' spectra
// small near the Nyquist frequency, where their sampled impulse responses would otherwise ring
// before t = 0.
Complex antiAlias(double hz)
{
    constexpr int Order = 8;
    const Complex s(0.0, hz / 16000.0);
    Complex h(1.0, 0.0);
    for (int k = 0; k < Order; ++k)
        h /= s - std::polar(1.0, Pi * (2.0 * k + Order + 1.0) / (2.0 * Order));
    return h;
}

// The first IrLines samples of the real sequence whose spectrum is spectrum(f) at the bins
// 0 ... IrDftLength / 2 (conjugate-symmetric above; the Nyquist bin keeps its real part).
template <typename Spectrum>
std::vector<double> impulseResponse(Spectrum spectrum)
{
    std::vector<Complex> x(IrDftLength);
    const double df = IrSampleRate / IrDftLength;
    for (int k = 0; k <= IrDftLength / 2; ++k) {
        const Complex v = spectrum(k * df);
        x[k] = k == IrDftLength / 2 ? Complex(v.real(), 0.0) : v;
        if (k > 0 && k < IrDftLength / 2)
            x[IrDftLength - k] = std::conj(v);
    }
    dft(x, +1);
    std::vector<double> out(IrLines);
    for (int j = 0; j < IrLines; ++j)
        out[j] = x[j].real() / IrDftLength;
    return out;
}

// Pressure at 2.83 V, 1 m, relative to 20 uPa, towards `degrees` in the horizontal plane, timed
// from the first arrival (the nearest edge of the piston, a radius * |sin(angle)| / c before its
// centre's) instead of the centre's, so that the response starts at t = 0.
Complex firstArrivalResponse(const Driver& d, double hz, double degrees)
{
    const Complex s(0.0, 2.0 * Pi * hz);
    const double lead = d.radius * std::fabs(std::sin(degrees * Pi / 180.0)) / synth::SpeedOfSound;
    return synth::response(d, hz, 'H', degrees) * std::exp(-s * lead);
}

// Writes d's IR-batch file (the columns above) to path. False on any I/O error.
bool writeIrBatch(const std::filesystem::path& path, const Driver& d)
{
    std::vector<std::vector<double>> columns;
    const double scale = std::pow(10.0, -ReferenceSpl / 20.0);
    for (int step = 0; step <= 12; ++step) {
        const double angle = 7.5 * step;
        columns.push_back(impulseResponse([&](double hz) {
            return hz == 0.0 ? Complex(0.0, 0.0) : firstArrivalResponse(d, hz, angle) * scale; // a high-pass at DC
        }));
    }
    // The voltages across the load and across the sense resistor for a load of z ohm.
    const auto loadVoltage = [](Complex z) { return z / (z + SenseOhms); };
    const auto senseVoltage = [](Complex z) { return SenseOhms / (z + SenseOhms); };
    // At DC the motional branch is a short (its inductor): Ze = Re.
    const auto ze = [&](double hz) { return hz == 0.0 ? Complex(d.re, 0.0) : synth::impedance(d, hz); };
    const Complex cal(CalibrationOhms, 0.0);
    columns.push_back(impulseResponse([&](double hz) { return loadVoltage(ze(hz)) * antiAlias(hz); })); // MeasRef
    columns.push_back(impulseResponse([&](double hz) { return senseVoltage(ze(hz)) * antiAlias(hz); })); // MeasLoad
    columns.push_back(impulseResponse([&](double hz) { return loadVoltage(cal) * antiAlias(hz); })); // CalRef
    columns.push_back(impulseResponse([&](double hz) { return senseVoltage(cal) * antiAlias(hz); })); // CalLoad

    std::FILE* f = std::fopen(path.string().c_str(), "w");
    if (!f)
        return false;
    bool ok = true;
    for (int j = 0; j < IrLines && ok; ++j) {
        for (std::size_t c = 0; c < columns.size() && ok; ++c) {
            const double v = std::fabs(columns[c][j]) < 1e-9 ? 0.0 : columns[c][j];
            ok = std::fprintf(f, c == 0 ? "%.6g" : ",%.6g", v) > 0;
        }
        ok = ok && std::fputc('\n', f) != EOF;
    }
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    const char* const tool = "gen_two_way_ir";
    return synth::runGenerator(argc, argv, tool, [tool](const std::filesystem::path& dir) {
        const std::filesystem::path file = dir / "woofer_ir.csv";
        if (writeIrBatch(file, synth::twoway::Woofer))
            return true;
        std::fprintf(stderr, "%s: cannot write %s\n", tool, file.string().c_str());
        return false;
    });
}
