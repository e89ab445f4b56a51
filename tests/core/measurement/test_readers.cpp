/*
 * Checks how measurement files become response curves in a ResponseStore: splitting lines, finding
 * the angle in a name, merging onto a frequency grid and reporting problems. A table of fixture
 * files feeds one parameterized test, which reads each row into a fresh store and compares the
 * problem, the curve's fields and three display levels. The loader tests write flat files into
 * temporary folders, load them for a driver labelled W and look the curves up by key. Both groups
 * compare levels after convertToDisplay, so a failure there can come from the reading or from the
 * conversion.
 */
#include "FrequencyGrid.h"
#include "LineScanner.h"
#include "DriverFiles.h"
#include "MeasurementFiles.h"
#include "ResponseStore.h"
#include "Simulation.h"
#include "SchematicItems.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cctype>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace qb;

namespace {

constexpr double SplRef = 80.0;
// Zero magnitude is shown 200 dB below the reference, here 80 - 200 = -120 dB, so in a response
// this level marks grid points that got no data.
constexpr double FloorDb = SplRef - 200.0;

QString dataFile(const char* name) { return QStringLiteral(QB_TEST_DATA "/readers/") + QLatin1String(name); }

// The assertions return from this helper only, not from the test that calls it: after a failed
// write the test is marked failed but runs on.
void writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(text), text.size());
}

// Display levels (dB, or ohm for impedance) at the first, the middle and the last grid point.
struct Levels {
    double start, mid, end;
};

// Converts the curve in place, so its display block is replaced by this call. The curve must have
// at least one value, since front() and back() of an empty list are undefined. With 400 points the
// middle is index 200.
Levels levelsOf(ResponseCurve& c)
{
    convertToDisplay(c, SplRef);
    const auto& p = c.display.points;
    return {p.front().first, p[p.size() / 2].first, p.back().first};
}

// One fixture file per quirk, read as a response or an impedance file.
struct FileCase {
    const char* file;
    bool impedance;
    // Only the start is compared, so the rest of the message may change without breaking the
    // table.
    const char* reason; // how the one problem's reason starts; null when there is none
    int problemLine; // of that problem; 0 when not tied to a line
    bool error; // it is an error, not a warning
    bool curve; // a curve comes back
    // Not the same as curve: a reader can hand back a curve that is still invalid, as the
    // impedance rows without merged data show.
    bool valid;
    Levels levels; // of the curve that comes back
};

const char* const FormatError = "Format error: ";
const char* const MergeError = "Merge error: no data within the frequency grid";
const char* const CannotOpen = "cannot be opened (";

// The same bad file can end differently by type. two_columns.frd gives no curve as a response, but
// an invalid curve of zeros as an impedance. above_grid.frd gives a curve and a warning both ways,
// yet only the response counts as valid, with all its points at the floor.
const FileCase fileCases[] = {
    {"header_letter.frd", false, nullptr, 0, false, true, true, {86, 86, 86}},
    {"comment_star.frd", false, nullptr, 0, false, true, true, {86, 86, 86}},
    {"blank_between.frd", false, nullptr, 0, false, true, true, {86, 86, 86}},
    {"blank_end.zma", true, nullptr, 0, false, true, true, {6, 6, 6}},
    {"two_columns.frd", false, FormatError, 2, true, false, false, {}},
    {"two_columns.frd", true, FormatError, 2, true, true, false, {0, 0, 0}}, // no point: nothing merged either
    {"leading_minus.frd", false, nullptr, 0, false, true, true, {FloorDb, 86, 86}},
    {"crlf.frd", false, nullptr, 0, false, true, true, {86, 86, 86}},
    {"cr_only.frd", false, nullptr, 0, false, true, true, {86, 86, 86}},
    {"long_comment.frd", false, nullptr, 0, false, true, true, {86, 86, 86}},
    {"number_forms.frd", false, nullptr, 0, false, true, true, {86, 86, 86}},
    {"nan.txt", false, FormatError, 3, true, false, false, {}},
    {"nan.txt", true, FormatError, 3, true, true, true, {6, 6, 6}}, // the points before the bad line, held above
    {"span_100_10k.frd", false, nullptr, 0, false, true, true, {FloorDb, 86, FloorDb}},
    {"grid_ends.frd", false, nullptr, 0, false, true, true, {86, 86, 86}}, // 20 Hz and 20 kHz: the grid's ends
    {"above_grid.frd", false, MergeError, 0, false, true, true, {FloorDb, FloorDb, FloorDb}},
    {"above_grid.frd", true, MergeError, 0, false, true, false, {0, 0, 0}},
    {"level_ref.frd", false, nullptr, 0, false, true, true, {80, 80, 80}},
    {"missing.frd", false, CannotOpen, 0, true, false, false, {}},
    {"missing.frd", true, CannotOpen, 0, true, false, false, {}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FileCase; otherwise a failing row is printed as raw bytes.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.file << (c.impedance ? " as impedance" : " as response"); }

class ReadFile : public ::testing::TestWithParam<FileCase> { };

// Each row gets its own grid and store, so the store's size and the change count tell about this
// one read only.
TEST_P(ReadFile, Quirk)
{
    const FileCase& c = GetParam();
    const FrequencyGrid grid(20.0, 20000.0, 400);
    ResponseStore store;
    const ReadTarget target{store, grid, SplRef};
    const QString path = dataFile(c.file);
    // The key is chosen by the test and passed in; the reader must file the curve under exactly
    // this key.
    const std::string key = c.impedance ? "W@Imp" : "W@Meas@H0";

    const Result<ResponseCurve*> read =
        c.impedance ? readImpedanceFile(key, path, target) : readResponseFile(key, CurveKind::MeasH, path, target);
    ResponseCurve* curve = read.value;

    // A null reason means that no problem of any severity is accepted, not even a note. The
    // streamed front() is evaluated only when the expectation fails, so it is not reached with an
    // empty list.
    if (!c.reason) {
        EXPECT_TRUE(read.problems.empty()) << read.problems.front().text().toStdString();
    } else {
        // Has to be an ASSERT: front() on an empty list below would be undefined.
        ASSERT_EQ(read.problems.size(), 1u);
        const Problem& p = read.problems.front();
        EXPECT_EQ(p.file, path);
        EXPECT_TRUE(p.reason.startsWith(QLatin1String(c.reason))) << p.reason.toStdString();
        EXPECT_EQ(p.line, c.problemLine);
        EXPECT_EQ(p.isError(), c.error);
        // A warning leaves the outcome ok, so a row with error = false expects ok() although a
        // problem is listed.
        EXPECT_EQ(read.ok(), !c.error);
    }

    // A read that returns no curve must not leave an empty one behind in the store.
    EXPECT_EQ(store.size(), c.curve ? 1u : 0u);
    ASSERT_EQ(curve != nullptr, c.curve);
    if (!curve)
        return;
    // Compares addresses: the result points at the curve inside the store, not at a copy.
    EXPECT_EQ(curve, store.find(key));
    EXPECT_EQ(curve->kind, c.impedance ? CurveKind::MeasImpedance : CurveKind::MeasH);
    EXPECT_EQ(curve->plane, c.impedance ? std::nullopt : std::optional<Plane>(Plane::H));
    EXPECT_EQ(curve->sourcePath, path.toStdString());
    EXPECT_EQ(curve->valid, c.valid);
    // Follows valid, not the merge: above_grid.frd read as a response merges no point but still
    // counts one change.
    EXPECT_EQ(curve->changeCount, curve->valid ? 1 : 0);
    // Holds for invalid curves too; they are sized to the grid and filled with zeros. The ASSERT
    // keeps levelsOf away from an empty curve.
    ASSERT_EQ(curve->values.size(), grid.size());
    const Levels got = levelsOf(*curve);
    EXPECT_NEAR(got.start, c.levels.start, 1e-9);
    EXPECT_NEAR(got.mid, c.levels.mid, 1e-9);
    EXPECT_NEAR(got.end, c.levels.end, 1e-9);
}

// GoogleTest wants unique test names made of letters, digits and underscores. The dot is replaced
// and the suffix separates two rows of one file: nan.txt becomes nan_txt_as_response and
// nan_txt_as_impedance.
std::string caseName(const ::testing::TestParamInfo<FileCase>& info)
{
    std::string name = info.param.file;
    for (char& ch : name) {
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // may hold.
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    }
    return name + (info.param.impedance ? "_as_impedance" : "_as_response");
}

// The prefix makes the parameterized suite Fixtures/ReadFile, which keeps it apart from the plain
// ReadFile test that follows.
INSTANTIATE_TEST_SUITE_P(Fixtures, ReadFile, ::testing::ValuesIn(fileCases), caseName);

// Looks at the stored values instead of the display form: 80 dB in the file less the reference of
// 80 dB is 0 dB, which is a magnitude of 1. It also covers the vertical plane, which the table
// leaves out.
TEST(ReadFile, LevelEqualToReferenceIsMagnitudeOne)
{
    const FrequencyGrid grid(20.0, 20000.0, 400);
    ResponseStore store;
    ResponseCurve* c =
        readResponseFile("W@Meas@V0", CurveKind::MeasV, dataFile("level_ref.frd"), {store, grid, SplRef}).value;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->plane, Plane::V);
    for (const Complex& v : c->values)
        EXPECT_DOUBLE_EQ(std::abs(v), 1.0);
}

// The result is a label, not a number, so its form counts as well: 7.50 has to come back as 7.5.
// The last rows bracket the accepted values: -180 and 360 are angles, while -181 and 2024 are not.
TEST(AngleFromPath, LastNumberInTheFileName)
{
    const struct {
        const char* path;
        const char* label; // "" when the name gives no angle
    } cases[] = {
        {"C:/data/woofer_h-30.frd", "-30"},
        {"C:/data/tw 7.50.frd", "7.5"},
        {"C:/data/mid_15deg.frd", "15"},
        {"30.frd", "30"},
        {"12-5", "12"},
        {"set2/W_-7.5.txt", "-7.5"},
        {"W_-7.5", "-7.5"}, // no extension: the decimals stay
        {"C:\\data 2\\w_45.frd", "45"},
        // Folders never give the angle.
        {"C:/data/woofer.frd", ""},
        {"Kit 638 378 bigger/Woofer.frd", ""},
        {"mk3/woofer_raw.frd", ""},
        {"2024-05/woofer.frd", ""},
        // Numbers that are no angle.
        {"woofer 2024.frd", ""},
        {"w_-181.frd", ""},
        {"w_360.frd", "360"},
        {"w_-180.frd", "-180"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(angleFromPath(c.path), c.label) << c.path;
}

// A driver named W with a known colour.
struct TestDriver {
    // The label becomes the part of the store key before the @ and also the curve's name; the
    // colour is expected on the loaded curves.
    DriverItem driver;
    TestDriver()
    {
        driver.setLabel(QStringLiteral("W"));
        driver.setColor(QColor(10, 20, 30));
    }
};

TEST(LoadFiles, RelativePathsFallBackToTheGivenFolder)
{
    // An empty working directory of its own keeps relative names from matching a file that happens
    // to lie where the tests are run.
    QTemporaryDir cwd;
    QTemporaryDir project;
    ASSERT_TRUE(cwd.isValid() && project.isValid());
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwd.path()));

    QDir(project.path()).mkdir(QStringLiteral("meas"));
    // Two equal points from 10 Hz to 30 kHz cover the whole grid, so the level is the same at
    // every grid point.
    writeFile(project.filePath(QStringLiteral("meas/woofer_h-30.frd")), "10 86 0\n30000 86 0\n");
    writeFile(project.filePath(QStringLiteral("meas/woofer.zma")), "10 6 0\n30000 6 0\n");
    // In the working directory as well as in the project folder: the working directory wins.
    writeFile(project.filePath(QStringLiteral("woofer_h0.frd")), "10 86 0\n30000 86 0\n");
    // 80 dB here against 86 dB in the project folder: the level read back tells which of the two
    // files was opened.
    writeFile(cwd.filePath(QStringLiteral("woofer_h0.frd")), "10 80 0\n30000 80 0\n");

    const FrequencyGrid grid(20.0, 20000.0, 400);
    ResponseStore frStore;
    ResponseStore impStore;
    TestDriver d;
    // The third path is never written, so one entry of the batch has to fail.
    const QStringList paths = {QStringLiteral("meas/woofer_h-30.frd"), QStringLiteral("woofer_h0.frd"),
                               QStringLiteral("meas/woofer_h15.frd")};
    const Result<> responses = loadResponseFiles(d.driver, paths, Plane::H, {frStore, grid, SplRef}, project.path());
    const Result<> impedance =
        loadImpedanceFile(d.driver, QStringLiteral("meas/woofer.zma"), {impStore, grid, SplRef}, project.path());
    // The working directory belongs to the whole process. It is put back before the assertions
    // below, because a failing ASSERT leaves the test at once and later tests would start in a
    // removed folder.
    QDir::setCurrent(previous);

    // The missing file is left out: for the batch a warning, not a failure.
    ASSERT_EQ(responses.problems.size(), 1u);
    // Reported as the caller gave it, not as a resolved absolute path.
    EXPECT_EQ(responses.problems[0].file, QStringLiteral("meas/woofer_h15.frd"));
    EXPECT_TRUE(responses.problems[0].reason.startsWith(QLatin1String("cannot be opened")));
    EXPECT_EQ(responses.problems[0].severity, Problem::Severity::Warning);
    EXPECT_TRUE(responses.ok());
    EXPECT_TRUE(impedance.problems.empty());
    EXPECT_EQ(frStore.size(), 2u);

    // The stores are held by reference, so one table can look into both of them.
    const struct {
        ResponseStore& store;
        const char* key;
        const char* source;
        double level;
    } expected[] = {
        {frStore, "W@Meas@H-30", "meas/woofer_h-30.frd", 86.0},
        {frStore, "W@Meas@H0", "woofer_h0.frd", 80.0},
        {impStore, "W@Imp", "meas/woofer.zma", 6.0},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.key);
        ResponseCurve* c = e.store.find(e.key);
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->valid);
        EXPECT_EQ(c->sourcePath, e.source); // as stored, not as resolved
        EXPECT_EQ(c->colour, QColor(10, 20, 30));
        EXPECT_EQ(c->name, QStringLiteral("W"));
        EXPECT_NEAR(levelsOf(*c).mid, e.level, 1e-9);
    }
}

// The angle comes from the file name only; a name without one reads as 0 degrees with a note.
TEST(LoadFiles, AngleFromTheFileNameOnly)
{
    // The paths passed here are absolute, so no fallback folder is needed. The names put
    // misleading numbers into folders (638, 378, 2024, v7) and one into a file name.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* path;
        const char* key;
        bool note;
    } cases[] = {
        {"Kit 638 378 bigger/Woofer.frd", "W@Meas@V0", true},
        {"mk3/woofer_h-30.frd", "W@Meas@V-30", false},
        {"2way 2024/woofer 2024.frd", "W@Meas@V0", true},
        {"v7/w_v15.frd", "W@Meas@V15", false},
    };
    QStringList paths;
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromUtf8(c.path));
        // The folder must exist first, since opening a file for writing does not create it.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        writeFile(path, "10 86 0\n30000 86 0\n");
        paths << path;
    }
    const FrequencyGrid grid(20.0, 20000.0, 400);
    ResponseStore store;
    TestDriver d;
    const std::vector<Problem> problems = loadResponseFiles(d.driver, paths, Plane::V, {store, grid, SplRef}).problems;

    // Four files but three curves: the two names without an angle both become V0 and share one
    // key.
    EXPECT_EQ(store.size(), 3u);
    QStringList expectedNotes;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].path);
        ResponseCurve* c = store.find(cases[i].key);
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->valid);
        if (cases[i].note)
            expectedNotes << paths[int(i)];
    }
    // The sizes must match before the loop, which uses an index of one list in the other. It also
    // expects the notes in the order of the paths.
    ASSERT_EQ(problems.size(), static_cast<std::size_t>(expectedNotes.size())) << "one note per file";
    for (std::size_t i = 0; i < problems.size(); ++i) {
        EXPECT_EQ(problems[i].file, expectedNotes[int(i)]);
        EXPECT_EQ(problems[i].severity, Problem::Severity::Note);
        EXPECT_TRUE(problems[i].reason.contains(QStringLiteral("read as 0 degrees")))
            << problems[i].text().toStdString();
    }
}

// The order of the two files matters. The first sets 86 dB on the whole grid, then the second puts
// 80 dB between 100 Hz and 10 kHz, so the ends stay at 86 and the middle becomes 80. The other way
// round the first file would cover everything.
TEST(LoadFiles, SameAngleOverwritesWithinItsSpan)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("a_30.frd")), "10 86 0\n30000 86 0\n");
    writeFile(dir.filePath(QStringLiteral("b_30.frd")), "100 80 0\n10000 80 0\n");
    const FrequencyGrid grid(20.0, 20000.0, 400);
    ResponseStore store;
    TestDriver d;
    loadResponseFiles(d.driver, {dir.filePath(QStringLiteral("a_30.frd")), dir.filePath(QStringLiteral("b_30.frd"))},
                      Plane::V, {store, grid, SplRef});
    ASSERT_EQ(store.size(), 1u);
    ResponseCurve& c = *store.find("W@Meas@V30");
    // One change per merged file; the source path is that of the last one.
    EXPECT_EQ(c.changeCount, 2);
    EXPECT_EQ(c.sourcePath, dir.filePath(QStringLiteral("b_30.frd")).toStdString());
    const Levels got = levelsOf(c);
    EXPECT_NEAR(got.start, 86.0, 1e-9);
    EXPECT_NEAR(got.mid, 80.0, 1e-9);
    EXPECT_NEAR(got.end, 86.0, 1e-9);
}

TEST(Problem, TextAndOutcome)
{
    EXPECT_EQ((Problem{QStringLiteral("a.frd"), 3, QStringLiteral("fewer than three numbers")}).text(),
              QStringLiteral("a.frd:3: fewer than three numbers"));
    EXPECT_EQ((Problem{QStringLiteral("a.frd"), 0, QStringLiteral("no data")}).text(),
              QStringLiteral("a.frd: no data"));
    EXPECT_EQ((Problem{QString(), 0, QStringLiteral("Same node number!")}).text(), QStringLiteral("Same node number!"));
    // Percent signs in a name or reason must come out untouched. Chained QString::arg calls would
    // take an inserted %1 or %2 for a place marker of their own.
    EXPECT_EQ((Problem{QStringLiteral("100%1.frd"), 2, QStringLiteral("%2")}).text(),
              QStringLiteral("100%1.frd:2: %2"));

    // Only errors fail an outcome; its reason is the first error's.
    Result<int> r;
    r.note(QStringLiteral("detected gate H: 0 - 4"));
    r.warning(QStringLiteral("Merge error: no data within the frequency grid"), QStringLiteral("a.frd"));
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.errorReason().isEmpty());
    r.error(QStringLiteral("first"));
    r.error(QStringLiteral("second"));
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.errorReason(), QStringLiteral("first"));
}

// Lines of every kind of ending, some longer than the scanner's block and some ending right
// at a block boundary.
TEST(LineScanner, SplitsAcrossBlocks)
{
    // Collects the expected lines beside the raw text, so each line can be compared with what the
    // scanner returns.
    std::vector<std::string> lines;
    QByteArray text;
    // A CR LF split between two reads must still end one line only.
    lines.push_back(std::string(65535, '-'));
    // After 65535 dashes the CR is byte 65536 and the LF the byte after it, so a read of 65536
    // bytes ends between the two.
    text.append(lines.back().c_str()).append("\r\n");
    const char* ends[] = {"\n", "\r\n", "\r"};
    for (int i = 0; i < 400; ++i) {
        // Every fiftieth line, from i = 7 on, is over 70000 characters; the others run through
        // lengths below 1000. Only i = 0 gives an empty line, and it follows a CR LF. An empty
        // line ended by LF right after a lone CR would read as one CR LF and spoil the count.
        const std::size_t length = i % 50 == 7 ? 70000 + i : static_cast<std::size_t>(i * 37 % 1000);
        // The letter changes from line to line, so text that slips into the neighbouring line
        // shows up even where lengths agree.
        lines.push_back(std::string(length, static_cast<char>('a' + i % 26)));
        text.append(lines.back().data(), static_cast<int>(length));
        text.append(ends[i % 3]);
    }
    // Data that stops without a line ending must still be returned as a line.
    lines.emplace_back("last line without an end");
    text.append(lines.back().c_str());

    QBuffer buffer(&text);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    LineScanner scanner(buffer);
    std::string_view line;
    std::size_t n = 0;
    while (scanner.next(line)) {
        // Stops before lines[n] would run past the end if the scanner returns too many lines.
        ASSERT_LT(n, lines.size());
        ASSERT_EQ(line, lines[n]) << "line " << n + 1;
        ++n;
        // Line numbers start at 1 and name the line just returned, so n is raised first.
        EXPECT_EQ(scanner.lineNumber(), static_cast<int>(n));
    }
    EXPECT_EQ(n, lines.size());
    // Reaching the end of the data is not a failure.
    EXPECT_FALSE(scanner.failed());
}

} // namespace

TEST(ReadImpedance, HoldsTheEndValuesBeyondTheFileSpan)
{
    // A zero impedance outside the span would be a dead short: the ends hold the nearest value.
    Simulation sim;
    // Uses the grid, store and reference level of a default Simulation, so the ends are those of
    // the default grid.
    const ReadTarget target{sim.impedanceStore, sim.grid(), sim.SPLref()};
    // Expected magnitude and phase at the first and the last grid point; the phase has to be held
    // along with the ohms.
    struct Case {
        const char* file;
        double lowOhm;
        double lowDeg;
        double highOhm;
        double highDeg;
    } cases[] = {
        {"ends_19k9.zma", 6.2, 3.0, 31.5, 55.0},
        {"starts_302.zma", 9.5, -30.0, 12.0, 48.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string key = std::string(c.file) + "@Imp";
        ResponseCurve* curve = readImpedanceFile(key, dataFile(c.file), target).value;
        ASSERT_NE(curve, nullptr);
        ASSERT_TRUE(curve->valid);
        const Complex low = curve->values.front();
        const Complex high = curve->values.back();
        EXPECT_NEAR(std::abs(low), c.lowOhm, 1e-9);
        EXPECT_NEAR(std::arg(low) * 180.0 / M_PI, c.lowDeg, 1e-9);
        EXPECT_NEAR(std::abs(high), c.highOhm, 1e-9);
        EXPECT_NEAR(std::arg(high) * 180.0 / M_PI, c.highDeg, 1e-9);
        // Goes through the whole grid, since a gap of zeros between the ends would pass the checks
        // above.
        for (const Complex& v : curve->values)
            EXPECT_GT(std::abs(v), 1.0);
    }
}
