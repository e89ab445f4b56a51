#pragma once

// Extension lines: "X <keyword> <words>...", the project's data beyond the schematic and the
// drivers' files (placements, the listening distance, the optimiser's set-up). Readers that do
// not know a keyword skip its line, so files stay readable both ways. Words are separated by
// blanks; numbers are written as "%.10g" writes them in the C locale.

#include "Problem.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

class DriverItem;
class SchematicModel;

// One extension line as it was read.
struct ExtensionLine {
    int lineNumber = 0;
    std::string text; // the whole line, "X ..."
};

// The words of an extension line after its "X": the keyword first. The first `count` words are
// split at blanks; `rest` is what follows them, without the blanks around it (a path may hold
// blanks). With the default count every word is split and rest is empty.
struct ExtensionWords {
    std::vector<std::string_view> words;
    std::string_view rest;

    std::string_view keyword() const { return words.empty() ? std::string_view() : words[0]; }
};
ExtensionWords extensionWords(std::string_view line, std::size_t count = std::numeric_limits<std::size_t>::max());

// Writes one extension line into out: "X keyword", each word or number after a blank, and the
// line's end when the writer goes out of scope.
class ExtensionWriter {
public:
    ExtensionWriter(QByteArray& out, const char* keyword);
    ~ExtensionWriter();
    ExtensionWriter(const ExtensionWriter&) = delete;
    ExtensionWriter& operator=(const ExtensionWriter&) = delete;

    ExtensionWriter& word(const QByteArray& text);
    ExtensionWriter& number(double value);

private:
    QByteArray& m_out;
};

// Where the lines read are reported: warnings on the project's own file, by line.
struct ExtensionContext {
    QString projectPath; // the file as opened, named in the warnings
    QString projectDir; // paths in the lines are relative to it
    ProblemList* problems = nullptr;
};

// The extension lines of the model: the placement of a driver (after its block, when it is not
// at the origin), then those that follow the schematic (the listening distance, the optimiser).
void appendPlacementLine(QByteArray& out, const DriverItem& driver);
void appendModelExtensions(QByteArray& out, const SchematicModel& model, const QString& projectDir);

// Applies every line read, in file order, once the whole file was read (a line may name a
// driver wherever it stands). Lines of other keywords are skipped; a line that cannot be used is
// left out with a warning on its line, and what it would have set keeps its value.
void applyExtensionLines(SchematicModel& model, const std::vector<ExtensionLine>& lines, const ExtensionContext& ctx);

} // namespace qb
