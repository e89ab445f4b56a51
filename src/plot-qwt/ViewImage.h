#pragma once

#include "PaintBand.h"

#include <QImage>
#include <QString>
#include <functional>

class QPainter;

namespace qb {

class ResponseStore;
class Simulation;
struct PlotState;
class Workers;

// A view of the simulation's results painted into an image of the given size, as a plot
// window's view of that kind shows it: the curves the state's view kind accepts from store
// (with the simulation's selected angle and network state), and for a frequency response
// state in map mode the polar map of its plane built from the store's totals.
QImage renderViewImage(const Simulation& sim, const ResponseStore& store, PlotState state, QSize size);
// The same painted into p, which covers size; or only the band of it (see PaintBand). A polar
// map is built and painted with the workers' help when given.
void paintView(QPainter& p, const Simulation& sim, const ResponseStore& store, PlotState state, QSize size,
               const PaintBand& band = PaintBand(), Workers* workers = nullptr);

// The image as a PNG file at path, written whole (a link there is replaced, not written
// through); false when it cannot be written.
bool writePngPicture(const QString& path, const QImage& image);
// Writes what paint draws on a picture of the given size as an SVG file, in the same way: lines
// and text stay vectors, a polar map's raster is embedded. False when it cannot be written.
bool writeSvgPicture(const QString& path, QSize size, const QString& title,
                     const std::function<void(QPainter&)>& paint);

// The curves of a directivity view from the store's valid directivity curves, in the order of
// the curves (the bounces only with state.dir.bounces), the on-axis curve as the reference for
// normalising, and as notes the planes the simulation's directivity mirrored.
void collectDirectivityView(const Simulation& sim, const ResponseStore& store, PlotState& state);

} // namespace qb
