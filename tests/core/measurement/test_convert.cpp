/*
 * Runs small measurement tables through the converter and compares its reports, refusals and
 * output files with expected values, then tests the text-table reader, the angle header reader and
 * the minimum-phase calculation by themselves. The parameterized test covers the longest path: a
 * fixture is converted into a temporary folder, its outputs are loaded into a Simulation by the
 * program's own readers, and one grid point is compared. Other tests convert text in memory or ask
 * for a preview. Expectations sit in tables, so a new case is usually a new row, plus a fixture
 * file where the table names one.
 */
#include "MeasurementFiles.h"
#include "ResponseStore.h"
#include "Simulation.h"
#include "Converter.h"
#include "MinimumPhase.h"
#include "TextTable.h"
#include "AngleHeader.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <complex>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace qb;

namespace {

using qb::test::readAll;

// QB_TEST_DATA has to be a macro that expands to a string literal, because the compiler joins it
// with the literal next to it.
QString dataFile(const char* name) { return QStringLiteral(QB_TEST_DATA "/convert/") + QString::fromUtf8(name); }

// Folders are listed along with files, so a test that expects an exact list also notices a stray
// folder. AllOrNoneOfASplitFileIsWritten relies on this to see the folder it made itself.
QStringList filesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot); }

// Every fixture spans 20 Hz ... lastHz; each output is checked, once read back by the
// program's own reader, at the grid point nearest to this frequency.
constexpr double CheckHz = 632.456;

// One file that a conversion must produce. In the name, %s stands for the input's base name:
// "%s_h15.frd" for multi_angle.csv becomes multi_angle_h15.frd.
struct Output {
    const char* name; // file written
    const char* angle; // what angleFromPath reads from its path; "" for impedances
    double level; // dB or ohm at CheckHz
    double phase; // degrees at CheckHz
};

// One fixture with what its report and its outputs must show. The last three members have
// defaults, so most rows end after the outputs; a row that sets a later member has to spell out
// those before it, as the forced Response row does with the encoding.
struct ConvertCase {
    const char* file;
    const char* format; // NumberFormat::describe() of what was detected
    int columns;
    int headerLines;
    // Numbered from 1. Lines with a non-positive frequency come first, then those that run
    // backwards, since the test joins the two lists of the report in that order.
    std::vector<int> dropped; // lines dropped for their frequency
    double lastHz;
    std::vector<Output> outputs;
    const char* encoding = "8-bit text";
    // Left empty, the converter decides the kind itself. impedance_words.txt appears twice to show
    // the difference: it gives a .zma by default and an _h0.frd with the same numbers when
    // Response is asked for.
    std::optional<DataKind> kind = std::nullopt;
    bool angleFromName = false;
};

// These are compared for equality with the text of describe(), so a change of wording there has to
// be repeated here and in the rows that spell the format out.
const char* const CommaDot = "separator ',', decimal mark '.'";
const char* const SemicolonComma = "separator ';', decimal mark ','";
const char* const TabComma = "separator tab, decimal mark ','";
const char* const Spaces = "separator white space, decimal mark '.'";

// The result shared by the fixtures that hold the same curve in different notations: one on-axis
// horizontal response. A row that uses it says that separator, encoding, line ends or line order
// made no difference to the data.
const Output Flat0 = {"%s_h0.frd", "0", 86.25, -12.5};

// Outputs are listed in column order, which need not be the sorted order of their names. For a
// table with several named curves the name goes between stem and angle, with underscores for
// spaces: "On Axis" gives "%s_On_Axis_h0.frd".
const ConvertCase convertCases[] = {
    {"comma_dot.csv", CommaDot, 3, 1, {}, 20000, {Flat0}},
    {"semicolon_comma.csv", SemicolonComma, 3, 1, {}, 20000, {Flat0}},
    {"tab_comma.txt", TabComma, 3, 1, {}, 20000, {Flat0}},
    {"spaces.frd", Spaces, 3, 0, {}, 20000, {Flat0}},
    {"thousands_semicolon.csv", "separator ';', decimal mark '.', thousands separator ','", 3, 1, {}, 19999.5, {Flat0}},
    {"thousands_tab.txt", "separator tab, decimal mark ',', thousands separator '.'", 3, 1, {}, 19999.5, {Flat0}},
    {"comments.txt", Spaces, 3, 6, {}, 20000, {Flat0}},
    {"crlf.txt", Spaces, 3, 0, {}, 20000, {Flat0}},
    {"cr_only.txt", Spaces, 3, 1, {}, 20000, {Flat0}},
    {"bom_utf8.txt", TabComma, 3, 1, {}, 20000, {Flat0}, "UTF-8 with byte-order mark"},
    {"utf16le.txt", TabComma, 3, 1, {}, 20000, {Flat0}, "UTF-16 LE with byte-order mark"},
    {"utf16be.txt", TabComma, 3, 1, {}, 20000, {Flat0}, "UTF-16 BE with byte-order mark"},
    {"coherence.txt", Spaces, 4, 1, {}, 20000, {Flat0}},
    {"backwards.txt", Spaces, 3, 0, {3, 4}, 20000, {Flat0}},
    {"descending.txt", Spaces, 3, 0, {}, 20000, {Flat0}},
    {"zero_hz.csv", SemicolonComma, 3, 0, {1}, 20000, {Flat0}},
    {"trailing_separator.csv", SemicolonComma, 3, 0, {}, 20000, {Flat0}},
    {"quoted_numbers.csv", CommaDot, 3, 1, {}, 20000, {Flat0}},
    // Flat magnitudes: at the middle of the span the two 12 dB/oct tails cancel.
    {"two_columns.txt", Spaces, 2, 1, {}, 20000, {{"%s_h0.frd", "0", 86.25, 0.0}}},
    {"two_columns_ohm.txt", CommaDot, 2, 1, {}, 20000, {{"%s.zma", "", 6.5, 0.0}}},
    {"impedance.zma", Spaces, 3, 1, {}, 20000, {{"%s.zma", "", 6.5, -12.5}}},
    {"impedance_words.txt", SemicolonComma, 3, 1, {}, 20000, {{"%s.zma", "", 6.5, -12.5}}},
    {"impedance_words.txt",
     SemicolonComma,
     3,
     1,
     {},
     20000,
     {{"%s_h0.frd", "0", 6.5, -12.5}},
     "8-bit text",
     DataKind::Response},
    {"multi_angle.csv",
     SemicolonComma,
     4,
     1,
     {},
     20000,
     {{"%s_h0.frd", "0", 86.25, 0.0}, {"%s_h15.frd", "15", 85.25, 0.0}, {"%s_h30.frd", "30", 84.25, 0.0}}},
    {"multi_angle_phase.csv",
     SemicolonComma,
     5,
     1,
     {},
     20000,
     {{"%s_h0.frd", "0", 86.25, -12.5}, {"%s_h-15.frd", "-15", 85.25, -22.5}}},
    {"multi_angle_degree_sign.csv",
     CommaDot,
     4,
     1,
     {},
     20000,
     {{"%s_h0.frd", "0", 86.25, 0.0}, {"%s_h-15.frd", "-15", 85.25, 0.0}, {"%s_h7.5.frd", "7.5", 84.25, 0.0}}},
    {"multi_angle_vertical.txt",
     "separator tab, decimal mark '.'",
     5,
     1,
     {},
     20000,
     {{"%s_v0.frd", "0", 86.25, -12.5}, {"%s_v30.frd", "30", 84.25, -32.5}}},
    {"SB17_mid_15deg.txt",
     Spaces,
     3,
     0,
     {},
     20000,
     {{"%s_h15.frd", "15", 86.25, -12.5}},
     "8-bit text",
     std::nullopt,
     true},
    // A title, a line naming the curves above their (frequency, level) column pairs, quoted
    // column names, thousands separators.
    {"side_by_side_angles.txt",
     "separator tab, decimal mark '.', thousands separator ','",
     6,
     3,
     {},
     20000,
     {{"%s_h0.frd", "0", 86.25, 0.0}, {"%s_h10.frd", "10", 85.25, 0.0}, {"%s_h-10.frd", "-10", 84.25, 0.0}}},
    {"side_by_side_named.txt",
     "separator tab, decimal mark '.', thousands separator ','",
     10,
     3,
     {},
     20000,
     {{"%s_On_Axis_h0.frd", "0", 86.25, 0.0},
      {"%s_Listening_Window_h0.frd", "0", 85.25, 0.0},
      {"%s_Early_Reflections_h0.frd", "0", 84.25, 0.0},
      {"%s_Sound_Power_h0.frd", "0", 83.25, 0.0},
      {"%s_Sound_Power_DI_h0.frd", "0", 3.0, 0.0}}},
    // Empty cells are missing values of their column: the level keeps its own lines, the phase
    // is interpolated where only it is missing.
    {"empty_cells.csv", CommaDot, 3, 1, {}, 20000, {Flat0}},
    {"angle_named_levels.csv",
     CommaDot,
     4,
     1,
     {},
     20000,
     {{"%s_h0.frd", "0", 86.25, 0.0}, {"%s_h30.frd", "30", 85.25, 0.0}, {"%s_h60.frd", "60", 84.25, 0.0}}},
    {"named_columns.csv",
     CommaDot,
     5,
     1,
     {},
     20000,
     {{"%s_Reference_angle_h0.frd", "0", 86.25, 0.0},
      {"%s_Listening_window_h0.frd", "0", 85.25, 0.0},
      {"%s_Early_reflections_h0.frd", "0", 84.25, 0.0},
      {"%s_Sound_power_h0.frd", "0", 83.25, 0.0}}},
    // The column header decides the kind, not the title above it.
    {"title_with_ohm.txt", Spaces, 3, 2, {}, 20000, {Flat0}},
    // A third column repeating the frequencies is no phase.
    {"frequency_twice.txt", Spaces, 3, 0, {}, 20000, {{"%s_h0.frd", "0", 86.25, 0.0}}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ConvertCase. Without it a failure would show the parameter as a dump of its bytes.
void PrintTo(const ConvertCase& c, std::ostream* os) { *os << c.file; }

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique.
// The index provides the uniqueness, as impedance_words.txt is listed twice. Example: spaces.frd,
// the fourth row, becomes spaces_frd_3.
std::string caseName(const ::testing::TestParamInfo<ConvertCase>& info)
{
    std::string name = info.param.file;
    for (char& ch : name) {
        // The cast matters for characters above 127: where char is signed they are negative, and
        // std::isalnum is undefined for such values.
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    }
    return name + "_" + std::to_string(info.index);
}

// Serves the TEST_P below. The plain TEST(Convert, ...) cases do not derive from it; they can
// share the name because the parameterized suite is registered as Fixtures/Convert.
class Convert : public ::testing::TestWithParam<ConvertCase> { };

// Checks the report first, then the names in the folder, then the content of each output. The
// assertions between these stages stop the test where a later stage would have nothing valid to
// read.
TEST_P(Convert, FixtureReadsBackThroughTheReaders)
{
    const ConvertCase& c = GetParam();
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    ConvertOptions options;
    options.kind = c.kind;
    options.angleFromName = c.angleFromName;
    const Result<ConversionReport> conversion = convertFile(dataFile(c.file), out.path(), options);
    ASSERT_TRUE(conversion.ok()) << conversionText(conversion).toStdString();
    const ConversionReport& report = conversion.value;

    EXPECT_EQ(report.encoding.toStdString(), c.encoding);
    EXPECT_EQ(report.format.describe().toStdString(), c.format);
    EXPECT_EQ(report.columns, c.columns);
    EXPECT_EQ(report.headerLines, c.headerLines);
    // Joined into one list so that a row needs a single field. backwards.txt expects {3, 4} and
    // zero_hz.csv expects {1}.
    std::vector<int> dropped = report.nonPositiveLines;
    dropped.insert(dropped.end(), report.backwardLines.begin(), report.backwardLines.end());
    EXPECT_EQ(dropped, c.dropped);
    EXPECT_DOUBLE_EQ(report.firstHz, 20.0);
    EXPECT_DOUBLE_EQ(report.lastHz, c.lastHz);

    // completeBaseName() cuts at the last dot only, so a stem that itself contains dots would stay
    // whole.
    const QString stem = QFileInfo(QString::fromUtf8(c.file)).completeBaseName();
    QStringList expectedNames;
    for (const Output& o : c.outputs)
        expectedNames << QString::fromUtf8(o.name).replace(QStringLiteral("%s"), stem);
    // Both lists are sorted before comparing, as column order and name order differ:
    // multi_angle_phase.csv gives h0 and then h-15, but '-' sorts before '0'. Comparing whole
    // lists also catches a file too many.
    QStringList names = filesIn(out.path());
    names.sort();
    expectedNames.sort();
    EXPECT_EQ(names, expectedNames);
    ASSERT_EQ(report.written.size(), static_cast<int>(c.outputs.size()));

    // One simulation serves the outputs of a fixture. It provides the stores the readers put
    // curves into, the frequency grid and the reference level, so it has to outlive the curve
    // pointers used in the loop.
    Simulation sim;
    for (const Output& o : c.outputs) {
        const QString path = out.filePath(QString::fromUtf8(o.name).replace(QStringLiteral("%s"), stem));
        SCOPED_TRACE(path.toStdString());
        const QByteArray text = readAll(path);
        EXPECT_TRUE(text.startsWith("* Converted from " + QByteArray(c.file))) << text.left(200).toStdString();
        // One line per point and the header line, each ended by a newline, the last one included.
        EXPECT_EQ(text.count('\n'), static_cast<int>(report.points) + 1);

        // The extension picks the reader. An impedance carries no angle, so angleFromPath is tried
        // on responses alone.
        const bool impedance = path.endsWith(QLatin1String(".zma"));
        Result<ResponseCurve*> read;
        if (impedance) {
            read = readImpedanceFile("W@Imp", path, {sim.impedanceStore, sim.grid(), sim.SPLref()});
        } else {
            EXPECT_EQ(angleFromPath(path.toStdString()), o.angle);
            // The key uses plane H for the _v files too; the plane in the file name is covered by
            // the comparison of names above. The five curves of side_by_side_named.txt share the
            // angle 0 and thus one key, which is why a curve is checked before the next file is
            // read.
            read = readResponseFile(keys::measured("W", Plane::H, o.angle), CurveKind::MeasH, path,
                                    {sim.measurementStore, sim.grid(), sim.SPLref()});
        }
        ResponseCurve* curve = read.value;
        ASSERT_NE(curve, nullptr);
        // front() on an empty list would be undefined, but GoogleTest evaluates the streamed
        // message only when the expectation fails, and then there is a problem to show.
        EXPECT_TRUE(read.problems.empty()) << read.problems.front().text().toStdString();
        ASSERT_TRUE(curve->valid);
        // Has to come before display.points is used below. It gets the same reference level as the
        // reader did.
        convertToDisplay(*curve, sim.SPLref());
        const std::vector<double>& grid = sim.grid().values();
        // Distance is measured as a frequency ratio, so half and double of CheckHz count as
        // equally far. CheckHz itself is the geometric middle of the span: the square root of 20 *
        // 20000 is 632.456.
        const auto nearest = std::min_element(grid.begin(), grid.end(), [](double a, double b) {
            return std::fabs(std::log(a / CheckHz)) < std::fabs(std::log(b / CheckHz));
        });
        // The display points run parallel to the grid, so the position found in the grid is also
        // the index here. first holds dB or ohms, second holds degrees.
        const DisplayPoint& p = curve->display.points[static_cast<std::size_t>(nearest - grid.begin())];
        EXPECT_NEAR(p.first, o.level, 1e-9);
        // The reader interpolates the phase to the grid point, a little off CheckHz.
        EXPECT_NEAR(p.second, o.phase, 0.05);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Convert, ::testing::ValuesIn(convertCases), caseName);

// What the report says about layouts beyond one curve per file.
TEST(Convert, ReportsTheLayoutFound)
{
    // In these rows named curves come with an on-axis index of 0, the first curve, and tables of
    // angles or a single curve with -1.
    const struct {
        const char* file;
        const char* roles; // part of the column roles
        bool named;
        int onAxis;
        const char* note; // part of a note; "" for none
    } cases[] = {
        {"side_by_side_angles.txt", "side by side, each with its own frequencies, 3 angles (0, 10, -10)", false, -1,
         ""},
        {"side_by_side_named.txt",
         "named curves (On Axis, Listening Window, Early Reflections, Sound Power, Sound Power DI)", true, 0, ""},
        {"named_columns.csv", "frequency, then 4 named curves (Reference angle,", true, 0, ""},
        {"angle_named_levels.csv", "frequency, then 3 angles (0, 30, 60)", false, -1, ""},
        {"empty_cells.csv", "frequency, level, phase", false, -1,
         "column 'SPL' has values on 4 of 7 lines\nthe phase column 'Phase' is empty on 1 of the lines kept"},
        {"frequency_twice.txt", "frequency, level (columns repeating the frequencies dropped)", false, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A preview gets no output folder. It has to go through the same detection and fill the
        // planned names, while the written list stays empty; the checks at the end of the loop
        // hold it to that.
        const Result<ConversionReport> preview = previewConversion(dataFile(c.file), ConvertOptions());
        ASSERT_TRUE(preview.ok()) << conversionText(preview).toStdString();
        const ConversionReport& report = preview.value;
        EXPECT_TRUE(report.columnRoles.contains(QString::fromUtf8(c.roles))) << report.columnRoles.toStdString();
        EXPECT_EQ(report.namedCurves, c.named);
        EXPECT_EQ(report.onAxis, c.onAxis);
        // Rows with an empty note leave the notes unchecked. The notes are joined by newlines, so
        // the text for empty_cells.csv, which contains a newline, demands two notes directly after
        // one another and in that order.
        if (*c.note) {
            EXPECT_TRUE(report.notes.join(QLatin1Char('\n')).contains(QString::fromUtf8(c.note)))
                << report.notes.join(QLatin1Char('\n')).toStdString();
        }
        EXPECT_TRUE(report.written.isEmpty());
        EXPECT_FALSE(report.planned.isEmpty());
        EXPECT_TRUE(conversionText(preview).contains(QStringLiteral("would write: ") + report.planned.first()));
    }
}

// The first name is the frequency column and gives no angle. A level column without an angle
// counts as 0 when its name is otherwise like its neighbour's, as spl_db beside spl_30deg_db, but
// "Listening window" beside 30deg makes the header no angle header. Angles below -180 are turned
// by 360: -270 becomes 90, so a table that also has a 90deg column contradicts itself.
TEST(AngleHeader, NamesWithoutNumbersAndTurnsBelowMinus180)
{
    const struct {
        std::vector<std::string> names;
        AngleHeader result;
        std::vector<std::string> angles; // in column order
    } cases[] = {
        {{"Hz", "On axis", "30deg", "60deg"}, AngleHeader::Angles, {"0", "30", "60"}},
        {{"freq_hz", "spl_db", "spl_30deg_db"}, AngleHeader::Angles, {"0", "30"}},
        {{"Hz", "-270deg", "0deg"}, AngleHeader::Angles, {"90", "0"}},
        {{"Hz", "-270deg", "90deg"}, AngleHeader::Inconsistent, {}},
        {{"Freq", "SPL", "Phase"}, AngleHeader::None, {}}, // no angle anywhere: a plain table
        {{"Freq", "On", "30deg"}, AngleHeader::None, {}}, // "on" alone says nothing
        {{"Freq", "Listening window", "30deg"}, AngleHeader::None, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names[1]);
        std::vector<AngleColumns> columns;
        QString problem;
        EXPECT_EQ(readAngleHeader(c.names, columns, problem), c.result);
        std::vector<std::string> angles;
        for (const AngleColumns& a : columns)
            angles.push_back(a.angle);
        // For None and Inconsistent the expected list is empty, so the reader must not leave
        // half-collected columns behind.
        EXPECT_EQ(angles, c.angles);
    }
}

// An input that must be turned down. Lines count from 1; 0 means that the file as a whole is at
// fault, as when no line starts with a number.
struct Refusal {
    const char* file;
    int line;
    const char* reason; // part of the reason
};

// Where a reason quotes the offending line, it does so with the separators and decimal marks of
// the file, so the text here must match the fixture character for character.
const Refusal refusals[] = {
    {"binary.bin", 1, "NUL byte"},
    {"no_numbers.txt", 0, "no line starts with a number"},
    {"single_line.txt", 2, "only one data line"},
    {"ragged.txt", 3, "2 columns where line 1 has 3"},
    {"bad_number.csv", 3, "'2000;8x;-12,5' does not read as numbers"},
    {"five_columns.txt", 1, "5 columns"},
    {"duplicate_angle.csv", 1, "columns 2 and 4 both give the level at 0 degrees"},
    {"impedance_zero.zma", 2, "an impedance of 0 ohm"},
    // A first row with a word that is no number is a broken row, never the columns' names.
    {"first_row_hex.txt", 1, "'20 85.1 0x1F' does not read as numbers"},
    {"first_row_beyond_range.csv", 1, "'20;85,1;1e999' does not read as numbers"},
};

// Exactly one problem is expected: the conversion stops at the first reason instead of collecting
// more. The report must hold no converted files, and the folder must still be empty.
TEST(Convert, RefusesWithFileAndLineAndWritesNothing)
{
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.file);
        QTemporaryDir out;
        const Result<ConversionReport> conversion = convertFile(dataFile(r.file), out.path(), ConvertOptions());
        EXPECT_FALSE(conversion.ok());
        ASSERT_EQ(conversion.problems.size(), 1u);
        const Problem& refusal = conversion.problems[0];
        EXPECT_EQ(refusal.file, dataFile(r.file));
        EXPECT_EQ(refusal.line, r.line);
        EXPECT_TRUE(refusal.reason.contains(QString::fromUtf8(r.reason))) << refusal.text().toStdString();
        EXPECT_TRUE(conversionText(conversion).startsWith(QStringLiteral("not converted: ") + refusal.text()));
        EXPECT_TRUE(conversion.value.files.empty());
        EXPECT_TRUE(filesIn(out.path()).isEmpty());
    }
}

// multi_angle.csv splits into h0, h15 and h30. The second target is blocked while the first
// already exists with older content. Writing the files one after another would have replaced h0
// before failing at h15, so the old bytes of h0 are the proof that nothing was put in place early.
TEST(Convert, AllOrNoneOfASplitFileIsWritten)
{
    QTemporaryDir out;
    // A folder where the second angle's file would go: that file cannot be written.
    ASSERT_TRUE(QDir(out.path()).mkdir(QStringLiteral("multi_angle_h15.frd")));
    QFile old(out.filePath(QStringLiteral("multi_angle_h0.frd")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("20 1 2\n20000 1 2\n");
    // Closing flushes the text to disk; the conversion and the comparison at the end both depend
    // on the complete file.
    old.close();

    const Result<ConversionReport> conversion = convertFile(dataFile("multi_angle.csv"), out.path(), ConvertOptions());
    EXPECT_TRUE(conversion.errorReason().contains(QStringLiteral("multi_angle_h15.frd")));
    EXPECT_TRUE(conversion.value.written.isEmpty());
    // The folder made above and the old file must be all that is listed: no h30 and no visible
    // leftover from the attempt.
    QStringList names = filesIn(out.path());
    names.sort();
    EXPECT_EQ(names, QStringList({QStringLiteral("multi_angle_h0.frd"), QStringLiteral("multi_angle_h15.frd")}));
    EXPECT_EQ(readAll(out.filePath(QStringLiteral("multi_angle_h0.frd"))), QByteArray("20 1 2\n20000 1 2\n"));
}

// An impedance keeps the stem and gets .zma, so converting impedance.zma into its own folder aims
// at the input itself. That must be refused with the input's bytes unchanged.
TEST(Convert, NeverReplacesTheInputOrAnEarlierOutput)
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("impedance.zma"));
    const QByteArray text = readAll(dataFile("impedance.zma"));
    QFile f(input);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    EXPECT_TRUE(convertFile(input, dir.path(), ConvertOptions())
                    .errorReason()
                    .contains(QStringLiteral("would replace the input")));
    EXPECT_EQ(readAll(input), text);

    QTemporaryDir out;
    // Passed to successive calls so that they know which outputs the batch has already produced.
    // The first conversion adds one entry; the second input, from another folder but with the same
    // name, then collides with it and is refused.
    QSet<QString> claimed;
    EXPECT_TRUE(convertFile(input, out.path(), ConvertOptions(), &claimed).ok());
    EXPECT_EQ(claimed.size(), 1);
    // Another input of the same name in another folder would write the same file.
    EXPECT_TRUE(convertFile(dataFile("impedance.zma"), out.path(), ConvertOptions(), &claimed)
                    .errorReason()
                    .contains(QStringLiteral("another input")));
}

// A round trip: the name made for a stem, plane and angle must give the same angle when read back
// from a path. The stems end in digits, hyphens or dots, and the folder put in front holds digits
// and a hyphen as well; none of these may be taken for the angle.
TEST(Convert, NamesCarryTheAngleLastWhateverDigitsTheStemHolds)
{
    const struct {
        const char* stem;
        Plane plane;
        const char* angle;
    } cases[] = {
        {"woofer", Plane::H, "0"},     {"SB17NRX-8", Plane::H, "-15"}, {"tw 7.5", Plane::V, "7.5"},
        {"2way_30", Plane::H, "-7.5"}, {"mid-", Plane::H, "180"},      {"x.1.", Plane::V, "-90"},
    };
    for (const auto& c : cases) {
        const QString name = outputFileName(QString::fromLatin1(c.stem), c.plane, c.angle, DataKind::Response);
        EXPECT_TRUE(name.endsWith(QLatin1String(".frd")));
        EXPECT_EQ(angleFromPath("meas/2024-05/" + name.toStdString()), c.angle) << name.toStdString();
    }
    // Without an angle neither plane nor angle shows in the name, and the space in the stem is
    // kept.
    EXPECT_EQ(outputFileName(QStringLiteral("w 2"), Plane::H, "", DataKind::Impedance), QStringLiteral("w 2.zma"));
}

TEST(Convert, OutputNumbersAndHeaderLine)
{
    // Frequencies keep enough digits to stay ascending; other numbers have six.
    const QByteArray input = "999.9996 1 2\n999.9997 1 2\n1000.0001 86.1234567 -12.3456789\n"
                             "1000.0004 86 -12\n1000.0009 86 -12\n";
    // Taken by value: the Result is a temporary that is gone after this statement, so a pointer or
    // iterator into its list would dangle.
    const std::vector<ConvertedFile> files =
        convertText(input, QStringLiteral("in/x.txt"), ConvertOptions()).value.files;
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].fileName, QStringLiteral("x_h0.frd"));
    EXPECT_EQ(files[0].text,
              QByteArray("* Converted from x.txt\n"
                         "999.9996 1 2\n" // "1000" would not stay below the next
                         "1000 1 2\n"
                         "1000.0001 86.1235 -12.3457\n"
                         "1000.0004 86 -12\n"
                         "1000.001 86 -12\n"));

    // Two columns hold no phase, so it is computed, and the header line must state this along with
    // the tail slopes taken from the options.
    ConvertOptions options;
    options.tailLow = 6.0;
    options.tailHigh = 0.0;
    const std::vector<ConvertedFile> two =
        convertText("20 80\n20000 80\n", QStringLiteral("y.txt"), options).value.files;
    ASSERT_EQ(two.size(), 1u);
    EXPECT_TRUE(two[0].text.startsWith("* Converted from y.txt. Minimum phase computed from the magnitude "
                                       "(tails 6 dB/oct low, 0 dB/oct high)\n"))
        << two[0].text.toStdString();
}

// The rows fix the order of precedence: an explicit option beats the extension, .zma counts in
// either case, and otherwise words in the header decide, with Response as the fallback. "Johmann"
// contains "ohm" inside a word and must not count as a unit.
TEST(Convert, KindFromOptionExtensionOrHeaderWords)
{
    const struct {
        const char* name;
        const char* text;
        std::optional<DataKind> asked;
        DataKind kind;
    } cases[] = {
        {"a.zma", "20 6 0\n200 6 0\n", std::nullopt, DataKind::Impedance},
        {"a.ZMA", "20 6 0\n200 6 0\n", std::nullopt, DataKind::Impedance},
        {"a.txt", "Hz Ohm deg\n20 6 0\n200 6 0\n", std::nullopt, DataKind::Impedance},
        {"a.txt", "|Z| (ohms)\n20 6 0\n200 6 0\n", std::nullopt, DataKind::Impedance},
        {"a.txt", "Freq Z[\xce\xa9] Phase\n20 6 0\n200 6 0\n", std::nullopt, DataKind::Impedance},
        {"a.txt", "Impedance of W1\n20 6 0\n200 6 0\n", std::nullopt, DataKind::Impedance},
        {"a.txt", "Johmann speakers\n20 86 0\n200 86 0\n", std::nullopt, DataKind::Response},
        {"a.txt", "20 86 0\n200 86 0\n", std::nullopt, DataKind::Response},
        {"a.zma", "20 6 0\n200 6 0\n", DataKind::Response, DataKind::Response},
        {"a.frd", "20 6 0\n200 6 0\n", DataKind::Impedance, DataKind::Impedance},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ConvertOptions options;
        options.kind = c.asked;
        const Result<ConversionReport> conversion = convertText(c.text, QString::fromLatin1(c.name), options);
        const ConversionReport& report = conversion.value;
        const std::vector<ConvertedFile>& files = report.files;
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(report.kind, c.kind);
        // The output's extension follows the kind decided on, not the input's name: a.frd
        // converted as an impedance ends in .zma.
        EXPECT_EQ(files[0].fileName.endsWith(QLatin1String(".zma")), c.kind == DataKind::Impedance);
    }
}

TEST(Convert, AnImpedanceHasNoAngles)
{
    ConvertOptions options;
    options.kind = DataKind::Impedance;
    const QByteArray text = "* W1\nFreq;0deg;15deg\n20;6;7\n200;6;7\n";
    const Result<ConversionReport> conversion = convertText(text, QStringLiteral("w.txt"), options);
    EXPECT_TRUE(conversion.value.files.empty());
    ASSERT_EQ(conversion.problems.size(), 1u);
    EXPECT_EQ(conversion.problems[0].text(),
              QStringLiteral("w.txt:2: the column names give angles, but an impedance has none"));
}

// Separator and decimal mark are decided from all lines together.
TEST(TextTable, DetectsSeparatorAndDecimalMark)
{
    // Only the first row's values are compared, so in the rows about joint decisions the first
    // line is the ambiguous one. "2,000" could be 2 or 2000; "19,999.5" on the second line has
    // both marks, which makes the comma a thousands separator and the value 2000. "100,85" is
    // split at the comma, as a table needs at least two columns.
    const struct {
        const char* text;
        const char* format;
        std::vector<double> firstRow;
    } cases[] = {
        {"1,5;2,3\n", "separator ';', decimal mark ','", {1.5, 2.3}},
        {"100,85.3,-12\n", "separator ',', decimal mark '.'", {100, 85.3, -12}},
        {"100\t85,3\t-12\n", "separator tab, decimal mark ','", {100, 85.3, -12}},
        {"100 85,3 -12\n", "separator white space, decimal mark ','", {100, 85.3, -12}},
        {"100,85\n", "separator ',', decimal mark '.'", {100, 85}},
        // Three decimals are not thousands separators...
        {"20.000;85.300;-12.000\n", "separator ';', decimal mark '.'", {20, 85.3, -12}},
        // ...unless other lines need them to be.
        {"2,000;85;-12\n19,999.5;85.5;-12\n",
         "separator ';', decimal mark '.', thousands separator ','",
         {2000, 85, -12}},
        {"1.000,5\t85\t-12\n", "separator tab, decimal mark ',', thousands separator '.'", {1000.5, 85, -12}},
        // Some lines of a comma-decimal file hold no decimals at all.
        {"20;80;0\n25,5;80,5;1\n", "separator ';', decimal mark ','", {20, 80, 0}},
        {"  1e3  -8.5E-1 +.5\n", "separator white space, decimal mark '.'", {1000, -0.85, 0.5}},
        {"\"20\";\"80,5\";\"-3\"\n", "separator ';', decimal mark ','", {20, 80.5, -3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TextTable table;
        Problem problem;
        ASSERT_TRUE(readTextTable(c.text, table, problem)) << problem.text().toStdString();
        EXPECT_EQ(table.format.describe().toStdString(), c.format);
        // Asserted, since the loop below indexes the table by the expected number of columns.
        ASSERT_EQ(table.columns, static_cast<int>(c.firstRow.size()));
        for (std::size_t i = 0; i < c.firstRow.size(); ++i)
            EXPECT_DOUBLE_EQ(table.at(0, static_cast<int>(i)), c.firstRow[i]);
    }
}

TEST(TextTable, RefusesWhatItCannotRead)
{
    const struct {
        // A QByteArray, because some inputs contain NUL bytes and need an explicit length; a plain
        // C string would end at the first one. One literal is split after \x00 so that the digit
        // that follows is not read as part of the escape.
        QByteArray text;
        int line;
        const char* reason;
    } cases[] = {
        {QByteArray(""), 0, "no line starts with a number"},
        {QByteArray("\xFF\xFE\x32\x00\x30", 5), 0, "odd number of bytes"},
        {QByteArray("2\x00"
                    "0 1 2\n",
                    7),
         1, "NUL byte"},
        {QByteArray("1\n2\n"), 1, "no line reads as two or more numbers"},
        {QByteArray("20 1 2\n30 1 2 3\n"), 2, "4 columns where line 1 has 3"},
        {QByteArray("20 1 2\n30 1e999 2\n"), 2, "does not read as numbers"},
        {QByteArray("20 1 2\n30 nan 2\n"), 2, "does not read as numbers"},
        {QByteArray("20;1;2\n2,00;1;2\n"), 0, ""}, // a lone decimal comma, not a misplaced thousands separator
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        TextTable table;
        Problem problem;
        const bool read = readTextTable(c.text, table, problem);
        // An empty reason marks input that has to be accepted. The comparison of reasons below
        // then passes by itself, as any text contains the empty one.
        EXPECT_EQ(read, *c.reason == '\0');
        EXPECT_EQ(problem.line, c.line);
        EXPECT_TRUE(problem.reason.contains(QString::fromUtf8(c.reason))) << problem.reason.toStdString();
    }
}

using Transfer = std::function<std::complex<double>(double)>;

// The frequency variable on the imaginary axis, normalized to the corner: at f equal to corner it
// is exactly j, so a first-order low-pass 1 / (s + 1) has a phase of -45 degrees there.
std::complex<double> s(double f, double corner) { return {0.0, f / corner}; }

// Analytic minimum-phase filters; the tails are their slopes beyond the span, exact
// (6.02 dB/oct per order) or nominal (6 dB/oct per order).
struct PhaseCase {
    const char* name;
    Transfer h;
    int lowOrder; // slope order below the span (magnitude falling towards 0 Hz)
    int highOrder; // slope order above the span
};

const PhaseCase phaseCases[] = {
    {"high-pass 1st 100 Hz", [](double f) { return s(f, 100) / (s(f, 100) + 1.0); }, 1, 0},
    {"low-pass 1st 1 kHz", [](double f) { return 1.0 / (s(f, 1000) + 1.0); }, 0, 1},
    {"high-pass 2nd Butterworth 100 Hz",
     [](double f) { return s(f, 100) * s(f, 100) / (s(f, 100) * s(f, 100) + std::sqrt(2.0) * s(f, 100) + 1.0); }, 2, 0},
    {"low-pass 2nd Butterworth 2 kHz",
     [](double f) { return 1.0 / (s(f, 2000) * s(f, 2000) + std::sqrt(2.0) * s(f, 2000) + 1.0); }, 0, 2},
    {"band-pass 1st 300 Hz ... 3 kHz", [](double f) { return s(f, 300) / (s(f, 300) + 1.0) / (s(f, 3000) + 1.0); }, 1,
     1},
};

// The magnitude of a known filter goes in, and the computed phase is held against the filter's
// own. 144 steps of 1/12 octave make 12 octaves, so the last point is 10 * 4096 = 40960 Hz.
TEST(MinimumPhase, MatchesAnalyticFilters)
{
    constexpr double DbPerOctave = 6.020599913279624; // one order
    for (const PhaseCase& c : phaseCases) {
        SCOPED_TRACE(c.name);
        // 10 Hz to 40 kHz in 1/12 octave steps.
        std::vector<double> freq;
        std::vector<double> logMagnitude;
        std::vector<double> exact;
        for (int i = 0; i <= 144; ++i) {
            const double f = 10.0 * std::pow(2.0, i / 12.0);
            freq.push_back(f);
            // minimumPhase takes the natural logarithm of the magnitude, not dB, while its tail
            // slopes are in dB per octave.
            logMagnitude.push_back(std::log(std::abs(c.h(f))));
            exact.push_back(std::arg(c.h(f)) * 180.0 / M_PI);
        }
        // The largest deviation in degrees over the span for the given tails. std::remainder folds
        // differences into -180 ... 180, so 179.9 against -180.1 counts as 0 and not as 360.
        const auto worst = [&](double tailLow, double tailHigh) {
            const std::vector<double> phase = minimumPhase(freq, logMagnitude, tailLow, tailHigh);
            double e = 0.0;
            for (std::size_t i = 0; i < freq.size(); ++i)
                e = std::max(e, std::fabs(std::remainder(phase[i] - exact[i], 360.0)));
            return e;
        };
        // Over the whole span, ends included: what remains at the ends is the filters' own
        // small departure from a straight slope beyond the span.
        EXPECT_LT(worst(c.lowOrder * DbPerOctave, c.highOrder * DbPerOctave), 0.25);
        // With 6 instead of 6.02 dB/oct the assumed slope is slightly off beyond the span, so the
        // limit is twice as wide.
        EXPECT_LT(worst(c.lowOrder * 6.0, c.highOrder * 6.0), 0.5);
    }
}

// Both tails are given as the fall away from the span. A magnitude that rises throughout falls
// towards 0 Hz, hence the positive low tail, and keeps rising above the span, hence the negative
// high one. The magnitude equals the frequency here, so three points describe the straight line
// fully, and the ends must be as exact as the middle.
TEST(MinimumPhase, TailsAloneGiveTheBodePhaseOfAConstantSlope)
{
    // A magnitude rising at 6.02 dB/oct everywhere (a differentiator) has +90 degrees.
    const std::vector<double> freq = {100.0, 1000.0, 10000.0};
    const std::vector<double> logMagnitude = {std::log(100.0), std::log(1000.0), std::log(10000.0)};
    for (double p : minimumPhase(freq, logMagnitude, 6.020599913279624, -6.020599913279624))
        EXPECT_NEAR(p, 90.0, 1e-3);
}

} // namespace
