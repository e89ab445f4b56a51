// The chart, impedance, gain and time renderers, checked at chosen pixels of a QImage.
#include "FrequencyGrid.h"
#include "Palette.h"
#include "ResponseStore.h"
#include "ChartRenderer.h"
#include "CurveSelection.h"
#include "PlotScales.h"
#include "PlotState.h"
#include "TimeRenderer.h"

#include <QImage>
#include <QPainter>
#include <functional>
#include <limits>
#include <gtest/gtest.h>

using namespace qb;

namespace {

const QColor Red(255, 0, 0);

// A view over a store, rendered into an image of 700 x 272: the plot is 605 x 240 from (45, 10),
// so 60 ... 120 dB gives 4 px per dB and 90 dB lies on row 130, as does 0 degrees of phase.
struct Scene {
    FrequencyGrid grid;
    ResponseStore store;
    PlotState s;

    explicit Scene(ViewKind viewKind, int points = 400)
        : grid(20, 20000, points)
        , s(makePlotState(viewKind, Plane::H))
    {
        s.options.antialias = false;
        s.ampMin = 60;
        s.ampMax = 120;
        s.freqMin = 20;
        s.freqMax = 20000;
    }

    // A valid curve under key with constant level and phase.
    ResponseCurve& add(const std::string& key, CurveKind kind, double level, double phase, int angleIndex = 1,
                       QColor colour = Red)
    {
        ResponseCurve& c = store.curve(key);
        c.kind = kind;
        c.plane = Plane::H;
        c.valid = true;
        c.angleIndex = angleIndex;
        c.colour = colour;
        c.display.curve = &c;
        c.display.points.assign(grid.size(), {level, phase});
        c.display.maximum = level;
        return c;
    }

    QImage render(void (*paint)(QPainter&, const PlotState&, const PlotScales&, const PaintBand&), int w = 700,
                  int h = 272)
    {
        s.curves = collectCurves(store, [this](const ResponseCurve& c) { return acceptCurveOfKind(s, c); });
        const PlotScales sc = computeScales(s, w, h, &grid);
        QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        paint(p, s, sc, PaintBand());
        return img;
    }
};

QColor at(const QImage& img, int x, int y) { return img.pixelColor(x, y); }

// Pixels of colour c along row y between x0 and x1 (inclusive), and the runs they form.
struct RowCount {
    int pixels = 0;
    int runs = 0;
};
RowCount countRow(const QImage& img, int y, int x0, int x1, const QColor& c)
{
    RowCount n;
    bool inRun = false;
    for (int x = x0; x <= x1; ++x) {
        const bool hit = at(img, x, y) == c;
        n.pixels += hit;
        n.runs += hit && !inRun;
        inRun = hit;
    }
    return n;
}

bool anyDarkPixel(const QImage& img, const QRect& r)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (at(img, x, y).lightness() < 100)
                return true;
    return false;
}

} // namespace

TEST(ChartRenderer, CurveColourByAngleOrOwn)
{
    Scene scene(ViewKind::Response);
    scene.add("@H0", CurveKind::TotalH, 90, 0, 3);
    QImage img = scene.render(paintFrChart);
    EXPECT_EQ(at(img, 300, 130), paletteColour(3)); // all angles shown: polar colours
    EXPECT_EQ(at(img, 300, 20), QColor(Qt::white));

    scene.s.fr.usePolColors = false;
    img = scene.render(paintFrChart);
    EXPECT_EQ(at(img, 300, 130), Red);

    scene.s.fr.usePolColors = true;
    scene.s.selectedPolar = 3; // one angle selected: its own colour
    img = scene.render(paintFrChart);
    EXPECT_EQ(at(img, 300, 130), Red);
    scene.s.selectedPolar = 2; // and curves of other angles are not shown
    img = scene.render(paintFrChart);
    EXPECT_NE(at(img, 300, 130), Red);
}

TEST(ChartRenderer, OffsetPolarsMoveEachAngleDown)
{
    Scene scene(ViewKind::Response);
    scene.add("@H0", CurveKind::TotalH, 90, 0, 1);
    scene.add("@H30", CurveKind::TotalH, 90, 0, 3);
    scene.s.fr.offsetPol = true; // 1 dB at 4 px per dB: the third angle lies 8 px lower
    const QImage img = scene.render(paintFrChart);
    EXPECT_EQ(at(img, 300, 130), paletteColour(1));
    EXPECT_EQ(at(img, 300, 138), paletteColour(3));
    EXPECT_TRUE(anyDarkPixel(img, QRect(55, 230, 80, 14))); // "Offset 1 dB" at the bottom left
}

TEST(ChartRenderer, PhaseHiddenWhereTheGainIsFarBelowItsPeak)
{
    Scene scene(ViewKind::Response);
    scene.s.showAmp = false;
    scene.s.showPhase = true;
    // The driver's gain peaks at -2 dB and falls to -40 dB over the upper half of the grid:
    // phase is drawn only where the gain is at least -32 dB.
    ResponseCurve& gain = scene.add("W@NetGain", CurveKind::NetGain, -2, 0);
    for (std::size_t i = 200; i < gain.display.points.size(); ++i)
        gain.display.points[i].first = -40;
    ResponseCurve& net = scene.add("W@NetResp@H0", CurveKind::NetH, 90, 0);
    net.gainLink = &gain.display;
    const int split = computeScales(scene.s, 700, 272, &scene.grid).columns[200];

    QImage img = scene.render(paintFrChart);
    EXPECT_EQ(countRow(img, 130, 60, split - 5, paletteColour(1)).runs, 1);
    EXPECT_EQ(countRow(img, 130, split + 5, 640, paletteColour(1)).pixels, 0);

    scene.s.fr.hidePhase = false;
    img = scene.render(paintFrChart);
    EXPECT_GT(countRow(img, 130, split + 5, 640, paletteColour(1)).pixels, 100);
}

TEST(ChartRenderer, TotalPhaseCanBeLeftOut)
{
    Scene scene(ViewKind::Response);
    scene.s.showAmp = false;
    scene.s.showPhase = true;
    scene.s.fr.usePolColors = false;
    scene.add("@H0", CurveKind::TotalH, 90, 90, 1, QColor(0, 0, 255)); // phase row 70
    scene.add("W@NetResp@H0", CurveKind::NetH, 90, -90, 1, QColor(0, 200, 0)); // phase row 190
    QImage img = scene.render(paintFrChart);
    EXPECT_GT(countRow(img, 70, 60, 640, QColor(0, 0, 255)).pixels, 500);
    scene.s.fr.totalPhase = false;
    img = scene.render(paintFrChart);
    EXPECT_EQ(countRow(img, 70, 60, 640, QColor(0, 0, 255)).pixels, 0);
    EXPECT_GT(countRow(img, 190, 60, 640, QColor(0, 200, 0)).pixels, 500);
}

TEST(ChartRenderer, HostPhaseShowsAngleOneAndTicksButNoUnit)
{
    Scene scene(ViewKind::Response);
    scene.s.showAmp = false;
    scene.s.fr.usePolColors = false;
    scene.s.options.polarFilter = false;
    scene.add("D@Meas@H0", CurveKind::MeasH, 90, 90, 1, QColor(0, 0, 255));
    scene.add("D@Meas@H30", CurveKind::MeasH, 90, -90, 2, QColor(0, 200, 0));
    const QRect unit(670, 0, 30, 16);
    const QRect ticks(657, 20, 40, 220); // phase labels right of the plot

    QImage img = scene.render(paintFrChart);
    EXPECT_FALSE(anyDarkPixel(img, ticks));

    scene.s.hostPhase = true;
    img = scene.render(paintFrChart);
    EXPECT_GT(countRow(img, 70, 60, 640, QColor(0, 0, 255)).pixels, 500);
    EXPECT_EQ(countRow(img, 190, 60, 640, QColor(0, 200, 0)).pixels, 0);
    EXPECT_TRUE(anyDarkPixel(img, ticks));
    EXPECT_FALSE(anyDarkPixel(img, unit));

    scene.s.showPhase = true; // the toolbar's phase: every angle and the unit
    img = scene.render(paintFrChart);
    EXPECT_GT(countRow(img, 190, 60, 640, QColor(0, 200, 0)).pixels, 500);
    EXPECT_TRUE(anyDarkPixel(img, unit));
}

TEST(ChartRenderer, CurvesCoverTheGridIndicesOfTheRange)
{
    Scene scene(ViewKind::Response);
    scene.s.fr.usePolColors = false;
    scene.add("@H0", CurveKind::TotalH, 90, 0);
    // One grid point in range: no magnitude segment at all.
    scene.s.freqMin = scene.grid[100];
    scene.s.freqMax = scene.grid[100] * 1.001;
    QImage img = scene.render(paintFrChart);
    EXPECT_EQ(countRow(img, 130, 46, 648, Red).pixels, 0);

    // Up to freqMax exactly on a grid point: the curve ends one grid point before the frame.
    scene.s.freqMin = scene.grid[0];
    scene.s.freqMax = scene.grid[10];
    img = scene.render(paintFrChart);
    const PlotScales sc = computeScales(scene.s, 700, 272, &scene.grid);
    EXPECT_EQ(at(img, sc.columns[9], 130), Red);
    EXPECT_NE(at(img, sc.columns[9] + 2, 130), Red);
}

TEST(ChartRenderer, InactiveNotice)
{
    Scene scene(ViewKind::Gain);
    // Blue text on white in the middle of the widget.
    const auto blue = [](const QImage& img) {
        int n = 0;
        for (int y = 110; y < 150; ++y)
            for (int x = 200; x < 500; ++x) {
                const QColor c = at(img, x, y);
                n += c.blue() > 150 && c.red() < 120 && c.green() < 120;
            }
        return n;
    };
    scene.s.networkActive = true;
    EXPECT_EQ(blue(scene.render(paintGain)), 0);
    scene.s.networkActive = false;
    const QImage img = scene.render(paintGain);
    EXPECT_GT(blue(img), 20);
    EXPECT_EQ(at(img, 350, 120), QColor(Qt::white)); // the box covers the grid
    scene.s.options.showInactive = false; // dialogs never show it
    EXPECT_EQ(blue(scene.render(paintGain)), 0);
}

TEST(ChartRenderer, ImpedancePhaseIsABrokenLine)
{
    // Eleven grid points across the whole plot: ten segments, of which 1, 3, 5, 7 and 9 are drawn.
    Scene scene(ViewKind::Impedance, 11);
    scene.s.freqMin = 20;
    scene.s.freqMax = 30000;
    scene.s.showAmp = false;
    scene.add("W@Imp", CurveKind::MeasImpedance, 8, 0);
    const QImage img = scene.render(paintImpedance);
    EXPECT_EQ(countRow(img, 130, 46, 648, Red).runs, 5);
}

TEST(ChartRenderer, LevelsThatAreNoNumberLeaveAGap)
{
    // A gain known from 200 Hz to 2 kHz only (grid points 133 ... 266 of 400), drawn there alone.
    Scene scene(ViewKind::Gain);
    ResponseCurve& c = scene.add("W@NetGain", CurveKind::NetGain, 90, 0);
    for (std::size_t i = 0; i < c.display.points.size(); ++i)
        if (i < 133 || i > 266)
            c.display.points[i].first = std::numeric_limits<double>::quiet_NaN();
    const QImage img = scene.render(paintGain);
    const PlotScales sc = computeScales(scene.s, 700, 272, &scene.grid);
    const int from = sc.columns[133], to = sc.columns[266];
    const RowCount drawn = countRow(img, 130, sc.left + 1, sc.right() - 1, Red);
    EXPECT_EQ(drawn.runs, 1);
    EXPECT_GE(drawn.pixels, to - from);
    EXPECT_LE(drawn.pixels, to - from + 1);
    EXPECT_EQ(at(img, from, 130), Red);
    EXPECT_NE(at(img, from - 2, 130), Red);
    EXPECT_NE(at(img, to + 2, 130), Red);
}

TEST(ChartRenderer, UnitLabels)
{
    const QRect deg(670, 0, 30, 16);
    Scene imp(ViewKind::Impedance);
    imp.s.showPhase = false;
    EXPECT_TRUE(anyDarkPixel(imp.render(paintImpedance), deg)); // always there
    Scene gain(ViewKind::Gain);
    EXPECT_FALSE(anyDarkPixel(gain.render(paintGain), deg));
    gain.s.showPhase = true;
    EXPECT_TRUE(anyDarkPixel(gain.render(paintGain), deg));
}

TEST(TimeRenderer, GateLinesOnlyWhileNoMarkerIsDragged)
{
    Scene scene(ViewKind::Time);
    scene.s.ampMin = -0.05;
    scene.s.ampMax = 0.05;
    scene.s.timeMin = 0;
    scene.s.timeMax = 15;
    scene.s.margins.bottom = 30;
    scene.s.gate.gateStartX = 200;
    scene.s.gate.gateEndX = 400;
    const auto gateDrawn = [](const QImage& img) {
        return at(img, 200, 60) == QColor(Qt::black) && at(img, 400, 60) == QColor(Qt::black);
    };
    EXPECT_TRUE(gateDrawn(scene.render(paintTime, 700, 280)));
    scene.s.gate.drag = qb::GateDrag::End;
    EXPECT_FALSE(gateDrawn(scene.render(paintTime, 700, 280)));
    scene.s.gate.drag = qb::GateDrag::None;
    scene.s.gate.gateEnd = scene.s.gate.gateStart; // an empty gate is not drawn
    EXPECT_FALSE(gateDrawn(scene.render(paintTime, 700, 280)));
}

TEST(TimeRenderer, SamplesColouredByAngle)
{
    Scene scene(ViewKind::Time);
    scene.s.ampMin = -0.05;
    scene.s.ampMax = 0.05;
    scene.s.timeMax = 15;
    scene.s.gate.gateEnd = 0;
    ResponseCurve& c = scene.store.curve("W@Meas@H0");
    c.kind = CurveKind::TimeSeries;
    c.plane = Plane::H;
    c.valid = true;
    c.angleIndex = 2;
    c.display.curve = &c;
    for (int i = 0; i <= 300; ++i) // 0 ... 30 ms at 0.02 amplitude: runs past the right edge
        c.display.points.push_back({0.02, i * 0.1});
    const QImage img = scene.render(paintTime, 700, 280);
    const PlotScales sc = computeScales(scene.s, 700, 280, nullptr);
    const int y = pixel(sc.yOf(0.02));
    EXPECT_GT(countRow(img, y, sc.left + 1, sc.right() - 1, paletteColour(2)).pixels, 500);
    EXPECT_NE(at(img, sc.right() + 5, y), paletteColour(2)); // clipped to the plot
}

TEST(ChartRenderer, LegendListsAnglesOrCurves)
{
    // The first legend box starts 8 px right and 7 px below the plot's top left corner.
    const QPoint box(45 + 8, 10 + 8);
    Scene scene(ViewKind::Response);
    scene.s.showLabels = true;
    scene.add("@H0", CurveKind::TotalH, 90, 0, 1, QColor(0, 90, 200));
    scene.add("@H30", CurveKind::TotalH, 90, 0, 2, QColor(0, 90, 200));
    scene.s.angleLabels = {"0", "30"};
    EXPECT_EQ(scene.render(paintFrChart).pixelColor(box), paletteColour(1)); // all angles: the angles

    scene.s.selectedPolar = 2; // one angle: the curves by name, in their colours
    EXPECT_EQ(scene.render(paintFrChart).pixelColor(box), QColor(0, 90, 200));

    scene.s.selectedPolar = 0;
    scene.s.fr.usePolColors = false; // all angles in their own colours: no legend
    EXPECT_EQ(scene.render(paintFrChart).pixelColor(box), QColor(Qt::white));
}
