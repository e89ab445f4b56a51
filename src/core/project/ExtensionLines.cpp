/*
 * Turns the X lines of a project file into model data and writes that data back as such lines.
 * applyExtensionLines splits each line into words and picks a reader by its keyword; the readers
 * check a line completely before they change the model, so a refused line leaves nothing half set.
 * Writing goes through ExtensionWriter, whose destructor ends the line. Readers and writers depend
 * on the same keywords and word order, so a change on one side needs the same change on the other.
 */
#include "ExtensionLines.h"

#include "DriverName.h"
#include "Placement.h"
#include "ProjectText.h"
#include "SchematicModel.h"

namespace qb {

namespace {

// '\r' counts as a blank, so a carriage return left at the end of a line does not stick to its
// last word.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

QString lineText(std::string_view line) { return QString::fromLocal8Bit(line.data(), int(line.size())); }

// Latin-1 maps each byte to one character, so a label written with toLatin1 comes back unchanged.
QString latin1(std::string_view word) { return QString::fromLatin1(word.data(), int(word.size())); }

// Without a problem list the warning is dropped, but the caller still ignores the line.
void warn(const ExtensionContext& ctx, const QString& reason, int lineNumber)
{
    if (ctx.problems)
        ctx.problems->warning(reason, ctx.projectPath, lineNumber);
}

// "X placement <driver> <x> <y> <z> <delay>" (mm, mm, mm, us).
void readPlacement(SchematicModel& model, const ExtensionWords& w, int lineNumber, const ExtensionContext& ctx)
{
    // Labels are 8-bit text, as in the item lines.
    const QString label = w.words.size() > 1 ? driverNameText(std::string(w.words[1])) : QString();
    double v[4] = {};
    // Six words are the keyword, the label and four numbers. A wrong count keeps the loop from
    // running, so words[2] to words[5] are read only when they exist; "X placement W1 0 120 -30 0"
    // fills v with 0, 120, -30, 0.
    bool readable = w.words.size() == 6;
    for (int k = 0; readable && k < 4; ++k)
        readable = wordNumber(w.words[std::size_t(2 + k)], v[k]);
    if (!readable) {
        warn(ctx, QStringLiteral("the placement of driver \"%1\" has unreadable numbers; ignored").arg(label),
             lineNumber);
        return;
    }
    const DriverPlacement p{v[0], v[1], v[2], v[3]};
    const QString range = placementRangeProblem(p);
    if (!range.isEmpty()) {
        warn(ctx, QStringLiteral("the placement of driver \"%1\" is out of range (%2); ignored").arg(label, range),
             lineNumber);
        return;
    }
    // The loop does not stop at the first match: every driver with this label gets the placement.
    // The test of the kind is what permits the cast to DriverItem.
    bool found = false;
    for (const auto& part : model.parts) {
        if (part->kind == ItemKind::Driver && part->label == label) {
            static_cast<DriverItem&>(*part).placement = p;
            found = true;
        }
    }
    if (!found)
        warn(ctx, QStringLiteral("the placement names no driver \"%1\"; ignored").arg(label), lineNumber);
}

// "X listening-distance <m>".
void readListeningDistance(SchematicModel& model, const ExtensionWords& w, int lineNumber, const ExtensionContext& ctx)
{
    double d = 0.0;
    // The count is tested first, so words[1] is not touched on a line that holds the keyword
    // alone.
    if (w.words.size() != 2 || !wordNumber(w.words[1], d)) {
        warn(ctx, QStringLiteral("the listening distance is unreadable; ignored"), lineNumber);
        return;
    }
    const QString range = listeningDistanceProblem(d);
    if (!range.isEmpty()) {
        warn(ctx, QStringLiteral("the listening distance is out of range (%1); ignored").arg(range), lineNumber);
        return;
    }
    model.listeningDistance = d;
}

// "X optimise-part <label> <min> <max>", "X optimise-target <key> <fmin> <fmax> <weight>
// <dead band> slope <dB/oct> | file <path>", "X optimise-impedance-floor <ohm> <weight>",
// "X optimise-series none|E6|E12|E24". False when the line cannot be used.
bool readOptimiseLine(OptimiseSetup& setup, std::string_view line, const ExtensionContext& ctx)
{
    // Only the keyword is split off here. Each branch splits the line again with its own count,
    // because that count decides where rest begins.
    const std::string_view what = extensionWords(line, 1).keyword();
    if (what == "optimise-part") {
        const ExtensionWords w = extensionWords(line, 4);
        OptimisePart p;
        // An empty rest rules out surplus words: "X optimise-part C1 1 10 5" yields four words and
        // leaves "5" in rest, so it is refused. Equal bounds are accepted, a zero minimum is not.
        const bool ok = w.words.size() == 4 && w.rest.empty() && wordNumber(w.words[2], p.minimum)
            && wordNumber(w.words[3], p.maximum) && p.minimum > 0.0 && p.minimum <= p.maximum;
        if (ok) {
            p.label = latin1(w.words[1]);
            setup.parts.push_back(p);
        }
        return ok;
    }
    if (what == "optimise-target") {
        // The seventh word is "slope" or "file", and rest is its argument in one piece. A path
        // with blanks such as "my data/a.frd" therefore stays whole.
        const ExtensionWords w = extensionWords(line, 7);
        OptimiseTarget t;
        bool ok = w.words.size() == 7 && wordNumber(w.words[2], t.fmin) && wordNumber(w.words[3], t.fmax)
            && wordNumber(w.words[4], t.weight) && wordNumber(w.words[5], t.deadBand) && t.fmin > 0.0 && t.fmin < t.fmax
            && t.weight >= 0.0 && t.deadBand >= 0.0 && !w.rest.empty();
        if (ok && w.words[6] == "slope") {
            t.slope = true;
            ok = wordNumber(w.rest, t.slopeDb);
        } else if (ok && w.words[6] == "file") {
            t.file = pathFromFile(std::string(w.rest), ctx.projectDir);
        } else {
            ok = false;
        }
        if (ok) {
            t.key = std::string(w.words[1]);
            setup.targets.push_back(t);
        }
        return ok;
    }
    if (what == "optimise-impedance-floor") {
        const ExtensionWords w = extensionWords(line, 3);
        double ohm = 0.0, weight = 0.0;
        // Zero is accepted for both numbers. A repeated floor line replaces the earlier one,
        // whereas part and target lines add up.
        const bool ok = w.words.size() == 3 && w.rest.empty() && wordNumber(w.words[1], ohm)
            && wordNumber(w.words[2], weight) && ohm >= 0.0 && weight >= 0.0;
        if (ok) {
            setup.floorOhm = ohm;
            setup.floorWeight = weight;
        }
        return ok;
    }
    if (what == "optimise-series") {
        const ExtensionWords w = extensionWords(line, 2);
        const bool ok = w.words.size() == 2 && w.rest.empty()
            && (w.words[1] == "none" || w.words[1] == "E6" || w.words[1] == "E12" || w.words[1] == "E24");
        if (ok)
            setup.series = latin1(w.words[1]);
        return ok;
    }
    // An unknown keyword that starts with "optimise-" ends here and so gets a warning, unlike
    // other unknown keywords, which are skipped silently.
    return false;
}

void appendOptimiseLines(QByteArray& out, const OptimiseSetup& setup, const QString& projectDir)
{
    for (const OptimisePart& p : setup.parts)
        ExtensionWriter(out, "optimise-part").word(p.label.toLatin1()).number(p.minimum).number(p.maximum);
    for (const OptimiseTarget& t : setup.targets) {
        // The writer needs a name because the line is built over several statements. It must stay
        // inside the loop body, as its destruction at the end of each pass writes the line's end.
        ExtensionWriter line(out, "optimise-target");
        line.word(QByteArray::fromStdString(t.key)).number(t.fmin).number(t.fmax).number(t.weight).number(t.deadBand);
        if (t.slope)
            line.word("slope").number(t.slopeDb);
        else
            line.word("file").word(pathForFile(t.file, projectDir));
    }
    if (setup.hasFloor())
        ExtensionWriter(out, "optimise-impedance-floor").number(setup.floorOhm).number(setup.floorWeight);
    if (!setup.series.isEmpty())
        ExtensionWriter(out, "optimise-series").word(setup.series.toLatin1());
}

} // namespace

// The views returned point into the caller's text, which must outlive them.
ExtensionWords extensionWords(std::string_view line, std::size_t count)
{
    ExtensionWords out;
    if (!line.empty() && line[0] == 'X')
        line.remove_prefix(1);
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && blank(line[i]))
            ++i;
        if (i == line.size())
            break;
        // This is reached only at the start of a further word, so rest stays empty when the line
        // holds exactly count words. The trimming below stops by itself, since line[i] is not a
        // blank.
        if (out.words.size() == count) {
            std::size_t end = line.size();
            while (end > i && blank(line[end - 1]))
                --end;
            out.rest = line.substr(i, end - i);
            return out;
        }
        const std::size_t start = i;
        while (i < line.size() && !blank(line[i]))
            ++i;
        out.words.push_back(line.substr(start, i - start));
    }
    return out;
}

// The buffer is held by reference and must outlive the writer. Two writers alive on one buffer
// would mix their lines.
ExtensionWriter::ExtensionWriter(QByteArray& out, const char* keyword)
    : m_out(out)
{
    m_out += "X ";
    m_out += keyword;
}

// For an unnamed writer this runs at the semicolon that ends the chain of calls.
ExtensionWriter::~ExtensionWriter() { m_out += '\n'; }

// Text goes out without quotes, so a blank inside it splits it on reading unless the reader takes
// it from rest.
ExtensionWriter& ExtensionWriter::word(const QByteArray& text)
{
    m_out += ' ';
    m_out += text;
    return *this;
}

ExtensionWriter& ExtensionWriter::number(double value) { return word(extensionNumber(value)); }

void appendPlacementLine(QByteArray& out, const DriverItem& driver)
{
    if (driver.placement.isZero())
        return;
    const DriverPlacement& at = driver.placement;
    // The order x, y, z, delay is the one readPlacement expects in words 2 to 5.
    ExtensionWriter(out, "placement")
        .word(QByteArray::fromStdString(driver.name8()))
        .number(at.x)
        .number(at.y)
        .number(at.z)
        .number(at.delay);
}

void appendModelExtensions(QByteArray& out, const SchematicModel& model, const QString& projectDir)
{
    if (model.listeningDistance != 0.0)
        ExtensionWriter(out, "listening-distance").number(model.listeningDistance);
    appendOptimiseLines(out, model.optimise, projectDir);
}

void applyExtensionLines(SchematicModel& model, const std::vector<ExtensionLine>& lines, const ExtensionContext& ctx)
{
    for (const ExtensionLine& x : lines) {
        const ExtensionWords w = extensionWords(x.text);
        // Taking the first 9 characters, the length of "optimise-", is valid for a shorter or
        // empty keyword too, because substr cuts the count to what is there.
        const std::string_view keyword = w.keyword();
        if (keyword == "placement") {
            readPlacement(model, w, x.lineNumber, ctx);
        } else if (keyword == "listening-distance") {
            readListeningDistance(model, w, x.lineNumber, ctx);
        } else if (keyword.substr(0, 9) == "optimise-") {
            // The reader gets the raw text instead of w, as w was split without a limit and has no
            // rest.
            if (!readOptimiseLine(model.optimise, x.text, ctx))
                warn(ctx, QStringLiteral("malformed optimiser set-up line, left out: ") + lineText(x.text),
                     x.lineNumber);
        }
    }
}

} // namespace qb
