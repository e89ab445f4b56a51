/*
 * Turns a solved simulation into picture files, one per row of a fixed table. A row names the
 * file, the window title, the store with the data and the view; the loop builds a PlotState from
 * it, fills in the ranges kept under the title and paints it as SVG or PNG. The first picture that
 * fails ends the run.
 */
#include "Render.h"

#include "Simulation.h"
#include "PlotState.h"
#include "ViewImage.h"
#include "Settings.h"
#include "ViewSettings.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSettings>

namespace qb {

int renderViews(const Simulation& sim, QSettings& store, const QString& dir, QSize size, QString* error,
                PictureFormat format)
{
    // mkpath also succeeds when the folder already exists, so a repeated run goes on.
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = QStringLiteral("Cannot create the folder '%1'").arg(dir);
        return -1;
    }
    // The rows refer to stores inside sim and copy none. hfr and hmap share a title, so one stored
    // set of ranges serves both; likewise vfr and vmap.
    struct Picture {
        const char* file;
        QString title;
        const ResponseStore& store;
        ViewKind kind;
        std::optional<Plane> plane;
        ViewMode mode;
    } pictures[] = {
        {"hfr", hfrWindowTitle(), sim.resultStore, ViewKind::Response, Plane::H, ViewMode::Chart},
        {"vfr", vfrWindowTitle(), sim.resultStore, ViewKind::Response, Plane::V, ViewMode::Chart},
        {"hmap", hfrWindowTitle(), sim.resultStore, ViewKind::Response, Plane::H, ViewMode::PolarMap},
        {"vmap", vfrWindowTitle(), sim.resultStore, ViewKind::Response, Plane::V, ViewMode::PolarMap},
        {"gain", gainWindowTitle(), sim.resultStore, ViewKind::Gain, std::nullopt, ViewMode::Chart},
        {"impedance", impWindowTitle(), sim.impedanceStore, ViewKind::Impedance, std::nullopt, ViewMode::Chart},
        {"directivity", dirWindowTitle(), sim.resultStore, ViewKind::Directivity, std::nullopt, ViewMode::Chart},
    };
    int written = 0;
    for (const Picture& pic : pictures) {
        PlotState s = makePlotState(pic.kind, pic.plane);
        settings::readRanges(store, pic.title, s);
        // Set after readRanges, so the row's mode holds whatever that call leaves in s.
        s.mode = pic.mode;
        const bool svg = format == PictureFormat::Svg;
        const QString path =
            QDir(dir).filePath(QString::fromLatin1(pic.file) + (svg ? QStringLiteral(".svg") : QStringLiteral(".png")));
        const bool ok = svg
            ? writeSvgPicture(path, size, pic.title, [&](QPainter& p) { paintView(p, sim, pic.store, s, size); })
            : writePngPicture(path, renderViewImage(sim, pic.store, s, size));
        // Pictures written by earlier rows stay on disk.
        if (!ok) {
            if (error)
                *error = QStringLiteral("Cannot write '%1'").arg(path);
            return -1;
        }
        ++written;
    }
    return written;
}

} // namespace qb
