#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

namespace qb {

enum class CurveKind : unsigned;

class Simulation;
struct ResponseCurve;

// File name of an exported curve: the key with every character outside A-Z a-z 0-9 . _ + -
// replaced by '_', then ".zma" for the impedance kinds and ".frd" for all others. A name that
// would not fit a file name (a driver named with hundreds of characters) keeps its first 200
// and last 40 characters around "~<8 hex digits of the key's hash>~".
QString exportFileName(const std::string& key, CurveKind kind);

// Writes one curve in display form: "* key", then "freq first second" per point (%.10g).
// freqTexts holds each grid frequency's text followed by a blank.
bool writeCurveFile(const QString& path, const std::string& key, const ResponseCurve& c,
                    const std::vector<QByteArray>& freqTexts, QString* error);

// Writes every valid curve of the three stores into dir, each in its current display form
// (converted here when the recalculation left it stale); returns the number written, -1 on
// the first file that cannot be written (error set).
int exportCurves(const Simulation& sim, const QString& dir, QString* error);

} // namespace qb
