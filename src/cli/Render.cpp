#include "Render.h"

#include "Simulation.h"
#include "PlotState.h"
#include "ViewImage.h"
#include "ViewSettings.h"

#include <QDir>
#include <QImage>
#include <QSettings>

namespace qb {

int renderViews(const Simulation& sim, QSettings& settings, const QString& dir, QSize size, QString* error)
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
        int plane;
        int mode;
    } pictures[] = {
        {"hfr.png", hfrWindowTitle(), sim.resultStore, ViewKind::Response, PlaneH, 0},
        {"vfr.png", vfrWindowTitle(), sim.resultStore, ViewKind::Response, PlaneV, 0},
        {"hmap.png", hfrWindowTitle(), sim.resultStore, ViewKind::Response, PlaneH, 1},
        {"vmap.png", vfrWindowTitle(), sim.resultStore, ViewKind::Response, PlaneV, 1},
        {"gain.png", gainWindowTitle(), sim.resultStore, ViewKind::Gain, 0, 0},
        {"impedance.png", impWindowTitle(), sim.impedanceStore, ViewKind::Impedance, 0, 0},
        {"directivity.png", dirWindowTitle(), sim.resultStore, ViewKind::Directivity, 0, 0},
    };
    int written = 0;
    for (const Picture& pic : pictures) {
        PlotState s = makePlotState(pic.kind, pic.plane);
        loadRanges(settings, pic.title, s);
        s.mode = pic.mode;
        const QString path = QDir(dir).filePath(QString::fromLatin1(pic.file));
        if (!renderViewImage(sim, pic.store, s, size).save(path, "PNG")) {
            if (error)
                *error = QStringLiteral("Cannot write '%1'").arg(path);
            return -1;
        }
        ++written;
    }
    return written;
}

} // namespace qb
