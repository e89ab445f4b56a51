// The plot windows as the main window opens, refreshes and closes them.

#include "desktop_support.h"

#include "MainWindow.h"
#include "ProjectDocument.h"
#include "SimSettings.h"
#include "Simulation.h"
#include "SchematicEditor.h"
#include "SchematicModel.h"
#include "ResponseWindow.h"
#include "ImpedanceWindow.h"
#include "PolarMap.h"
#include "ResponseView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QComboBox>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace qb;

namespace {

QSettings appSettings()
{
    return QSettings(QString::fromLatin1(settings::organisation()), QString::fromLatin1(settings::application()));
}

// The plot window of that title, when it exists.
template <typename W>
W* plotWindow(const char* title)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<W*>(w); v && v->windowTitle() == QLatin1String(title))
            return v;
    return nullptr;
}

class PlotWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        appSettings().clear();
        window = std::make_unique<MainWindow>(model, sim, QStringLiteral(QB_EXAMPLES "/two-way/two-way.xvr"));
        window->show();
    }
    void TearDown() override { window.reset(); }

    Simulation sim;
    SchematicModel model;
    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(PlotWindows, OpenedOnceShownAgainAndFilled)
{
    EXPECT_EQ(plotWindow<ResponseWindow>("Horizontal Frequency Response"), nullptr);
    window->viewHFR();
    ResponseWindow* hfr = plotWindow<ResponseWindow>("Horizontal Frequency Response");
    ASSERT_NE(hfr, nullptr);
    EXPECT_TRUE(hfr->isVisible());
    EXPECT_TRUE(window->recalcRequest().sumH);
    EXPECT_FALSE(window->recalcRequest().sumV);
    EXPECT_EQ(hfr->polarSelector()->count(), 8); // ALL and the seven measured angles
    EXPECT_EQ(hfr->view()->curves().size(), 21u);

    hfr->polarSelector()->setCurrentIndex(1);
    hfr->close();
    EXPECT_FALSE(window->recalcRequest().sumH);
    window->viewHFR(); // the same window with its previous state
    EXPECT_EQ(plotWindow<ResponseWindow>("Horizontal Frequency Response"), hfr);
    EXPECT_TRUE(hfr->isVisible());
    EXPECT_EQ(hfr->polarSelector()->currentIndex(), 1);
    EXPECT_EQ(hfr->view()->curves().size(), 3u);
}

TEST_F(PlotWindows, PolarMapFollowsTheRecalculation)
{
    window->viewVFR();
    ResponseWindow* vfr = plotWindow<ResponseWindow>("Vertical Frequency Response");
    ASSERT_NE(vfr, nullptr);
    vfr->findChild<QAction*>(QStringLiteral("actMap"))->trigger();
    EXPECT_TRUE(window->recalcRequest().mapV);
    EXPECT_FALSE(window->recalcRequest().mapH);
    const PolarRaster& raster = vfr->viewFR()->polarMap().raster();
    EXPECT_TRUE(raster.valid);

    // A new project: the map of the old one is not shown any more.
    window->fileNew();
    EXPECT_FALSE(raster.valid);
    vfr->close();
    EXPECT_FALSE(window->recalcRequest().mapV);
    EXPECT_FALSE(window->recalcRequest().sumV);
}

TEST_F(PlotWindows, ClosedImpedanceWindowStopsItsConversions)
{
    window->viewImp();
    ImpedanceWindow* imp = plotWindow<ImpedanceWindow>("Impedance");
    ASSERT_NE(imp, nullptr);
    EXPECT_EQ(imp->view()->curves().size(), 3u);
    const ResponseCurve* input = sim.impedanceStore.find(keys::inputImpedance());
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->displayedCount, input->changeCount);

    imp->close();
    EXPECT_FALSE(window->recalcRequest().impedance);
    window->canvas().recalculate(false);
    EXPECT_NE(input->displayedCount, input->changeCount); // solved, not converted

    window->viewImp();
    EXPECT_TRUE(window->recalcRequest().impedance);
    EXPECT_EQ(input->displayedCount, input->changeCount);
}

TEST_F(PlotWindows, ClosingTheMainWindowStoresTheWindows)
{
    window->viewHFR();
    window->viewVFR();
    window->viewGain();
    plotWindow<ResponseWindow>("Horizontal Frequency Response")->close();
    QWidget* gain = plotWindow<QWidget>("Net Gain");
    ASSERT_NE(gain, nullptr);
    gain->resize(640, 330);
    ASSERT_TRUE(window->close());

    QSettings store = appSettings();
    EXPECT_EQ(store.value("showFRH").toInt(), 0);
    EXPECT_EQ(store.value("showFRV").toInt(), 1);
    EXPECT_EQ(store.value("Net Gain/size").toSize(), QSize(640, 330));
    EXPECT_TRUE(store.contains("Vertical Frequency Response/amp_max"));
    EXPECT_EQ(plotWindow<QWidget>("Vertical Frequency Response"), nullptr); // deleted with the main window
}

namespace {

// Mean difference of two pictures per colour channel (0 to 255) after both were scaled down
// fourfold: lines drawn with or without antialiasing count alike, a shifted, scaled or
// missing part does not.
double blurredDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 255.0;
    const QSize small = a.size() / 4;
    const QImage p = a.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage q = b.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double sum = 0.0;
    for (int y = 0; y < small.height(); ++y) {
        for (int x = 0; x < small.width(); ++x) {
            const QColor c = p.pixelColor(x, y);
            const QColor d = q.pixelColor(x, y);
            sum += std::abs(c.red() - d.red()) + std::abs(c.green() - d.green()) + std::abs(c.blue() - d.blue());
        }
    }
    return sum / (3.0 * small.width() * small.height());
}

} // namespace

// Every plot window saves its plot as PNG or SVG and copies it to the clipboard, at the
// window's size and with its options: the pictures are what the window shows.
TEST_F(PlotWindows, SaveAndCopyImageShowWhatTheWindowShows)
{
    QTemporaryDir dir;
    auto chooser = std::make_unique<qbtest::ScriptedChooser>();
    qbtest::ScriptedChooser& names = *chooser;
    window->document().setFileChooser(std::move(chooser));

    const struct {
        const char* title;
        void (MainWindow::*open)();
        bool map; // switched to the polar map first
    } windows[] = {
        {"Horizontal Frequency Response", &MainWindow::viewHFR, false},
        {"Vertical Frequency Response", &MainWindow::viewVFR, true},
        {"Net Gain", &MainWindow::viewGain, false},
        {"Impedance", &MainWindow::viewImp, false},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.title);
        (window.get()->*w.open)();
        PlotWindow* plot = plotWindow<PlotWindow>(w.title);
        ASSERT_NE(plot, nullptr);
        plot->resize(620, 380);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(plot));
        if (w.map)
            plot->findChild<QAction*>("actMap")->trigger();
        plot->findChild<QAction*>("actPhase")->trigger(); // an option differing from the start
        const QImage shown = plot->view()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), plot->view()->size());

        const QString stem = dir.filePath(QString(w.title).replace(' ', '-'));
        names.saveName = stem; // no ending: PNG
        plot->findChild<QAction*>("actSaveImage")->trigger();
        EXPECT_EQ(names.captions.last(), "Save Image");
        const QImage png(stem + ".png");
        EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32), shown);

        names.saveName = stem + ".svg";
        plot->findChild<QAction*>("actSaveImage")->trigger();
        QSvgRenderer svg(stem + ".svg");
        ASSERT_TRUE(svg.isValid());
        EXPECT_EQ(svg.viewBox(), QRect(QPoint(0, 0), shown.size()));
        QImage drawn(shown.size(), QImage::Format_RGB32);
        drawn.fill(Qt::white);
        {
            QPainter p(&drawn);
            svg.render(&p);
        }
        // Qt's SVG renderer draws text a little smaller and lines antialiased: near, not equal.
        EXPECT_LT(blurredDifference(drawn, shown), 6.0);
        QFile file(stem + ".svg");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        EXPECT_TRUE(text.contains(">1k</text>")) << "axis labels as text";
        EXPECT_TRUE(text.contains("<polyline")) << "curves as lines";
        EXPECT_TRUE(text.contains(QByteArray("<title>") + w.title + "</title>"));
        // Kept beside the other screenshots, to be looked at.
        drawn.save(QStringLiteral(QB_SCREENSHOT_DIR "/saved-image-%1.png").arg(QString(w.title).replace(' ', '-')));

        QApplication::clipboard()->clear();
        plot->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(plot));
        QTest::keySequence(plot, QKeySequence::Copy);
        EXPECT_EQ(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), shown);
    }
}
