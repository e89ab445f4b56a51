#pragma once

#include "MeasurementFiles.h"
#include "Problem.h"

namespace qb {

class ResponseStore;
struct FftWorkspace;
struct IrImportParams;

// IR-batch syntax limits.
constexpr int IrMaxLineLength = 1022; // characters of one line including its line end
constexpr int IrMaxFieldLength = 31; // characters of one field from its first non-blank one
constexpr int IrMaxFields = 50; // fields of a line that are used; later ones are ignored

// Samples of each time series: trunc(0.1 x sampleRate + 1), the first 100 ms (4801 at 48 kHz).
// The rate must be usable (isUsableSampleRate).
int irSampleCount(double sampleRate);

// Creates or resets, in irStore, the time series of every column of params.format that is not
// ignored (L = irSampleCount samples of (time in ms, value), all (0, 0), not valid) and fills
// them from params.batchFile, one line per sample instant. The ImpCal/Load column's value goes
// to workspace.calibrationOhms.
//
// Without errors the file was read and its series are valid. A file of fewer than L lines is
// read, its remaining samples stay (0, 0), and a note says where it ended. An error when
// the sample rate is not usable (nothing is touched), when the file cannot be opened, or at the
// first line that breaks the format (the samples read before it stay, the series are not
// valid), naming the line and why.
Result<> readIrBatch(FftWorkspace& workspace, const IrImportParams& params, ResponseStore& irStore);

} // namespace qb
