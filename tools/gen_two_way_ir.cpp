// gen_two_way: writes the synthetic driver data of the two-way examples (examples/two-way,
// examples/two-way-ir).
//
//   gen_two_way OUTPUT_DIR        e.g.  build/tools/gen_two_way examples/two-way/data
//   gen_two_way --ir OUTPUT_DIR   e.g.  build/tools/gen_two_way --ir examples/two-way-ir/data
//
// Writes into OUTPUT_DIR (created when missing), for each driver ("woofer", "tweeter"):
//   NAME_hA.frd  horizontal plane, A = 0, 15, ..., 90 degrees
//   NAME_vA.frd  vertical plane,   A = -30, -15, 0, 15, 30 degrees (positive = above the axis)
//   NAME.zma     electrical impedance
// Lines "%.4f %.4f %.4f": frequency (Hz), level (dB SPL at 2.83 V, 1 m) or impedance (ohm), phase
// (degrees, in (-180, 180]); 481 frequencies spaced logarithmically from 10 Hz to 40 kHz. The
// output is deterministic: the same build writes the same bytes.
//
// Models (s = j*2*pi*f, c = 343 m/s). Each driver is a lumped electro-mechanical model:
//   Ze(s) = Re + s*Le + Zm(s), Zm = 1 / (s*Cmes + 1/(s*Lces) + 1/Res): the motional impedance is
//   a parallel resonance circuit tuned to fc with the mechanical Q Qm and the electrical Q
//   Qe = Qt*Qm/(Qm - Qt), so that Cmes = Qe/(2*pi*fc*Re), Lces = 1/((2*pi*fc)^2*Cmes),
//   Res = Qm/(2*pi*fc*Cmes); for the woofer fc and Qt are those of the closed box.
// The far-field pressure follows the cone velocity (the back EMF Vm across Zm) times s:
//   H(s) = s*Re*Cmes * Zm/Ze                     second-order high-pass at fc with Qt, and
//                                                first-order roll-off above Re/(2*pi*Le)
//        * wb^2 / (s^2 + s*wb/Qb + wb^2)         cone break-up (woofer) or dome resonance (tweeter)
//        * exp(-s*d/c)                           extra path d of this driver's acoustic centre
//        * |2*J1(x)/x|, x = k*a*sin(angle)       rigid piston in an infinite baffle, floored at
//                                                -40 dB so the nulls stay finite
//        * 10^(sensitivity/20)
// H is normalised to 1 in the pass band, so its phase is the exact phase of the rational
// factors plus the path delay: minimum phase apart from that delay. Geometry: the tweeter's
// acoustic centre is the origin and the reference axis; the woofer's centre lies 12 cm below it
// and 1.5 cm behind it, so for a far-field direction u its extra path is -(position . u).
//
// With --ir it writes instead the woofer's IR-batch file woofer_ir.csv: 4801 lines (100 ms at
// 48000 Hz), one per sample, 17 comma-separated fields in the importer's default column order:
//   13 impulse responses, horizontal plane, 0 to 90 degrees in 7.5 degree steps, scaled so that
//      1.0 stands for 80 dB SPL (the default reference level): the spectrum of each is H / 10^4,
//      timed from the first arrival: off axis the piston's nearest edge is heard a sin(angle) / c
//      before its centre, and the directivity factor, a real (zero-phase) magnitude timed from
//      the centre, would otherwise start before t = 0 where the file cannot hold it;
//   ImpMeas/Ref, ImpMeas/Load, ImpCal/Ref, ImpCal/Load: the four channels of an impedance jig,
//      a unit impulse through a 1 ohm sense resistor in series with the load (the driver in the
//      measurement run, a 4 ohm resistor in the calibration run); "Ref" is the voltage across
//      the load, X / (X + 1), "Load" the voltage across the sense resistor, 1 / (X + 1), so that
//      Z = 4 (CalLoad / CalRef) (MeasRef / MeasLoad) is the driver's impedance. All four pass
//      the analyser's anti-alias filter (8th-order Butterworth low-pass at 16 kHz), which cancels
//      in Z.
// Each series is the inverse DFT (65536 points) of its spectrum sampled up to the Nyquist
// frequency, cut to its first 100 ms; numbers are written with "%.6g", magnitudes below 1e-9
// as 0. Every series has decayed long before 100 ms.
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Complex = std::complex<double>;

constexpr double Pi = 3.14159265358979323846;
constexpr double SpeedOfSound = 343.0; // m/s
constexpr int PointCount = 481;
constexpr double FirstHz = 10.0;
constexpr double LastHz = 40000.0;
constexpr double DirectivityFloor = 0.01; // -40 dB

struct DriverModel {
    const char* name;        // file name prefix
    const char* description; // for the file headers
    double re;               // voice-coil resistance, ohm
    double le;               // voice-coil inductance, H
    double fc;               // resonance (in the box for the woofer), Hz
    double qt;               // total Q at fc
    double qm;               // mechanical Q at fc
    double topHz;            // break-up or dome resonance, Hz
    double topQ;
    double radius;           // effective piston radius, m
    double sensitivity;      // dB SPL at 2.83 V, 1 m, pass band
    double behind;           // acoustic centre behind the tweeter's, m
    double below;            // acoustic centre below the tweeter's, m
};

const DriverModel Woofer = {
    "woofer", "6.5 inch woofer in a closed box", 5.8, 0.35e-3, 65.0, 0.70, 5.0,
    4600.0, 3.0, 0.065, 87.0, 0.015, 0.12,
};

const DriverModel Tweeter = {
    "tweeter", "1 inch dome tweeter", 4.7, 0.04e-3, 900.0, 0.70, 2.0,
    28000.0, 1.0, 0.013, 91.0, 0.0, 0.0,
};

// Bessel function of the first kind, order 1: power series below x = 12 (terms stay below
// 1e4, so about 12 digits survive), Hankel's asymptotic expansion above (error below 2e-7).
double besselJ1(double x)
{
    const double ax = std::fabs(x);
    double j;
    if (ax < 12.0) {
        const double q = ax * ax / 4.0;
        double term = ax / 2.0;
        j = 0.0;
        for (int k = 1; k < 60 && std::fabs(term) > 1e-17; ++k) {
            j += term;
            term *= -q / (k * (k + 1.0));
        }
    } else {
        const double z2 = 1.0 / (ax * ax);
        const double p = 1.0 + z2 * (15.0 / 128.0 - z2 * 14175.0 / 98304.0);
        const double r = (3.0 / 8.0 - z2 * 315.0 / 3072.0) / ax;
        const double chi = ax - 0.75 * Pi;
        j = std::sqrt(2.0 / (Pi * ax)) * (p * std::cos(chi) - r * std::sin(chi));
    }
    return x < 0.0 ? -j : j;
}

// Magnitude of the baffled piston's directivity at k*a*sin(angle).
double pistonDirectivity(double x)
{
    if (std::fabs(x) < 1e-6)
        return 1.0;
    return std::fmax(std::fabs(2.0 * besselJ1(x) / x), DirectivityFloor);
}

struct Motional {
    double cmes, lces, res; // F, H, ohm
};

Motional motional(const DriverModel& d)
{
    const double w0 = 2.0 * Pi * d.fc;
    const double qe = d.qt * d.qm / (d.qm - d.qt);
    Motional m;
    m.cmes = qe / (w0 * d.re);
    m.lces = 1.0 / (w0 * w0 * m.cmes);
    m.res = d.qm / (w0 * m.cmes);
    return m;
}

Complex motionalImpedance(const Motional& m, Complex s)
{
    return 1.0 / (s * m.cmes + 1.0 / (s * m.lces) + 1.0 / m.res);
}

Complex impedance(const DriverModel& d, double hz)
{
    const Complex s(0.0, 2.0 * Pi * hz);
    return d.re + s * d.le + motionalImpedance(motional(d), s);
}

// Pressure at 2.83 V, 1 m, relative to 20 uPa, towards `degrees` in plane 'H' or 'V'. With
// `causal`, timed from the first arrival (the nearest edge of the piston, a sin(angle) / c
// before its centre's) instead of the centre's, so that the response starts at t = 0.
Complex response(const DriverModel& d, double hz, char plane, double degrees, bool causal = false)
{
    const Complex s(0.0, 2.0 * Pi * hz);
    const Motional m = motional(d);
    const Complex zm = motionalImpedance(m, s);
    Complex h = s * d.re * m.cmes * zm / (d.re + s * d.le + zm);
    const double wb = 2.0 * Pi * d.topHz;
    h *= wb * wb / (s * s + s * wb / d.topQ + wb * wb);

    const double t = degrees * Pi / 180.0;
    // Position (lateral, up, forward) = (0, -below, -behind); only the vertical plane sees `below`.
    const double extraPath = d.behind * std::cos(t) + (plane == 'V' ? d.below * std::sin(t) : 0.0);
    h *= std::exp(-s * extraPath / SpeedOfSound);

    const double ka = 2.0 * Pi * hz * d.radius / SpeedOfSound;
    if (causal)
        h *= std::exp(-s * d.radius * std::fabs(std::sin(t)) / SpeedOfSound);
    return h * pistonDirectivity(ka * std::sin(t)) * std::pow(10.0, d.sensitivity / 20.0);
}

std::vector<double> frequencies()
{
    std::vector<double> f(PointCount);
    for (int i = 0; i < PointCount; ++i)
        f[i] = FirstHz * std::pow(LastHz / FirstHz, static_cast<double>(i) / (PointCount - 1));
    return f;
}

// x rounded to the 4 decimals written, so that a zero is never written as "-0.0000".
double rounded(double x)
{
    const double r = std::round(x * 1e4) / 1e4;
    return r == 0.0 ? 0.0 : r;
}

// Phase in degrees, in (-180, 180] also after rounding.
double phaseDegrees(Complex z)
{
    const double p = rounded(std::arg(z) * 180.0 / Pi);
    return p <= -180.0 ? p + 360.0 : p;
}

// Writes one data file: the header lines (each prefixed with "* "), then one line per
// frequency. `level` turns the complex value into the second column. False on any I/O error.
template <typename Value, typename Level>
bool writeCurve(const std::filesystem::path& path, const std::vector<std::string>& header, Value value,
                Level level)
{
    std::FILE* f = std::fopen(path.string().c_str(), "w");
    if (!f)
        return false;
    bool ok = true;
    for (const std::string& line : header)
        ok = ok && std::fprintf(f, "* %s\n", line.c_str()) > 0;
    for (double hz : frequencies()) {
        const Complex z = value(hz);
        ok = ok && std::fprintf(f, "%.4f %.4f %.4f\n", hz, rounded(level(z)), phaseDegrees(z)) > 0;
    }
    return std::fclose(f) == 0 && ok;
}

const char* const SyntheticNote = "Synthetic data generated by tools/gen_two_way, not a measurement";

bool writeDriver(const std::filesystem::path& dir, const DriverModel& d)
{
    const auto decibels = [](Complex z) { return 20.0 * std::log10(std::abs(z)); };
    const auto ohms = [](Complex z) { return std::abs(z); };

    struct Plane {
        char letter;     // as `response` takes it
        char fileLetter; // in the file name
        const char* word;
        int first, last; // degrees
    };
    const Plane planes[] = {{'H', 'h', "horizontal", 0, 90}, {'V', 'v', "vertical", -30, 30}};
    for (const Plane& plane : planes) {
        for (int angle = plane.first; angle <= plane.last; angle += 15) {
            const std::string file = std::string(d.name) + '_' + plane.fileLetter + std::to_string(angle) + ".frd";
            const std::vector<std::string> header = {
                SyntheticNote,
                std::string(d.description) + ", " + plane.word + " plane, " + std::to_string(angle) + " degrees",
                "Hz, dB SPL at 2.83 V and 1 m, phase in degrees",
            };
            const auto value = [&](double hz) { return response(d, hz, plane.letter, angle); };
            if (!writeCurve(dir / file, header, value, decibels)) {
                std::fprintf(stderr, "gen_two_way_ir: cannot write %s\n", (dir / file).string().c_str());
                return false;
            }
        }
    }
    const std::string file = std::string(d.name) + ".zma";
    const std::vector<std::string> header = {
        SyntheticNote,
        std::string(d.description) + ", electrical impedance",
        "Hz, ohm, phase in degrees",
    };
    const auto value = [&](double hz) { return impedance(d, hz); };
    if (!writeCurve(dir / file, header, value, ohms)) {
        std::fprintf(stderr, "gen_two_way_ir: cannot write %s\n", (dir / file).string().c_str());
        return false;
    }
    return true;
}

// ---- The IR-batch file (--ir).

constexpr double IrSampleRate = 48000.0; // Hz
constexpr int IrLines = 4801;            // 100 ms
constexpr int IrDftLength = 65536;       // power of two, well beyond the models' decay
constexpr double SenseOhms = 1.0;        // series resistor of the impedance jig
constexpr double CalibrationOhms = 4.0;  // resistor of the calibration run
constexpr double ReferenceSpl = 80.0;    // dB, the level that 1.0 stands for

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
template <typename Spectrum> std::vector<double> impulseResponse(Spectrum spectrum)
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

bool writeIrBatch(const std::filesystem::path& path, const DriverModel& d)
{
    std::vector<std::vector<double>> columns;
    const double scale = std::pow(10.0, -ReferenceSpl / 20.0);
    for (int step = 0; step <= 12; ++step) {
        const double angle = 7.5 * step;
        columns.push_back(impulseResponse([&](double hz) {
            return hz == 0.0 ? Complex(0.0, 0.0) : response(d, hz, 'H', angle, true) * scale; // a high-pass at DC
        }));
    }
    // The voltages across the load and across the sense resistor for a load of z ohm.
    const auto loadVoltage = [](Complex z) { return z / (z + SenseOhms); };
    const auto senseVoltage = [](Complex z) { return SenseOhms / (z + SenseOhms); };
    // At DC the motional branch is a short (its inductor): Ze = Re.
    const auto ze = [&](double hz) { return hz == 0.0 ? Complex(d.re, 0.0) : impedance(d, hz); };
    const Complex cal(CalibrationOhms, 0.0);
    columns.push_back(impulseResponse([&](double hz) { return loadVoltage(ze(hz)) * antiAlias(hz); }));  // MeasRef
    columns.push_back(impulseResponse([&](double hz) { return senseVoltage(ze(hz)) * antiAlias(hz); })); // MeasLoad
    columns.push_back(impulseResponse([&](double hz) { return loadVoltage(cal) * antiAlias(hz); }));     // CalRef
    columns.push_back(impulseResponse([&](double hz) { return senseVoltage(cal) * antiAlias(hz); }));    // CalLoad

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
    const bool ir = argc == 3 && std::string(argv[1]) == "--ir";
    if (argc != 2 && !ir) {
        std::fprintf(stderr, "Usage: gen_two_way_ir [--ir] OUTPUT_DIR\n");
        return 64;
    }
    const char* out = argv[argc - 1];
    const std::filesystem::path dir(out);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "gen_two_way_ir: cannot create %s: %s\n", out, ec.message().c_str());
        return 1;
    }
    if (ir) {
        const std::filesystem::path file = dir / "woofer_ir.csv";
        if (!writeIrBatch(file, Woofer)) {
            std::fprintf(stderr, "gen_two_way_ir: cannot write %s\n", file.string().c_str());
            return 1;
        }
        return 0;
    }
    return writeDriver(dir, Woofer) && writeDriver(dir, Tweeter) ? 0 : 1;
}
