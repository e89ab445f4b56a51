// The plot windows as the main window opens, refreshes and closes them.

#include "MainWindow.h"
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
