#pragma once

#include "MixFft.h"
#include "ResponseStore.h"
#include "Problem.h"

#include <vector>

namespace qb {

class FrequencyGrid;
struct IrImportParams;

// FFT lengths of the impulse-response processing: horizontal and vertical responses use
// FftLengthResponse points, every other channel (the impedance runs) FftLengthImpedance.
constexpr int FftLengthResponse = 20000;
constexpr int FftLengthImpedance = 50000;

// Sample rates above this are refused: the first 100 ms would not fit any FFT here, and the
// series length (0.1 x rate) would grow without bound.
constexpr double MaxSampleRate = 1.0e6; // Hz

// A sample rate the import accepts: a finite number above 0 and at most MaxSampleRate.
bool isUsableSampleRate(double hz);
// Why a rate is refused: "sample rate <hz> Hz is not a positive number up to 1e+06 Hz".
QString unusableRateReason(double hz);

// The buffers of impulse-response processing runs. Owned by the caller and reused between
// runs; the FFT-sized arrays are allocated once, here.
struct FftWorkspace {
    FftWorkspace();

    std::vector<double> input; // gated, faded, zero-padded time signal (FftLengthImpedance)
    std::vector<double> outRe, outIm; // spectrum of the last transform (FftLengthImpedance)
    std::vector<double> magnitude, phase; // per grid point while smoothing; phase unwrapped, radians
    double calibrationOhms = 0.0; // value of the ImpCal/Load column
    std::vector<double> fadeWindow; // cached fade-out window, see buildFadeWindow
    MixFft fft; // plans and scratch space of the transform
};

// Fills workspace.fadeWindow with count entries, the falling half of a Hann window of length
// 2 count: entry i = 0.5 (1 - cos(2 pi (count + i) / (2 count - 1))), from just below 1 to
// exactly 0 on the last entry. count = 4 gives 0.9505, 0.6113, 0.1883, 0; count = 1 gives 0.
void buildFadeWindow(FftWorkspace& workspace, int count);

// Fractional-octave smoothing, in place, of a spectrum sampled on the grid (values.size() ==
// grid.size()). Each point becomes the mean of the magnitudes and of the unwrapped phases of
// the grid points within a band of octaveFraction octaves centred on it (grid point 0 never
// counts as a lower neighbour). Uses workspace.magnitude and workspace.phase.
void smoothOnGrid(FftWorkspace& workspace, const FrequencyGrid& grid, double octaveFraction,
                  std::vector<Complex>& values);

// Gates, fades and transforms every time series of irStore (in key order) and samples its
// spectrum on the grid, smoothed for horizontal and vertical responses:
// - series of Plane::H and Plane::V give curves of kind CurveKind::MeasH / CurveKind::MeasV in
//   outStore under the same key, linear (1.0 stands for SPLref);
// - every other series gives a kind-0 raw spectrum in outStore; when the four impedance
//   channels (impedanceChannel 1 to 4) were all met, impStore receives the driver's impedance in ohm
//   under "<driver>@Imp", computed at the grid points up to the Nyquist frequency where no
//   divisor channel is zero, interpolated between them and held beyond them (not valid when
//   there is no such point).
// Only samples read from the file (the run of ascending times from the first sample; those a
// short file left at (0, 0) are not) can be inside a gate. Response grid points above the
// highest FFT bin are 0. The value tells whether impStore received the impedance. An error,
// and nothing written, when params.sampleRate is not usable.
Result<bool> processImpulseResponses(FftWorkspace& workspace, const IrImportParams& params,
                                     const ResponseStore& irStore, ResponseStore& outStore, ResponseStore& impStore,
                                     const FrequencyGrid& grid);

// A time gate in milliseconds.
struct Gate {
    double start = 0.0;
    double end = 0.0;
};

// The automatic gate for the first time series of irStore (key order) of the given plane: it
// starts at the first block of 10 samples that is loud (mean square above 0.02 at the start) or
// ten times the energy of the block before, and lasts 4 ms, with the note "detected gate <plane
// letter>: <start> - <end>". Without such a series the gate is 0 to 4 ms. An error, and no gate,
// when sampleRate is not usable.
Result<Gate> detectGate(const ResponseStore& irStore, Plane plane, double sampleRate);

} // namespace qb
