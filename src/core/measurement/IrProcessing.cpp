#include "IrProcessing.h"

#include "IrImportParams.h"
#include "DriverName.h"
#include "FrequencyGrid.h"

#include <QFile>
#include <algorithm>
#include <cmath>

namespace qb {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double TwoPi = 2.0 * Pi;

// Octave fraction of a smoothing index: 1 ... 4 give 1/3, 1/6, 1/9, 1/12; above 4 gives 0.
double octaveFraction(int index)
{
    switch (index) {
    case 1: return 1.0 / 3.0;
    case 2: return 1.0 / 6.0;
    case 3: return 1.0 / 9.0;
    case 4: return 1.0 / 12.0;
    default: return 0.0;
    }
}

// The samples read from the file: those whose times ascend from the first one. Samples a short
// file did not fill keep the time 0 and so end the run.
long readCount(const std::vector<Complex>& series)
{
    long n = series.empty() ? 0 : 1;
    while (n < static_cast<long>(series.size()) && series[n].real() > series[n - 1].real())
        ++n;
    return n;
}

// The index of the last of the first n samples whose time (ms) is below t, or fallback when
// none is.
long lastBefore(const std::vector<Complex>& series, long n, double t, long fallback)
{
    for (long j = n - 1; j >= 0; --j)
        if (series[j].real() < t)
            return j;
    return fallback;
}

// Copies the gated part of a time series into workspace.input[0 .. n-1], fades out its last
// quarter and zero-pads. Only samples read from the file can be inside the gate. The first
// sample taken is the last one before g0 (ms); the last is the last one before g1. A segment
// longer than n keeps its first n samples.
void gate(FftWorkspace& ws, const std::vector<Complex>& series, double g0, double g1, int n)
{
    const long count = readCount(series);
    const long d = lastBefore(series, count, g0, 0);
    const long q = lastBefore(series, count, g1, count - 1);
    const int c = q < d ? 0 : static_cast<int>(std::min<long>(q - d + 1, n));
    for (int j = 0; j < c; ++j)
        ws.input[j] = series[d + j].imag();

    const int w = c / 4;
    if (static_cast<int>(ws.fadeWindow.size()) != w)
        buildFadeWindow(ws, w);
    for (int i = 0; i < w; ++i)
        ws.input[c - w + i] *= ws.fadeWindow[i];
    std::fill(ws.input.begin() + c, ws.input.begin() + n, 0.0);
}

// For each grid frequency the value of the smallest bin k with k x df not below it, found with
// a running frequency; 0 (no data) where that bin lies beyond the n bins of the transform.
void sampleBins(const FftWorkspace& ws, const FrequencyGrid& grid, double df, int n, std::vector<Complex>& out)
{
    double x = 0.0;
    long k = 0;
    for (std::size_t i = 0; i < grid.size(); ++i) {
        while (x < grid[i] && k < n) {
            x += df;
            ++k;
        }
        out[i] = k < n ? Complex(ws.outRe[k], ws.outIm[k]) : Complex(0.0, 0.0);
    }
}

std::string localPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

} // namespace

bool isUsableSampleRate(double hz) { return std::isfinite(hz) && hz > 0.0 && hz <= MaxSampleRate; }

QString unusableRateReason(double hz)
{
    return QStringLiteral("sample rate %1 Hz is not a positive number up to %2 Hz").arg(hz).arg(MaxSampleRate);
}

FftWorkspace::FftWorkspace()
    : input(FftLengthImpedance, 0.0)
    , outRe(FftLengthImpedance, 0.0)
    , outIm(FftLengthImpedance, 0.0)
{ }

void buildFadeWindow(FftWorkspace& workspace, int count)
{
    workspace.fadeWindow.assign(std::max(count, 0), 0.0);
    for (int i = 0; i < count; ++i)
        workspace.fadeWindow[i] = 0.5 * (1.0 - std::cos(TwoPi * (count + i) / (2.0 * count - 1.0)));
}

void smoothOnGrid(FftWorkspace& workspace, const FrequencyGrid& grid, double octaveFraction,
                  std::vector<Complex>& values)
{
    const std::size_t g = grid.size();
    std::vector<double>& m = workspace.magnitude;
    std::vector<double>& phase = workspace.phase;
    m.assign(g, 0.0);
    phase.assign(g, 0.0);

    // Magnitude and phase, the phase unwrapped by undoing jumps of 4 radians or more.
    double offset = 0.0;
    for (std::size_t i = 0; i < g; ++i) {
        const double re = values[i].real(), im = values[i].imag();
        const bool zero = negligible(values[i]);
        m[i] = zero ? 0.0 : std::sqrt(re * re + im * im);
        phase[i] = (zero ? 0.0 : std::atan2(im, re)) - offset;
        if (i == 0)
            continue;
        const double e = std::trunc(phase[i] - phase[i - 1]);
        if (e >= 4.0) {
            phase[i] -= TwoPi;
            offset += TwoPi;
        } else if (e <= -4.0) {
            phase[i] += TwoPi;
            offset -= TwoPi;
        }
    }

    const double v = std::sqrt(std::pow(2.0, octaveFraction)); // half-band factor
    for (std::size_t i = 0; i < g; ++i) {
        double sumM = m[i], sumP = phase[i];
        int count = 1;
        for (std::size_t j = i - 1; i > 0 && j >= 1 && grid[j] > grid[i] / v; --j) {
            sumM += m[j];
            sumP += phase[j];
            ++count;
        }
        for (std::size_t j = i + 1; j < g && grid[j] < grid[i] * v; ++j) {
            sumM += m[j];
            sumP += phase[j];
            ++count;
        }
        const double meanM = sumM / count, meanP = sumP / count;
        values[i] = Complex(meanM * std::cos(meanP), meanM * std::sin(meanP));
    }
}

Result<bool> processImpulseResponses(FftWorkspace& workspace, const IrImportParams& params,
                                     const ResponseStore& irStore, ResponseStore& outStore, ResponseStore& impStore,
                                     const FrequencyGrid& grid)
{
    Result<bool> result;
    if (!isUsableSampleRate(params.sampleRate)) {
        result.error(unusableRateReason(params.sampleRate), params.batchFile);
        return result;
    }
    const std::string source = localPath(params.batchFile);
    const std::size_t g = grid.size();
    // The impedance channels' spectra, by channel 1 ... 4.
    const ResponseCurve* channel[4] = {nullptr, nullptr, nullptr, nullptr};

    for (const auto& [key, series] : irStore.curves()) {
        ResponseCurve& out = outStore.curve(key);
        out.plane = series.plane;
        out.impedanceChannel = series.impedanceChannel;
        out.angleIndex = series.angleIndex;
        out.colour = series.colour;
        out.name = series.name;
        out.sourcePath = source;

        // Other channels take everything read but the last sample, as a full file does.
        const long read = readCount(series.values);
        double g0 = 0.0;
        double g1 = read == 0 ? 0.0 : series.values[read - 1].real();
        CurveKind kind = CurveKind::None;
        int n = FftLengthImpedance;
        int smoothing = 0;
        if (series.plane == Plane::H) {
            g0 = params.gateStartH;
            g1 = params.gateEndH;
            kind = CurveKind::MeasH;
            n = FftLengthResponse;
            smoothing = params.smoothingH;
        } else if (series.plane == Plane::V) {
            g0 = params.gateStartV;
            g1 = params.gateEndV;
            kind = CurveKind::MeasV;
            n = FftLengthResponse;
            smoothing = params.smoothingV;
        } else if (series.impedanceChannel >= 1 && series.impedanceChannel <= 4) {
            channel[series.impedanceChannel - 1] = &out;
        }
        out.kind = kind;
        out.values.assign(g, Complex(0.0, 0.0));
        out.valid = false;

        gate(workspace, series.values, g0, g1, n);
        workspace.fft.fftReal(n, workspace.input.data(), workspace.outRe.data(), workspace.outIm.data());
        sampleBins(workspace, grid, params.sampleRate / n, n, out.values);
        if (smoothing > 0)
            smoothOnGrid(workspace, grid, octaveFraction(smoothing), out.values);
        out.touch();
    }

    if (!channel[0] || !channel[1] || !channel[2] || !channel[3])
        return result;
    // Z = R (B / A) (C / D) with A, B the calibration run's reference and load, C, D the
    // measurement run's. Only grid points up to the Nyquist frequency, where both divisors are
    // non-zero, give a value; the others are interpolated or, beyond the first and last such
    // point, hold its value: a zero there would be a dead short for the network.
    const ResponseCurve& a = *channel[0];
    const ResponseCurve& b = *channel[1];
    const ResponseCurve& c = *channel[2];
    const ResponseCurve& d = *channel[3];
    result.value = true;
    ResponseCurve& z = impStore.curve(keys::impedance(params.driverName));
    z.kind = CurveKind::MeasImpedance;
    z.values.assign(g, Complex(0.0, 0.0));
    z.valid = false;
    z.colour = params.color;
    z.name = driverNameText(params.driverName);
    z.sourcePath = source;
    const double r = workspace.calibrationOhms;
    const double nyquist = params.sampleRate / 2.0;
    std::vector<ImportPoint> points;
    for (std::size_t i = 0; i < g && grid[i] <= nyquist; ++i) {
        if (a.values[i] == 0.0 || d.values[i] == 0.0)
            continue;
        const Complex v = r * (b.values[i] / a.values[i]) * (c.values[i] / d.values[i]);
        if (std::isfinite(v.real()) && std::isfinite(v.imag()))
            points.push_back({grid[i], std::abs(v), std::arg(v) * 180.0 / Pi});
    }
    if (mergeOntoGrid(points, z, grid, OutsideSpan::Hold) == 0)
        z.touch();
    return result;
}

Result<Gate> detectGate(const ResponseStore& irStore, Plane plane, double sampleRate)
{
    Result<Gate> result;
    if (!isUsableSampleRate(sampleRate)) {
        result.error(unusableRateReason(sampleRate));
        return result;
    }
    const ResponseCurve* series = nullptr;
    for (const auto& [key, curve] : irStore.curves()) {
        if (curve.kind == CurveKind::TimeSeries && curve.plane == plane) {
            series = &curve;
            break;
        }
    }
    long s = 0;
    if (series) {
        const long n = static_cast<long>(series->values.size());
        auto energy = [&](long c) {
            double sum = 0.0;
            for (long j = c; j < c + 10; ++j)
                sum += series->values[j].imag() * series->values[j].imag();
            return sum / 10.0;
        };
        double previous = 0.0;
        for (s = 0; s < n - 10; s += 10) {
            const double e = energy(s);
            if (s == 0 ? e > 0.02 : e > 10.0 * previous)
                break;
            previous = e;
        }
    }
    Gate& gate = result.value;
    gate.start = s * 1000.0 / sampleRate;
    gate.end = gate.start + 4.0;
    result.note(QString::asprintf("detected gate %c: %f - %f", planeLetter(plane), gate.start, gate.end));
    return result;
}

} // namespace qb
