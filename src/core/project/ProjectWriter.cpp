// Writing a project: the item lines, each driver's block and the extension lines.
#include "ProjectFile.h"

#include "ExtensionLines.h"
#include "FileWriting.h"
#include "IrImportParams.h"
#include "ProjectText.h"
#include "SchematicModel.h"

#include <QFileInfo>

namespace qb {

namespace {

// Lines stand in the order readImportParams takes them, since none carries a tag: batch path,
// entry count, the entries, four gates, then rate and smoothing. A change here needs the same
// change there.
void appendImportBlock(QByteArray& out, const IrImportParams& params, const QString& projectDir)
{
    out += pathForFile(params.batchFile, projectDir);
    out += '\n';
    out += QByteArray::number(static_cast<qulonglong>(params.format.size()));
    out += '\n';
    for (const FormatEntry& e : params.format)
        out += QByteArray::number(e.type) + ' ' + fixed6(e.value) + '\n';
    out += fixed6(params.gateStartH) + ' ' + fixed6(params.gateEndH) + ' ' + fixed6(params.gateStartV) + ' '
        + fixed6(params.gateEndV) + '\n';
    out += fixed6(params.sampleRate) + ' ' + QByteArray::number(params.smoothingH) + ' '
        + QByteArray::number(params.smoothingV) + '\n';
}

} // namespace

QByteArray projectText(const SchematicModel& model, const QString& projectDir)
{
    QByteArray out(projectHeaderLine());
    // Returns false for a kind without a letter; nothing is written then, and the caller must not
    // write a driver block either.
    auto item = [&out](const SchematicItem& o) {
        const char letter = kindLetter(o.kind);
        if (!letter)
            return false;
        out += letter;
        out += ' ';
        out += QByteArray::fromStdString(o.toLine());
        out += '\n';
        return true;
    };
    // Draw-list order: parts, wires, grounds (junction markers are never written).
    for (const auto& p : model.parts) {
        if (!item(*p) || p->kind != ItemKind::Driver)
            continue;
        const auto& d = static_cast<const DriverItem&>(*p);
        // The reader looks for '@' first and '$' second, each by its first character, before it
        // takes a line as a count.
        out += "@ " + QByteArray::number(d.color.red()) + ' ' + QByteArray::number(d.color.green()) + ' '
            + QByteArray::number(d.color.blue()) + '\n';
        if (d.params.imported) {
            out += "$ 1\n";
            appendImportBlock(out, d.params, projectDir);
        } else {
            out += "$ 0\n";
        }
        // The count tells the reader how many lines to take as paths, so an empty list is just 0.
        // Two horizontal files give 2 and then two path lines.
        for (const QStringList* files : {&d.hFiles, &d.vFiles}) {
            out += QByteArray::number(files->size()) + '\n';
            for (const QString& f : *files)
                out += pathForFile(f, projectDir) + '\n';
        }
        // The impedance entry is a count as well, but the reader refuses one above 1.
        if (d.impFile.isEmpty())
            out += "0\n";
        else
            out += "1\n" + pathForFile(d.impFile, projectDir) + '\n';
        // Must come after the impedance entry: up to there the reader goes by position, and only
        // then by first letter again.
        appendPlacementLine(out, d);
    }
    for (const auto& w : model.wires)
        item(*w);
    for (const auto& g : model.grounds)
        item(*g);
    appendModelExtensions(out, model, projectDir);
    return out;
}

void writeImportParams(const IrImportParams& params, QByteArray& out, const QString& projectDir)
{
    appendImportBlock(out, params, projectDir);
}

Result<> saveProject(const SchematicModel& model, const QString& path)
{
    Result<> result;
    // Paths are made relative to the target's folder, so saving the same model to another folder
    // gives different text.
    const QByteArray text = projectText(model, QFileInfo(path).absolutePath());
    // Written beside the target and renamed over it, on the disk before the rename: a failed or
    // interrupted save leaves the old file whole. A link to the project is followed.
    const QString why = writeFileWhole(path, text, LinkPolicy::WriteTarget, true);
    if (!why.isEmpty())
        result.error(why, path);
    return result;
}

} // namespace qb
