// The common part of the example-data generators (gen_two_way, gen_two_way_ir, gen_three_way): a
// lumped electro-mechanical driver model, its far-field pressure with baffled-piston directivity,
// the writer of the three-column data files and the command line. Plain C++17, header only, no Qt.
//
// Models (s = j*2*pi*f, c = 343 m/s):
//   Ze(s) = Re + s*Le + Zm(s), Zm = 1 / (s*Cmes + 1/(s*Lces) + 1/Res): the motional impedance is
//   a parallel resonance circuit.
//   H(s) = s*Re*Cmes * Zm/Ze                     second-order high-pass at the resonance and a
//                                                first-order roll-off above Re/(2*pi*Le)
//        * wb^2 / (s^2 + s*wb/Qb + wb^2)         cone break-up or dome resonance
//        * exp(-s*d/c)                           extra path d of the driver's acoustic centre
//        * |2*J1(x)/x|, x = k*a*sin(angle)       rigid piston in an infinite baffle, floored at
//                                                -40 dB so the nulls stay finite
//        * 10^(sensitivity/20)
// H is 1 in the pass band before the sensitivity, and its phase is the exact phase of the
// rational factors plus the path delay: minimum phase apart from that delay. The reference axis
// goes through the origin; a driver's acoustic centre lies `below` the origin and `behind` it,
// so for a far-field direction u its extra path is -(position . u): behind*cos(t) in the
// horizontal plane, behind*cos(t) + below*sin(t) in the vertical plane (t > 0 above the axis).

#pragma once

#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace synth {

using Complex = std::complex<double>;

constexpr double Pi = 3.14159265358979323846;
constexpr double SpeedOfSound = 343.0; // m/s
constexpr double DirectivityFloor = 0.01; // -40 dB

// The motional impedance as a parallel circuit: capacitance (F), inductance (H), resistance (ohm).
struct Motional {
    double cmes, lces, res;
};

struct Driver {
    const char* name; // file name prefix: no digits, they would be read as the angle
    const char* description; // for the file headers
    double re; // voice-coil resistance, ohm
    double le; // voice-coil inductance, H
    Motional motional;
    double topHz; // break-up or dome resonance, Hz
    double topQ;
    double radius; // effective piston radius, m
    double sensitivity; // dB SPL at 2.83 V, 1 m, pass band
    double behind; // acoustic centre behind the reference, m
    double below; // acoustic centre below the reference, m
};

// Bessel function of the first kind, order 1: power series below x = 12 (terms stay below
// 1e4, so about 12 digits survive), Hankel's asymptotic expansion above (error below 2e-7).
inline double besselJ1(double x)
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
inline double pistonDirectivity(double x)
{
    if (std::fabs(x) < 1e-6)
        return 1.0;
    return std::fmax(std::fabs(2.0 * besselJ1(x) / x), DirectivityFloor);
}

inline Complex motionalImpedance(const Motional& m, Complex s)
{
    return 1.0 / (s * m.cmes + 1.0 / (s * m.lces) + 1.0 / m.res);
}

// Electrical impedance in ohm.
inline Complex impedance(const Driver& d, double hz)
{
    const Complex s(0.0, 2.0 * Pi * hz);
    return d.re + s * d.le + motionalImpedance(d.motional, s);
}

// Pressure at 2.83 V, 1 m, relative to 20 uPa, towards `degrees` in plane 'H' or 'V'.
inline Complex response(const Driver& d, double hz, char plane, double degrees)
{
    const Complex s(0.0, 2.0 * Pi * hz);
    const Motional& m = d.motional;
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

// count frequencies (Hz) spaced logarithmically from first to last.
inline std::vector<double> logFrequencies(int count, double first, double last)
{
    std::vector<double> f(count);
    for (int i = 0; i < count; ++i)
        f[i] = first * std::pow(last / first, static_cast<double>(i) / (count - 1));
    return f;
}

// x rounded to the 4 decimals written, so that a zero is never written as "-0.0000".
inline double rounded(double x)
{
    const double r = std::round(x * 1e4) / 1e4;
    return r == 0.0 ? 0.0 : r;
}

// Phase in degrees, in (-180, 180] also after rounding.
inline double phaseDegrees(Complex z)
{
    const double p = rounded(std::arg(z) * 180.0 / Pi);
    return p <= -180.0 ? p + 360.0 : p;
}

// An angle as the file names and headers give it: "%g" (15, 7.5, -22.5).
inline std::string angleText(double degrees)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", degrees);
    return buf;
}

// Writes one data file: the header lines (each prefixed with "* "), then "%.4f %.4f %.4f" per
// frequency. `level` turns the complex value into the second column. False on any I/O error.
template <typename Value, typename Level>
bool writeCurve(const std::filesystem::path& path, const std::vector<std::string>& header,
                const std::vector<double>& frequencies, Value value, Level level)
{
    std::FILE* f = std::fopen(path.string().c_str(), "w");
    if (!f)
        return false;
    bool ok = true;
    for (const std::string& line : header)
        ok = ok && std::fprintf(f, "* %s\n", line.c_str()) > 0;
    for (double hz : frequencies) {
        const Complex z = value(hz);
        ok = ok && std::fprintf(f, "%.4f %.4f %.4f\n", hz, rounded(level(z)), phaseDegrees(z)) > 0;
    }
    return std::fclose(f) == 0 && ok;
}

// The angles of one plane: first, first + step, ... up to last (degrees).
struct Plane {
    char letter; // 'H' or 'V', as `response` takes it
    char fileLetter; // in the file name
    const char* word;
    double first, last, step;
};

// Writes a driver's files into dir: NAME_<fileLetter><angle>.frd per plane and angle, NAME.zma.
// `tool` names the generator in the first header line and in error messages.
inline bool writeDriver(const std::filesystem::path& dir, const Driver& d, const std::vector<Plane>& planes,
                        const std::vector<double>& frequencies, const char* tool)
{
    const std::string note = std::string("Synthetic data generated by tools/") + tool + ", not a measurement";
    const auto decibels = [](Complex z) { return 20.0 * std::log10(std::abs(z)); };
    const auto ohms = [](Complex z) { return std::abs(z); };
    const auto failed = [&](const std::filesystem::path& path) {
        std::fprintf(stderr, "%s: cannot write %s\n", tool, path.string().c_str());
        return false;
    };

    for (const Plane& plane : planes) {
        // Whole steps counted, so that the last angle is not lost to rounding.
        const int steps = static_cast<int>(std::lround((plane.last - plane.first) / plane.step));
        for (int k = 0; k <= steps; ++k) {
            const double angle = plane.first + k * plane.step;
            const std::string file = std::string(d.name) + '_' + plane.fileLetter + angleText(angle) + ".frd";
            const std::vector<std::string> header = {
                note,
                std::string(d.description) + ", " + plane.word + " plane, " + angleText(angle) + " degrees",
                "Hz, dB SPL at 2.83 V and 1 m, phase in degrees",
            };
            const auto value = [&](double hz) { return response(d, hz, plane.letter, angle); };
            if (!writeCurve(dir / file, header, frequencies, value, decibels))
                return failed(dir / file);
        }
    }
    const std::string file = std::string(d.name) + ".zma";
    const std::vector<std::string> header = {
        note,
        std::string(d.description) + ", electrical impedance",
        "Hz, ohm, phase in degrees",
    };
    const auto value = [&](double hz) { return impedance(d, hz); };
    if (!writeCurve(dir / file, header, frequencies, value, ohms))
        return failed(dir / file);
    return true;
}

// The command line of a generator: one argument, the output folder, created when missing.
// Returns the exit status; `write` writes every file into the folder and says whether it could.
template <typename Write>
int runGenerator(int argc, char** argv, const char* tool, Write write)
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: %s OUTPUT_DIR\n", tool);
        return 64;
    }
    const std::filesystem::path dir(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "%s: cannot create %s: %s\n", tool, argv[1], ec.message().c_str());
        return 1;
    }
    return write(dir) ? 0 : 1;
}

} // namespace synth
