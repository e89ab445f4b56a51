#include "Render.h"

#include "Simulation.h"
#include "PlotState.h"
#include "ViewImage.h"
#include "ViewSettings.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSettings>

namespace qb {

int renderViews(const Simulation& sim, QSettings& settings, const QString& dir, QSize size, QString* error,
                PictureFormat format)
{
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = QStringLiteral("Cannot create the folder '%1'").arg(dir);
        return -1;
    }
    struct Picture {
        const char* file;
        QString title;
        const ResponseStore& store;
        ViewKind kind;
        std::optional<Plane> plane;
        int mode;
    } pictures[] = {
        {"hfr", hfrWindowTitle(), sim.resultStore, ViewKind::Response, Plane::H, 0},
        {"vfr", vfrWindowTitle(), sim.resultStore, ViewKind::Response, Plane::V, 0},
        {"hmap", hfrWindowTitle(), sim.resultStore, ViewKind::Response, Plane::H, 1},
        {"vmap", vfrWindowTitle(), sim.resultStore, ViewKind::Response, Plane::V, 1},
        {"gain", gainWindowTitle(), sim.resultStore, ViewKind::Gain, std::nullopt, 0},
        {"impedance", impWindowTitle(), sim.impedanceStore, ViewKind::Impedance, std::nullopt, 0},
        {"directivity", dirWindowTitle(), sim.resultStore, ViewKind::Directivity, std::nullopt, 0},
    };
    int written = 0;
    for (const Picture& pic : pictures) {
        PlotState s = makePlotState(pic.kind, pic.plane);
        loadRanges(settings, pic.title, s);
        s.mode = pic.mode;
        const bool svg = format == PictureFormat::Svg;
        const QString path =
            QDir(dir).filePath(QString::fromLatin1(pic.file) + (svg ? QStringLiteral(".svg") : QStringLiteral(".png")));
        const bool ok = svg
            ? writeSvgPicture(path, size, pic.title, [&](QPainter& p) { paintView(p, sim, pic.store, s, size); })
            : renderViewImage(sim, pic.store, s, size).save(path, "PNG");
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
