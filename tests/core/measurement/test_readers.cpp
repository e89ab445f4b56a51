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
constexpr double FloorDb = SplRef - 200.0;

QString dataFile(const char* name) { return QStringLiteral(QB_TEST_DATA "/readers/") + QLatin1String(name); }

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
    const char* output; // standard output; %s stands for the path (response) or the key (impedance)
    int problemLine;    // -1: no problem reported; 0: a problem not tied to a line
    bool curve;         // a curve comes back
    bool valid;
    Levels levels;      // of the curve that comes back
};

const char* const FormatError = "Format error: '%s'\n";
const char* const MergeError = "Merge error: '%s'\n";

const FileCase fileCases[] = {
    {"header_letter.frd", false, "", -1, true, true, {86, 86, 86}},
    {"comment_star.frd", false, "", -1, true, true, {86, 86, 86}},
    {"blank_between.frd", false, "", -1, true, true, {86, 86, 86}},
    {"blank_end.zma", true, "", -1, true, true, {6, 6, 6}},
    {"two_columns.frd", false, FormatError, 2, false, false, {}},
    {"two_columns.frd", true, "Format error: '%s'\nMerge error: '%s'\n", 2, true, false, {0, 0, 0}},
    {"leading_minus.frd", false, "", -1, true, true, {FloorDb, 86, 86}},
    {"crlf.frd", false, "", -1, true, true, {86, 86, 86}},
    {"cr_only.frd", false, "", -1, true, true, {86, 86, 86}},
    {"long_comment.frd", false, "", -1, true, true, {86, 86, 86}},
    {"number_forms.frd", false, "", -1, true, true, {86, 86, 86}},
    {"nan.txt", false, FormatError, 3, false, false, {}},
    {"nan.txt", true, FormatError, 3, true, true, {6, 6, 6}}, // the points before the bad line, held above
    {"span_100_10k.frd", false, "", -1, true, true, {FloorDb, 86, FloorDb}},
    {"grid_ends.frd", false, "", -1, true, true, {86, 86, 86}}, // 20 Hz and 20 kHz: the grid's ends
    {"above_grid.frd", false, MergeError, 0, true, true, {FloorDb, FloorDb, FloorDb}},
    {"above_grid.frd", true, MergeError, 0, true, false, {0, 0, 0}},
    {"level_ref.frd", false, "", -1, true, true, {80, 80, 80}},
    {"missing.frd", false, FormatError, 0, false, false, {}},
    {"missing.frd", true, "", 0, false, false, {}},
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.file << (c.impedance ? " as impedance" : " as response"); }

std::string fillIn(std::string format, const std::string& subject)
{
    for (std::size_t at = format.find("%s"); at != std::string::npos; at = format.find("%s", at + subject.size()))
        format.replace(at, 2, subject);
    return format;
}

class ReadFile : public ::testing::TestWithParam<FileCase> {
};

TEST_P(ReadFile, Quirk)
{
    const FileCase& c = GetParam();
    const FrequencyGrid grid(20.0, 20000.0, 400);
    ResponseStore store;
    const ReadTarget target{store, grid, SplRef};
    const QString path = dataFile(c.file);
    const std::string key = c.impedance ? "W@Imp" : "W@Meas@H0";

    ReadProblem problem;
    ::testing::internal::CaptureStdout();
    ResponseCurve* curve = c.impedance ? readImpedanceFile(key, path, target, &problem)
                                       : readResponseFile(key, CurveKind::MeasH, path, target, &problem);
    const std::string out = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(out, fillIn(c.output, c.impedance ? key : path.toStdString()));
    EXPECT_EQ(problem.path, path);
    if (c.problemLine < 0) {
        EXPECT_TRUE(problem.reason.isEmpty()) << problem.text().toStdString();
    } else {
        EXPECT_FALSE(problem.reason.isEmpty());
        EXPECT_EQ(problem.line, c.problemLine);
    }

    EXPECT_EQ(store.size(), c.curve ? 1u : 0u);
    ASSERT_EQ(curve != nullptr, c.curve);
    if (!curve)
        return;
    EXPECT_EQ(curve, store.find(key));
    EXPECT_EQ(curve->kind, c.impedance ? CurveKind::MeasImpedance : CurveKind::MeasH);
    EXPECT_EQ(curve->plane, c.impedance ? '-' : 'H');
    EXPECT_EQ(curve->sourcePath, path.toStdString());
    EXPECT_EQ(curve->valid, c.valid);
    EXPECT_EQ(curve->changeCount, curve->valid ? 1 : 0);
    ASSERT_EQ(curve->values.size(), grid.size());
    const Levels got = levelsOf(*curve);
    EXPECT_NEAR(got.start, c.levels.start, 1e-9);
    EXPECT_NEAR(got.mid, c.levels.mid, 1e-9);
    EXPECT_NEAR(got.end, c.levels.end, 1e-9);
}

std::string caseName(const ::testing::TestParamInfo<FileCase>& info)
{
    std::string name = info.param.file;
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    }
    return name + (info.param.impedance ? "_as_impedance" : "_as_response");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ReadFile, ::testing::ValuesIn(fileCases), caseName);

TEST(ReadFile, LevelEqualToReferenceIsMagnitudeOne)
{
    const FrequencyGrid grid(20.0, 20000.0, 400);
    ResponseStore store;
    ResponseCurve* c = readResponseFile("W@Meas@V0", CurveKind::MeasV, dataFile("level_ref.frd"), {store, grid, SplRef});
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->plane, 'V');
    for (const Complex& v : c->values)
        EXPECT_DOUBLE_EQ(std::abs(v), 1.0);
}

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
        {"W_-7.5", "-7.5"},      // no extension: the decimals stay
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
    DriverItem driver;
    TestDriver()
    {
        driver.setLabel(QStringLiteral("W"));
        driver.setColor(QColor(10, 20, 30));
    }
};

TEST(LoadFiles, RelativePathsFallBackToTheGivenFolder)
{
    QTemporaryDir cwd;
    QTemporaryDir project;
    ASSERT_TRUE(cwd.isValid() && project.isValid());
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwd.path()));

    QDir(project.path()).mkdir(QStringLiteral("meas"));
    writeFile(project.filePath(QStringLiteral("meas/woofer_h-30.frd")), "10 86 0\n30000 86 0\n");
    writeFile(project.filePath(QStringLiteral("meas/woofer.zma")), "10 6 0\n30000 6 0\n");
    // In the working directory as well as in the project folder: the working directory wins.
    writeFile(project.filePath(QStringLiteral("woofer_h0.frd")), "10 86 0\n30000 86 0\n");
    writeFile(cwd.filePath(QStringLiteral("woofer_h0.frd")), "10 80 0\n30000 80 0\n");

    const FrequencyGrid grid(20.0, 20000.0, 400);
    ResponseStore frStore;
    ResponseStore impStore;
    TestDriver d;
    std::vector<ReadProblem> problems;
    const QStringList paths = {QStringLiteral("meas/woofer_h-30.frd"), QStringLiteral("woofer_h0.frd"),
                               QStringLiteral("meas/woofer_h15.frd")};
    ::testing::internal::CaptureStdout();
    loadResponseFiles(d.driver, paths, 'H', {frStore, grid, SplRef}, &problems, project.path());
    loadImpedanceFile(d.driver, QStringLiteral("meas/woofer.zma"), {impStore, grid, SplRef}, &problems,
                      project.path());
    const std::string out = ::testing::internal::GetCapturedStdout();
    QDir::setCurrent(previous);

    EXPECT_EQ(out, "Format error: 'meas/woofer_h15.frd'\n");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].path, QStringLiteral("meas/woofer_h15.frd"));
    EXPECT_EQ(frStore.size(), 2u);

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
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        writeFile(path, "10 86 0\n30000 86 0\n");
        paths << path;
    }
    const FrequencyGrid grid(20.0, 20000.0, 400);
    ResponseStore store;
    TestDriver d;
    std::vector<ReadProblem> problems;
    loadResponseFiles(d.driver, paths, 'V', {store, grid, SplRef}, &problems);

    EXPECT_EQ(store.size(), 3u);
    std::vector<ReadProblem> expectedNotes;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].path);
        ResponseCurve* c = store.find(cases[i].key);
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->valid);
        if (cases[i].note)
            expectedNotes.push_back({paths[int(i)], 0, QString(), ReadProblem::Cause::AngleNote});
    }
    ASSERT_EQ(problems.size(), expectedNotes.size()) << "one note per file";
    for (std::size_t i = 0; i < problems.size(); ++i) {
        EXPECT_EQ(problems[i].path, expectedNotes[i].path);
        EXPECT_TRUE(problems[i].isNote());
        EXPECT_TRUE(problems[i].reason.contains(QStringLiteral("read as 0 degrees"))) << problems[i].text().toStdString();
    }
}

TEST(LoadFiles, SameAngleOverwritesWithinItsSpan)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("a_30.frd")), "10 86 0\n30000 86 0\n");
    writeFile(dir.filePath(QStringLiteral("b_30.frd")), "100 80 0\n10000 80 0\n");
    const FrequencyGrid grid(20.0, 20000.0, 400);
    ResponseStore store;
    TestDriver d;
    loadResponseFiles(d.driver, {dir.filePath(QStringLiteral("a_30.frd")), dir.filePath(QStringLiteral("b_30.frd"))},
                      'V', {store, grid, SplRef});
    ASSERT_EQ(store.size(), 1u);
    ResponseCurve& c = *store.find("W@Meas@V30");
    EXPECT_EQ(c.changeCount, 2);
    EXPECT_EQ(c.sourcePath, dir.filePath(QStringLiteral("b_30.frd")).toStdString());
    const Levels got = levelsOf(c);
    EXPECT_NEAR(got.start, 86.0, 1e-9);
    EXPECT_NEAR(got.mid, 80.0, 1e-9);
    EXPECT_NEAR(got.end, 86.0, 1e-9);
}

TEST(ReadProblem, Text)
{
    EXPECT_EQ((ReadProblem{QStringLiteral("a.frd"), 3, QStringLiteral("fewer than three numbers")}).text(),
              QStringLiteral("a.frd:3: fewer than three numbers"));
    EXPECT_EQ((ReadProblem{QStringLiteral("a.frd"), 0, QStringLiteral("no data")}).text(),
              QStringLiteral("a.frd: no data"));
}

// Lines of every kind of ending, some longer than the scanner's block and some ending right
// at a block boundary.
TEST(LineScanner, SplitsAcrossBlocks)
{
    std::vector<std::string> lines;
    QByteArray text;
    // A CR LF split between two reads must still end one line only.
    lines.push_back(std::string(65535, '-'));
    text.append(lines.back().c_str()).append("\r\n");
    const char* ends[] = {"\n", "\r\n", "\r"};
    for (int i = 0; i < 400; ++i) {
        const std::size_t length = i % 50 == 7 ? 70000 + i : static_cast<std::size_t>(i * 37 % 1000);
        lines.push_back(std::string(length, static_cast<char>('a' + i % 26)));
        text.append(lines.back().data(), static_cast<int>(length));
        text.append(ends[i % 3]);
    }
    lines.emplace_back("last line without an end");
    text.append(lines.back().c_str());

    QBuffer buffer(&text);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    LineScanner scanner(buffer);
    std::string_view line;
    std::size_t n = 0;
    while (scanner.next(line)) {
        ASSERT_LT(n, lines.size());
        ASSERT_EQ(line, lines[n]) << "line " << n + 1;
        ++n;
        EXPECT_EQ(scanner.lineNumber(), static_cast<int>(n));
    }
    EXPECT_EQ(n, lines.size());
    EXPECT_FALSE(scanner.failed());
}

} // namespace

TEST(ReadImpedance, HoldsTheEndValuesBeyondTheFileSpan)
{
    // A zero impedance outside the span would be a dead short: the ends hold the nearest value.
    Simulation sim;
    const ReadTarget target{sim.impedanceStore, sim.grid(), sim.SPLref()};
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
        ResponseCurve* curve = readImpedanceFile(key, dataFile(c.file), target);
        ASSERT_NE(curve, nullptr);
        ASSERT_TRUE(curve->valid);
        const Complex low = curve->values.front();
        const Complex high = curve->values.back();
        EXPECT_NEAR(std::abs(low), c.lowOhm, 1e-9);
        EXPECT_NEAR(std::arg(low) * 180.0 / M_PI, c.lowDeg, 1e-9);
        EXPECT_NEAR(std::abs(high), c.highOhm, 1e-9);
        EXPECT_NEAR(std::arg(high) * 180.0 / M_PI, c.highDeg, 1e-9);
        for (const Complex& v : curve->values)
            EXPECT_GT(std::abs(v), 1.0);
    }
}
