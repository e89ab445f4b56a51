#include "FrequencyGrid.h"
#include "ResponseStore.h"
#include "IrBatch.h"
#include "IrImportParams.h"
#include "IrProcessing.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace qb;

namespace {

const FrequencyGrid& defaultGrid()
{
    static const FrequencyGrid grid(20.0, 20000.0, 400);
    return grid;
}

QString fixture(const char* name) { return QStringLiteral(QB_TEST_DATA "/irbatch/") + QString::fromLatin1(name); }

IrImportParams paramsFor(const QString& file, std::vector<FormatEntry> format)
{
    IrImportParams p;
    p.batchFile = file;
    p.driverName = "drv";
    p.format = std::move(format);
    return p;
}

// Writes `lines` lines made by `line(j)` into dir and returns the path.
QString writeBatch(const QTemporaryDir& dir, int lines, const std::function<QByteArray(int)>& line)
{
    const QString path = dir.filePath("batch.txt");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    for (int j = 0; j < lines; ++j)
        f.write(line(j) + '\n');
    return path;
}

// A time series of kind 512 in store under key, sample j = (j * 1000 / rate, value(j)).
ResponseCurve& addSeries(ResponseStore& store, const std::string& key, std::optional<Plane> plane, int samples,
                         double rate, const std::function<double(int)>& value)
{
    ResponseCurve& c = store.curve(key);
    c.kind = CurveKind::TimeSeries;
    c.plane = plane;
    c.values.resize(samples);
    double t = 0.0;
    for (int j = 0; j < samples; ++j, t += 1000.0 / rate)
        c.values[j] = Complex(t, value(j));
    c.touch();
    return c;
}

// Impedance channel 1 ... 4 of an import, as addSeries.
void addChannel(ResponseStore& store, const std::string& key, int channel, int samples, double rate,
                const std::function<double(int)>& value)
{
    addSeries(store, key, std::nullopt, samples, rate, value).impedanceChannel = channel;
}

const FormatEntry H0{ColHorizontal, 0.0}, H10{ColHorizontal, 10.0}, V0{ColVertical, 0.0}, NA{ColNone, 0.0};

} // namespace

// ---- IR-batch syntax: one fixture per quirk.

TEST(IrBatch, Syntax)
{
    const struct Case {
        const char* file;
        std::vector<FormatEntry> format;
        int result;
        int errorLine; // 1-based, for result -1
        std::vector<std::vector<double>> rows; // expected values of the non-ignored columns
    } cases[] = {
        {"commas.txt", {H0, H10, V0}, 0, 0, {{0.1, 0.2, 0.3}, {0.4, 0.5, 0.6}}},
        {"blanks_after_separator.txt", {H0, H10, V0}, 0, 0, {{0.1, 0.2, 0.3}, {0.4, 0.5, 0.6}}},
        {"no_separator.txt", {H0, V0}, 0, 0, {{0.1, 0.0}}},
        {"crlf.txt", {H0, H10, V0}, 0, 0, {{0.1, 0.2, 0.3}, {0.4, 0.5, 0.6}}},
        {"no_final_line_end.txt", {H0, H10, V0}, -1, 2, {{0.1, 0.2, 0.3}, {0.0, 0.0, 0.0}}},
        {"empty_line.txt", {H0, H10, V0}, -1, 2, {{0.1, 0.2, 0.3}, {0.0, 0.0, 0.0}}},
        {"blank_line.txt", {H0, H10, V0}, -1, 2, {{0.1, 0.2, 0.3}, {0.0, 0.0, 0.0}}},
        {"trailing_separator.txt", {H0, H10, V0}, -1, 1, {{0.0, 0.0, 0.0}}},
        {"field_31.txt", {H0, H10, V0}, 0, 0, {{0.1, 0.2, 0.3}}},
        {"field_32.txt", {H0, H10, V0}, -1, 1, {{0.0, 0.0, 0.0}}},
        {"line_1022.txt", {H0, H10, V0}, 0, 0, {{0.1, 0.2, 0.3}}},
        {"line_1023.txt", {H0, H10, V0}, -1, 1, {{0.0, 0.0, 0.0}}},
        {"too_few_fields.txt", {H0, H10, V0}, -1, 1, {{0.0, 0.0, 0.0}}},
        {"one_field_missing.txt", {H0, H10, V0}, 0, 0, {{0.1, 0.2, 0.0}}},
        {"ignored_column.txt", {H0, NA, V0}, 0, 0, {{0.1, 0.3}}},
        {"text_line.txt", {H0, H10, V0}, 0, 0, {{0.0, 0.0, 0.0}, {0.1, 0.2, 0.3}}},
        {"leading_numbers.txt", {H0, H10, V0}, 0, 0, {{0.001, 0.0, -2.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        FftWorkspace ws;
        ResponseStore store;
        const IrImportParams p = paramsFor(fixture(c.file), c.format);
        const Result<> read = readIrBatch(ws, p, store);
        // A broken line fails the reading; every fixture is shorter than 100 ms, so one that
        // reads whole comes with a note.
        ASSERT_EQ(read.problems.size(), 1u);
        const Problem& problem = read.problems[0];
        ASSERT_EQ(read.ok(), c.result == 0) << problem.text().toStdString();
        EXPECT_EQ(problem.file, p.batchFile);
        EXPECT_EQ(problem.line, c.result < 0 ? c.errorLine : 0) << problem.reason.toStdString();
        EXPECT_EQ(problem.severity, c.result < 0 ? Problem::Severity::Error : Problem::Severity::Note);
        std::vector<const ResponseCurve*> series;
        for (const FormatEntry& e : p.format)
            if (e.type != ColNone)
                series.push_back(store.find(
                    keys::measured("drv", e.type == ColHorizontal ? Plane::H : Plane::V, keys::angleLabel(e.value))));
        for (const ResponseCurve* s : series) {
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->values.size(), 4801u);
            EXPECT_EQ(s->valid, c.result == 0);
            EXPECT_EQ(s->values.back(), Complex(0.0, 0.0));
        }
        for (std::size_t r = 0; r < c.rows.size(); ++r)
            for (std::size_t u = 0; u < series.size(); ++u)
                EXPECT_DOUBLE_EQ(series[u]->values[r].imag(), c.rows[r][u]) << "row " << r << ", column " << u;
    }
}

TEST(IrBatch, OnlyFiftyFieldsAreUsed)
{
    std::vector<FormatEntry> format;
    for (int u = 0; u < 51; ++u)
        format.push_back({ColHorizontal, double(u)});
    FftWorkspace ws;
    ResponseStore store;
    ASSERT_TRUE(readIrBatch(ws, paramsFor(fixture("many_fields.txt"), format), store).ok());
    EXPECT_EQ(store.find("drv@Meas@H49")->values[0].imag(), 50.0);
    EXPECT_EQ(store.find("drv@Meas@H50")->values[0].imag(), 0.0);
}

TEST(IrBatch, SeriesFieldsAndKeys)
{
    FftWorkspace ws;
    ResponseStore store;
    // A type code above 6 still gets a series; the fixture has no field for it, which is
    // allowed for the last column.
    IrImportParams p = paramsFor(fixture("commas.txt"), {V0, H10, {ColImpCalLoad, 4.0}, {9, 0.0}});
    p.color = Qt::red;
    ASSERT_TRUE(readIrBatch(ws, p, store).ok());
    EXPECT_EQ(store.size(), 4u);
    const ResponseCurve* v0 = store.find("drv@Meas@V0");
    const ResponseCurve* h10 = store.find("drv@Meas@H10");
    const ResponseCurve* cal = store.find("drv@IR4");
    const ResponseCurve* other = store.find("drv@IR9");
    ASSERT_TRUE(v0 && h10 && cal && other);
    EXPECT_FALSE(other->plane);
    EXPECT_EQ(other->impedanceChannel, 0);
    EXPECT_EQ(other->values[0], Complex(0.0, 0.0));
    EXPECT_EQ(v0->plane, Plane::V);
    EXPECT_EQ(v0->angleIndex, 1);
    EXPECT_EQ(h10->plane, Plane::H);
    EXPECT_EQ(h10->angleIndex, 1);
    EXPECT_FALSE(cal->plane);
    EXPECT_EQ(cal->impedanceChannel, 2);
    EXPECT_EQ(cal->kind, CurveKind::TimeSeries);
    EXPECT_EQ(cal->colour, QColor(Qt::red));
    EXPECT_EQ(cal->name, QStringLiteral("drv"));
    EXPECT_EQ(cal->changeCount, 1);
    EXPECT_DOUBLE_EQ(ws.calibrationOhms, 4.0);
    EXPECT_DOUBLE_EQ(cal->values[1].imag(), 0.6);
    EXPECT_DOUBLE_EQ(cal->values[1].real(), 1000.0 / 48000.0);
}

TEST(IrBatch, UnreadableFileAndBadRate)
{
    FftWorkspace ws;
    ResponseStore store;
    EXPECT_TRUE(readIrBatch(ws, paramsFor(fixture("missing.txt"), {H0}), store)
                    .errorReason()
                    .startsWith(QStringLiteral("cannot be opened")));
    EXPECT_EQ(store.find("drv@Meas@H0")->values.size(), 4801u); // reset even so

    for (double rate : {0.0, -48000.0, std::nan(""), 2.0e6}) {
        ResponseStore untouched;
        IrImportParams p = paramsFor(fixture("commas.txt"), {H0});
        p.sampleRate = rate;
        EXPECT_TRUE(readIrBatch(ws, p, untouched).errorReason().startsWith(QStringLiteral("sample rate")));
        EXPECT_TRUE(untouched.empty());
    }
}

// At 48 kHz only the first 4801 lines (100 ms) are read; at 192 kHz 19201.
TEST(IrBatch, HundredMilliseconds)
{
    QTemporaryDir dir;
    const QString path = writeBatch(dir, 20000, [](int j) { return QByteArray::number(j); });
    for (const auto& [rate, samples] : {std::pair<double, int>{48000.0, 4801}, {192000.0, 19201}}) {
        FftWorkspace ws;
        ResponseStore store;
        IrImportParams p = paramsFor(path, {H0});
        p.sampleRate = rate;
        const Result<> read = readIrBatch(ws, p, store);
        EXPECT_TRUE(read.problems.empty()) << read.problems.front().text().toStdString();
        const ResponseCurve& s = *store.find("drv@Meas@H0");
        ASSERT_EQ(static_cast<int>(s.values.size()), samples);
        EXPECT_EQ(s.values.back().imag(), samples - 1.0);
        EXPECT_NEAR(s.values.back().real(), 100.0, 1e-9);
    }
}

// ---- Processing

TEST(IrProcessing, FadeWindow)
{
    FftWorkspace ws;
    buildFadeWindow(ws, 4);
    ASSERT_EQ(ws.fadeWindow.size(), 4u);
    const double expected[] = {0.9505, 0.6113, 0.1883, 0.0};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(ws.fadeWindow[i], expected[i], 5e-5);
    EXPECT_EQ(ws.fadeWindow[3], 0.0);
    buildFadeWindow(ws, 1);
    ASSERT_EQ(ws.fadeWindow.size(), 1u);
    EXPECT_EQ(ws.fadeWindow[0], 0.0);
    buildFadeWindow(ws, 0);
    EXPECT_TRUE(ws.fadeWindow.empty());
}

// Gate 0 to 10 ms at 48 kHz: sample 480 lands just above 10 ms, so 480 samples are taken and
// the last 120 faded. Gate start 2.01 ms: the segment starts at sample 96 (2.0 ms).
TEST(IrProcessing, Gating)
{
    const struct {
        double g0, g1;
        int first, count;
    } cases[] = {{0.0, 10.0, 0, 480},
                 {2.01, 10.0, 96, 384},
                 {12.0, 10.0, 0, 0},
                 {0.0, 200.0, 0, 4801},
                 {0.0, 0.1, 0, 5}}; // 5 samples: a fade of one sample, which is 0
    for (const auto& c : cases) {
        FftWorkspace ws;
        ResponseStore ir, out;
        addSeries(ir, "drv@Meas@H0", Plane::H, 4801, 48000.0, [](int j) { return 1000.0 + j; });
        IrImportParams p;
        p.gateStartH = c.g0;
        p.gateEndH = c.g1;
        ASSERT_TRUE(processImpulseResponses(ws, p, ir, out, out, defaultGrid()).ok());
        const int w = c.count / 4;
        ASSERT_EQ(static_cast<int>(ws.fadeWindow.size()), w);
        for (int j = 0; j < c.count - w; ++j)
            ASSERT_EQ(ws.input[j], 1000.0 + c.first + j) << j;
        for (int i = 0; i < w; ++i)
            ASSERT_EQ(ws.input[c.count - w + i], (1000.0 + c.first + c.count - w + i) * ws.fadeWindow[i]);
        for (int j = c.count; j < FftLengthResponse; ++j)
            ASSERT_EQ(ws.input[j], 0.0) << j;
    }
}

// Only samples read from the file are inside a gate. A 50 ms file (the rest of the 100 ms stays
// (0, 0)) with the direct sound at 2 ms and a reflection at 20 ms, gated to leave the reflection
// out, gives the flat 80 dB of the direct sound, exactly as the same data padded to 100 ms does,
// whether the gate starts at 0 or later.
TEST(IrProcessing, AShortFileIsGatedLikeThePaddedOne)
{
    const auto line = [](int j) { return QByteArray(j == 96 ? "1" : j == 960 ? "0.5" : "0"); };
    QTemporaryDir shortDir, paddedDir;
    const QString shortFile = writeBatch(shortDir, 2401, line);
    const QString paddedFile = writeBatch(paddedDir, 4801, line);
    for (const auto& [g0, g1] : {std::pair<double, double>{0.0, 10.0}, {1.0, 10.0}}) {
        SCOPED_TRACE(g0);
        std::vector<Complex> responses[2];
        for (int padded = 0; padded < 2; ++padded) {
            FftWorkspace ws;
            ResponseStore ir, out;
            IrImportParams p = paramsFor(padded ? paddedFile : shortFile, {H0});
            p.gateStartH = g0;
            p.gateEndH = g1;
            const Result<> read = readIrBatch(ws, p, ir);
            ASSERT_TRUE(read.ok());
            EXPECT_EQ(!read.problems.empty()
                          && read.problems[0].reason.contains(QStringLiteral("ends after 2401 of 4801 lines")),
                      !padded);
            ASSERT_TRUE(processImpulseResponses(ws, p, ir, out, out, defaultGrid()).ok());
            ResponseCurve& r = out.curve("drv@Meas@H0");
            convertToDisplay(r, 80.0);
            for (std::size_t i = 0; i < r.display.points.size(); ++i)
                ASSERT_NEAR(r.display.points[i].first, 80.0, 1e-9) << "padded " << padded << ", grid point " << i;
            responses[padded] = r.values;
        }
        for (std::size_t i = 0; i < responses[0].size(); ++i)
            ASSERT_NEAR(std::abs(responses[0][i] - responses[1][i]), 0.0, 1e-12) << i;
    }
}

// On the default grid a point away from the ends averages 13, 7, 5 or 3 points for 1/3, 1/6,
// 1/9 and 1/12 octave: a single non-zero point comes out divided by that count.
TEST(IrProcessing, SmoothingNeighbourhoods)
{
    const struct {
        double fraction;
        int count;
    } cases[] = {{1.0 / 3.0, 13}, {1.0 / 6.0, 7}, {1.0 / 9.0, 5}, {1.0 / 12.0, 3}, {0.0, 1}};
    FftWorkspace ws;
    for (const auto& c : cases) {
        std::vector<Complex> v(400, Complex(0.0, 0.0));
        v[200] = Complex(0.0, 2.0);
        smoothOnGrid(ws, defaultGrid(), c.fraction, v);
        EXPECT_NEAR(std::abs(v[200]), 2.0 / c.count, 1e-12) << c.count;
        EXPECT_NEAR(std::arg(v[200]), (3.14159265358979323846 / 2) / c.count, 1e-12) << c.count;
        int reached = 0;
        for (const Complex& z : v)
            reached += std::abs(z) > 0.0;
        EXPECT_EQ(reached, c.count);
    }
    // Grid point 0 is nobody's lower neighbour; grid point 1 has none.
    std::vector<Complex> v(400, Complex(0.0, 0.0));
    v[0] = Complex(1.0, 0.0);
    smoothOnGrid(ws, defaultGrid(), 1.0 / 3.0, v);
    EXPECT_NEAR(v[0].real(), 1.0 / 7.0, 1e-12); // itself and six upper neighbours
    EXPECT_EQ(v[1], Complex(0.0, 0.0));
}

TEST(IrProcessing, ZeroChannelStaysZeroWhenSmoothed)
{
    FftWorkspace ws;
    ResponseStore ir, out;
    addSeries(ir, "drv@Meas@H0", Plane::H, 4801, 48000.0, [](int) { return 0.0; });
    for (int smoothing : {0, 1, 4, 7}) {
        IrImportParams p;
        p.smoothingH = smoothing;
        ASSERT_TRUE(processImpulseResponses(ws, p, ir, out, out, defaultGrid()).ok());
        for (const Complex& v : out.find("drv@Meas@H0")->values)
            ASSERT_EQ(v, Complex(0.0, 0.0));
    }
}

// A unit impulse has a flat spectrum: 1.0 (SPLref) at every grid point, smoothed or not.
TEST(IrProcessing, ImpulseGivesUnitResponse)
{
    FftWorkspace ws;
    ResponseStore ir, out;
    addSeries(ir, "drv@Meas@V15", Plane::V, 4801, 48000.0, [](int j) { return j == 0 ? 1.0 : 0.0; });
    IrImportParams p;
    p.smoothingV = 1;
    p.batchFile = "ir.txt";
    p.color = Qt::blue;
    ir.curve("drv@Meas@V15").colour = p.color;
    ir.curve("drv@Meas@V15").angleIndex = 2;
    ASSERT_TRUE(processImpulseResponses(ws, p, ir, out, out, defaultGrid()).ok());
    const ResponseCurve& r = *out.find("drv@Meas@V15");
    EXPECT_EQ(r.kind, CurveKind::MeasV);
    EXPECT_EQ(r.plane, Plane::V);
    EXPECT_EQ(r.angleIndex, 2);
    EXPECT_EQ(r.colour, QColor(Qt::blue));
    EXPECT_EQ(r.sourcePath, "ir.txt");
    ASSERT_EQ(r.values.size(), 400u);
    for (const Complex& v : r.values)
        ASSERT_NEAR(std::abs(v - Complex(1.0, 0.0)), 0.0, 1e-12);
}

// Each grid frequency takes the smallest bin at or above it: an impulse delayed by 3 samples has
// the spectrum exp(-2 pi i 3 k / N) at bin k.
TEST(IrProcessing, BinChoice)
{
    FftWorkspace ws;
    ResponseStore ir, out;
    addSeries(ir, "drv@Meas@H0", Plane::H, 4801, 48000.0, [](int j) { return j == 3 ? 1.0 : 0.0; });
    IrImportParams p;
    p.smoothingH = 0;
    ASSERT_TRUE(processImpulseResponses(ws, p, ir, out, out, defaultGrid()).ok());
    const ResponseCurve& r = *out.find("drv@Meas@H0");
    const double df = 48000.0 / FftLengthResponse;
    for (std::size_t i = 0; i < r.values.size(); ++i) {
        const double k = std::ceil(defaultGrid()[i] / df);
        const Complex expected = std::polar(1.0, -2.0 * 3.14159265358979323846 * 3.0 * k / FftLengthResponse);
        ASSERT_NEAR(std::abs(r.values[i] - expected), 0.0, 1e-9) << i;
    }
}

// Grid frequencies beyond the last bin of the transform (a low sample rate) have no data: 0.
TEST(IrProcessing, GridAboveLastBinIsZero)
{
    FftWorkspace ws;
    ResponseStore ir, out;
    addSeries(ir, "drv@Meas@H0", Plane::H, 801, 8000.0, [](int j) { return j == 0 ? 1.0 : 0.0; });
    IrImportParams p;
    p.sampleRate = 8000.0;
    p.smoothingH = 0;
    ASSERT_TRUE(processImpulseResponses(ws, p, ir, out, out, defaultGrid()).ok());
    const ResponseCurve& r = *out.find("drv@Meas@H0");
    for (std::size_t i = 0; i < r.values.size(); ++i) {
        if (defaultGrid()[i] <= 8000.0 - 8000.0 / FftLengthResponse)
            ASSERT_NEAR(std::abs(r.values[i]), 1.0, 1e-12) << i;
        else
            ASSERT_EQ(r.values[i], Complex(0.0, 0.0)) << i;
    }
}

// ImpMeas columns that repeat the ImpCal columns give Z = R wherever the channels are not zero.
TEST(IrProcessing, CalibrationIdentity)
{
    QTemporaryDir dir;
    const QString path = writeBatch(dir, 400, [](int j) {
        const double a = std::exp(-j / 30.0) * std::cos(j / 3.0);
        const double b = std::exp(-j / 50.0) * std::sin(j / 7.0 + 0.3);
        return QByteArray::number(a, 'g', 17) + ',' + QByteArray::number(b, 'g', 17) + ','
            + QByteArray::number(a, 'g', 17) + ',' + QByteArray::number(b, 'g', 17);
    });
    FftWorkspace ws;
    ResponseStore ir, out;
    const IrImportParams p =
        paramsFor(path, {{ColImpMeasRef, 0.0}, {ColImpMeasLoad, 0.0}, {ColImpCalRef, 0.0}, {ColImpCalLoad, 4.0}});
    ASSERT_TRUE(readIrBatch(ws, p, ir).ok());
    ASSERT_TRUE(processImpulseResponses(ws, p, ir, out, out, defaultGrid()).ok());
    const ResponseCurve* z = out.find("drv@Imp");
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->kind, CurveKind::MeasImpedance);
    EXPECT_TRUE(z->valid);
    for (const char* channel : {"drv@IR3", "drv@IR4", "drv@IR5", "drv@IR6"}) {
        ASSERT_NE(out.find(channel), nullptr);
        EXPECT_EQ(out.find(channel)->kind, CurveKind::None);
    }
    for (const Complex& v : z->values)
        ASSERT_NEAR(std::abs(v - Complex(4.0, 0.0)), 0.0, 1e-9);
}

// Zero divisor channels give no impedance (not valid, never NaN or infinity); without
// ImpCal/Load no impedance curve at all.
TEST(IrProcessing, ImpedanceGuards)
{
    FftWorkspace ws;
    ws.calibrationOhms = 4.0;
    ResponseStore ir, out;
    const auto impulse = [](int j) { return j == 0 ? 1.0 : 0.0; };
    addChannel(ir, "drv@IR3", 1, 4801, 48000.0, [](int) { return 0.0; });
    addChannel(ir, "drv@IR4", 2, 4801, 48000.0, impulse);
    addChannel(ir, "drv@IR5", 3, 4801, 48000.0, impulse);
    addChannel(ir, "drv@IR6", 4, 4801, 48000.0, impulse);
    IrImportParams p;
    p.driverName = "drv";
    ASSERT_TRUE(processImpulseResponses(ws, p, ir, out, out, defaultGrid()).ok());
    EXPECT_FALSE(out.find("drv@Imp")->valid);
    for (const Complex& v : out.find("drv@Imp")->values)
        ASSERT_EQ(v, Complex(0.0, 0.0));

    ResponseStore partial, out2;
    addChannel(partial, "drv@IR3", 1, 4801, 48000.0, impulse);
    addChannel(partial, "drv@IR5", 3, 4801, 48000.0, impulse);
    addChannel(partial, "drv@IR6", 4, 4801, 48000.0, impulse);
    ASSERT_TRUE(processImpulseResponses(ws, p, partial, out2, out2, defaultGrid()).ok());
    EXPECT_EQ(out2.find("drv@Imp"), nullptr);
}

// Above the Nyquist frequency the impedance holds its last value instead of dropping to a
// dead short (or taking the mirrored spectrum).
TEST(IrProcessing, ImpedanceHoldsBeyondNyquist)
{
    FftWorkspace ws;
    ResponseStore ir, out;
    const auto impulse = [](int j) { return j == 0 ? 1.0 : 0.0; };
    const auto lowPass = [](int j) { return std::exp(-j / 2.0); }; // Z falls with frequency
    addChannel(ir, "drv@IR3", 1, 4801, 48000.0, impulse);
    addChannel(ir, "drv@IR4", 2, 4801, 48000.0, lowPass);
    addChannel(ir, "drv@IR5", 3, 4801, 48000.0, impulse);
    addChannel(ir, "drv@IR6", 4, 4801, 48000.0, impulse);
    ws.calibrationOhms = 4.0;
    IrImportParams p;
    p.driverName = "drv";
    const FrequencyGrid wide(20.0, 40000.0, 400);
    ASSERT_TRUE(processImpulseResponses(ws, p, ir, out, out, wide).ok());
    const ResponseCurve* z = out.find("drv@Imp");
    ASSERT_TRUE(z && z->valid);
    std::size_t last = 0;
    while (last + 1 < wide.size() && wide[last + 1] <= 24000.0)
        ++last;
    ASSERT_LT(last + 1, wide.size());
    EXPECT_GT(std::abs(z->values[last]), 0.1);
    EXPECT_LT(std::abs(z->values[last]), std::abs(z->values[0]));
    for (std::size_t i = last + 1; i < wide.size(); ++i)
        ASSERT_NEAR(std::abs(z->values[i] - z->values[last]), 0.0, 1e-12) << i;
}

TEST(IrProcessing, RefusesUnusableSampleRate)
{
    FftWorkspace ws;
    ResponseStore ir, out;
    addSeries(ir, "drv@Meas@H0", Plane::H, 10, 48000.0, [](int) { return 1.0; });
    for (double rate : {0.0, -1.0, std::nan(""), HUGE_VAL}) {
        IrImportParams p;
        p.sampleRate = rate;
        const Result<bool> processed = processImpulseResponses(ws, p, ir, out, out, defaultGrid());
        EXPECT_TRUE(processed.errorReason().startsWith(QStringLiteral("sample rate")));
        EXPECT_FALSE(processed.value);
        EXPECT_TRUE(out.empty());
        const Result<Gate> gate = detectGate(ir, Plane::H, rate);
        EXPECT_FALSE(gate.ok());
        EXPECT_EQ(gate.problems.size(), 1u) << "no gate, no note";
    }
}

TEST(IrProcessing, DetectGate)
{
    ResponseStore ir;
    addSeries(ir, "drv@Meas@H0", Plane::H, 4801, 48000.0, [](int j) { return j < 10 ? 0.5 : 0.0; });
    addSeries(ir, "drv@Meas@V0", Plane::V, 4801, 48000.0, [](int j) { return j < 100 ? 0.001 : 0.5; });
    addSeries(ir, "drv@Meas@V9", Plane::V, 4801, 48000.0, [](int) { return 1.0; }); // not the first V
    ResponseStore quiet; // a short series, quiet throughout, and no vertical one
    addSeries(quiet, "drv@Meas@H0", Plane::H, 25, 48000.0, [](int) { return 0.0; });

    const struct {
        const ResponseStore& store;
        Plane plane;
        double start;
    } cases[] = {
        {ir, Plane::H, 0.0}, // loud first block
        {ir, Plane::V, 100 * 1000.0 / 48000}, // the block ten times louder than the one before
        {quiet, Plane::H, 20 * 1000.0 / 48000}, // quiet throughout: the first multiple of 10 not below n - 10
        {quiet, Plane::V, 0.0}, // no such series
    };
    for (const auto& c : cases) {
        const Result<Gate> g = detectGate(c.store, c.plane, 48000.0);
        ASSERT_TRUE(g.ok());
        EXPECT_NEAR(g.value.start, c.start, 1e-12) << planeLetter(c.plane);
        EXPECT_NEAR(g.value.end, c.start + 4.0, 1e-12) << planeLetter(c.plane);
        // What used to go to standard output is the result's note.
        ASSERT_EQ(g.problems.size(), 1u);
        EXPECT_EQ(g.problems[0].severity, Problem::Severity::Note);
        EXPECT_EQ(g.problems[0].text(),
                  QString::asprintf("detected gate %c: %f - %f", planeLetter(c.plane), g.value.start, g.value.end));
    }
}
