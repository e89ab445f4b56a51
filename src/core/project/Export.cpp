#include "Export.h"

#include "FileWriting.h"
#include "NumberText.h"
#include "Simulation.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <algorithm>

namespace qb {

QString exportFileName(const std::string& key, CurveKind kind)
{
    std::string name = key;
    for (char& ch : name) {
        const bool keep = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '.'
            || ch == '_' || ch == '+' || ch == '-';
        if (!keep)
            ch = '_';
    }
    // File names have at most 255 bytes: a longer one keeps its start and its end (the curve's
    // kind and angle) around a short hash of the whole key, the same every time.
    constexpr std::size_t MaxStem = 250;
    if (name.size() > MaxStem) {
        const QByteArray hash =
            QCryptographicHash::hash(QByteArray::fromStdString(key), QCryptographicHash::Sha1).toHex().left(8);
        const std::size_t tail = 40;
        name = name.substr(0, MaxStem - tail - hash.size() - 2) + '~' + hash.toStdString() + '~'
            + name.substr(name.size() - tail);
    }
    const bool impedance = kind == CurveKind::MeasImpedance || kind == CurveKind::TotalImpedance;
    return QString::fromLatin1(name.c_str()) + (impedance ? QStringLiteral(".zma") : QStringLiteral(".frd"));
}

bool writeCurveFile(const QString& path, const std::string& key, const ResponseCurve& c,
                    const std::vector<QByteArray>& freqTexts, QString* error)
{
    QByteArray out;
    out.reserve(static_cast<int>(c.display.points.size()) * 48 + 80);
    out += "* ";
    out += QByteArray::fromStdString(key);
    out += '\n';
    const std::size_t n = std::min(c.display.points.size(), freqTexts.size());
    for (std::size_t i = 0; i < n; ++i) {
        const DisplayPoint& p = c.display.points[i];
        out += freqTexts[i];
        appendNumber(out, p.first, 10);
        out += ' ';
        appendNumber(out, p.second, 10);
        out += '\n';
    }
    // Without a disk sync: an export of a few hundred curves must not wait for one per file. A
    // file that could not be written whole is never left behind truncated, and a link planted
    // in the folder is replaced, not written through.
    const QString why = writeFileWhole(path, out, LinkPolicy::Replace);
    if (!why.isEmpty()) {
        if (error)
            *error = why.left(1).toUpper() + why.mid(1);
        return false;
    }
    return true;
}

int exportCurves(const Simulation& sim, const QString& dir, QString* error)
{
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = QStringLiteral("Cannot create the folder '%1'").arg(dir);
        return -1;
    }
    // Every file starts its lines with the same frequencies.
    std::vector<QByteArray> freqTexts(sim.grid().size());
    for (std::size_t i = 0; i < freqTexts.size(); ++i) {
        appendNumber(freqTexts[i], sim.grid()[i], 10);
        freqTexts[i] += ' ';
    }
    int written = 0;
    ResponseCurve converted;
    for (const ResponseStore* store : {&sim.measurementStore, &sim.resultStore, &sim.impedanceStore}) {
        for (const auto& [key, c] : store->curves()) {
            if (!c.valid)
                continue;
            const ResponseCurve* shown = &c;
            if (c.changeCount != c.displayedCount || c.display.points.size() != c.values.size()) {
                converted = c;
                convertToDisplay(converted, sim.SPLref());
                shown = &converted;
            }
            if (!writeCurveFile(QDir(dir).filePath(exportFileName(key, c.kind)), key, *shown, freqTexts, error))
                return -1;
            ++written;
        }
    }
    return written;
}

} // namespace qb
