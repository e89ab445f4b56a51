/*
 * Writes the valid curves of the simulation's three stores as text files, one per curve, into a
 * folder that is created if needed. exportCurves refreshes display values that are out of date
 * before each write, and the first file that fails ends the export, leaving the files already
 * written in place.
 */
#include "Export.h"

#include "engine/Simulation.h"

#include <QDir>
#include <QFile>
#include <cstdio>

namespace qb {

// Characters outside the kept set become underscores, so "Tw 1/H" of a response kind gives
// "Tw_1_H.frd".
QString exportFileName(const std::string& key, int kind)
{
    std::string name = key;
    for (char& ch : name) {
        const bool keep = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '.'
            || ch == '_' || ch == '+' || ch == '-';
        if (!keep)
            ch = '_';
    }
    const bool impedance = kind == KindMeasImpedance || kind == KindTotalImpedance;
    return QString::fromLatin1(name.c_str()) + (impedance ? QStringLiteral(".zma") : QStringLiteral(".frd"));
}

bool writeCurveFile(const QString& path, const std::string& key, const ResponseCurve& c, const Simulation& sim,
                    QString* error)
{
    QByteArray out;
    out.reserve(static_cast<int>(c.display.points.size()) * 48 + 80);
    out += "* ";
    out += QByteArray::fromStdString(key);
    out += '\n';
    const FrequencyGrid& grid = sim.grid();
    char buf[96];
    const std::size_t n = std::min(c.display.points.size(), grid.size());
    for (std::size_t i = 0; i < n; ++i) {
        const DisplayPoint& p = c.display.points[i];
        // A number takes at most 17 characters in this format, so three with two blanks and the
        // line break need 54 of the 96 bytes.
        const int len = std::snprintf(buf, sizeof buf, "%.10g %.10g %.10g\n", grid[i], p.first, p.second);
        out.append(buf, len);
    }
    // A plain write: an export of a few hundred curves must not wait for a disk sync per file.
    // A file that could not be written whole is removed, never left behind truncated.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) || file.write(out) != out.size()) {
        if (error)
            *error = QStringLiteral("Cannot write '%1': %2").arg(path, file.errorString());
        // Only a file that was opened is removed. One that could not be opened may hold older
        // content and is left alone.
        if (file.isOpen())
            file.remove();
        return false;
    }
    return true;
}

int exportCurves(Simulation& sim, const QString& dir, QString* error)
{
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = QStringLiteral("Cannot create the folder '%1'").arg(dir);
        return -1;
    }
    int written = 0;
    for (ResponseStore* store : {&sim.measurementStore, &sim.resultStore, &sim.impedanceStore}) {
        for (auto& [key, c] : store->curves()) {
            if (!c.valid)
                continue;
            // Display values are rebuilt when the curve has changed since the last conversion or
            // the point counts differ.
            if (c.changeCount != c.displayedCount || c.display.points.size() != c.values.size())
                convertToDisplay(c, sim.SPLref());
            if (!writeCurveFile(QDir(dir).filePath(exportFileName(key, c.kind)), key, c, sim, error))
                return -1;
            ++written;
        }
    }
    return written;
}

} // namespace qb
