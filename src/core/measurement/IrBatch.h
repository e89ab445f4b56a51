#pragma once

#include "MeasurementFiles.h"

namespace qb {

class ResponseStore;
struct FftWorkspace;
struct IrImportParams;

// IR-batch syntax limits.
constexpr int IrMaxLineLength = 1022; // characters of one line including its line end
constexpr int IrMaxFieldLength = 31;  // characters of one field from its first non-blank one
constexpr int IrMaxFields = 50;       // fields of a line that are used; later ones are ignored

// Samples of each time series: trunc(0.1 x sampleRate + 1), the first 100 ms (4801 at 48 kHz).
// The rate must be usable (isUsableSampleRate).
int irSampleCount(double sampleRate);

// Creates or resets, in irStore, the time series of every column of params.format that is not
// ignored (L = irSampleCount samples of (time in ms, value), all (0, 0), not valid) and fills
// them from params.batchFile, one line per sample instant. The ImpCal/Load column's value goes
// to workspace.calibrationOhms.
//
// Returns 0 when the file was read; its series are then valid. A file of fewer than L lines is
// read, its remaining samples stay (0, 0), and `problem` notes where it ended. Returns -1 when
// the sample rate is not usable (nothing is touched), when the file cannot be opened, or at the
// first line that breaks the format (the samples read before it stay, the series are not
// valid); `problem` then says which line and why.
int readIrBatch(FftWorkspace& workspace, const IrImportParams& params, ResponseStore& irStore,
                ReadProblem* problem = nullptr);

} // namespace qb
