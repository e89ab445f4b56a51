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

// Pressure at 2.83 V, 1 m, relative to 20 uPa, towards `degrees` in plane 'H' or 'V'.
Complex response(const DriverModel& d, double hz, char plane, double degrees)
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
                std::fprintf(stderr, "gen_two_way: cannot write %s\n", (dir / file).string().c_str());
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
        std::fprintf(stderr, "gen_two_way: cannot write %s\n", (dir / file).string().c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: gen_two_way OUTPUT_DIR\n");
        return 64;
    }
    const std::filesystem::path dir(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "gen_two_way: cannot create %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    return writeDriver(dir, Woofer) && writeDriver(dir, Tweeter) ? 0 : 1;
}
