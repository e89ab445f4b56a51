#pragma once

#include <QSize>
#include <QString>

class QSettings;

namespace qb {

class Simulation;

// Writes the seven result pictures of a recalculated simulation into dir: hfr.png, vfr.png
// (frequency response charts), hmap.png, vmap.png (polar maps), gain.png, impedance.png and
// directivity.png,
// each of the given size and drawn as the plot windows draw their views, with the ranges
// stored in `store` under the windows' titles. As SVG the files end in ".svg" instead, with
// lines and text as vectors. Returns the number written, -1 with error set on the first
// picture that cannot be written.
enum class PictureFormat { Png, Svg };
int renderViews(const Simulation& sim, QSettings& store, const QString& dir, QSize size, QString* error,
                PictureFormat format = PictureFormat::Png);

} // namespace qb
