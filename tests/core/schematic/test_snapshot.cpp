// The copies that undo keeps: a schematic snapshot gives the model back exactly, and a
// driver's curves come back in place of whatever the driver has by then.

#include "DriverCurves.h"
#include "ProjectFile.h"
#include "SchematicItems.h"
#include "SchematicModel.h"
#include "SchematicSnapshot.h"
#include "Simulation.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using namespace qb;

namespace {

// Every item line with the item's list, in draw-list order, junction markers included.
std::vector<std::string> drawLines(const SchematicModel& m)
{
    std::vector<std::string> lines;
    for (const SchematicItem* item : m.drawList)
        lines.push_back(std::to_string(static_cast<int>(item->kind)) + ' ' + item->toLine());
    return lines;
}

} // namespace

TEST(SchematicSnapshot, RestoresEveryItemMarkerLabelAndDriverExactly)
{
    SchematicModel model;
    Simulation sim;
    ASSERT_TRUE(loadProject(model, sim, QStringLiteral(QB_EXAMPLES "/two-way/two-way.xvr")).ok());
    ASSERT_FALSE(model.junctions.empty());
    const QByteArray text = projectText(model);
    const std::vector<std::string> drawn = drawLines(model);
    const std::set<QString> labels = model.labels;
    model.parts[3]->selected = true;

    const SchematicSnapshot snapshot(model);
    // The model changes after the snapshot: a driver goes, another comes, wires move, a label
    // is taken.
    auto& woofer = static_cast<DriverItem&>(*model.parts[5]);
    woofer.hFiles.clear();
    woofer.polarity = '-';
    model.parts.erase(model.parts.begin() + 1);
    model.wires.front()->row += 3;
    model.addPart(std::make_unique<DriverItem>(&model.driverRegistry))->label = QStringLiteral("Extra");
    model.labels.insert(QStringLiteral("R7"));

    snapshot.restoreTo(model);
    EXPECT_EQ(projectText(model), text);
    EXPECT_EQ(drawLines(model), drawn);
    EXPECT_EQ(model.labels, labels);
    EXPECT_EQ(snapshot.driverNames(), (std::set<std::string>{"Tweeter", "Woofer"}));
    for (const auto& p : model.parts)
        EXPECT_FALSE(p->selected);
    // The restored drivers are the registry's drivers, with their colours.
    ASSERT_EQ(model.driverRegistry.drivers().size(), 2u);
    for (const DriverItem* d : model.driverRegistry.drivers())
        EXPECT_NE(std::find_if(model.parts.begin(), model.parts.end(), [d](const auto& p) { return p.get() == d; }),
                  model.parts.end());
    EXPECT_NE(model.driverRegistry.nextDriverColor(), static_cast<DriverItem&>(*model.parts[5]).color);

    // Restoring twice gives the same again: the snapshot keeps its own copies.
    snapshot.restoreTo(model);
    EXPECT_EQ(projectText(model), text);
}

TEST(DriverCurves, ComeBackInPlaceOfTheDriversCurvesAndItsResultsGo)
{
    SchematicModel model;
    Simulation sim;
    ASSERT_TRUE(loadProject(model, sim, QStringLiteral(QB_EXAMPLES "/two-way/two-way.xvr")).ok());
    const DriverCurves woofer = copyDriverCurves(sim, "Woofer");
    ASSERT_EQ(woofer.measured.size(), 12u); // seven horizontal, five vertical
    ASSERT_EQ(woofer.impedance.size(), 1u);
    EXPECT_TRUE(sameCurves(woofer, copyDriverCurves(sim, "Woofer")));
    EXPECT_FALSE(sameCurves(woofer, copyDriverCurves(sim, "Tweeter")));
    const auto tweeterValues = sim.measurementStore.find("Tweeter@Meas@H0")->values;

    // The dialog's "Clear", then a foreign curve under the driver's name.
    removeDriverCurves(sim, "Woofer");
    sim.measurementStore.curve("Woofer@Meas@H45").kind = CurveKind::MeasH;
    sim.measurementStore.curve("Woofer@Meas@H45").values.assign(sim.gridSize(), Complex(1.0, 0.0));
    sim.measurementStore.curve("Woofer@Meas@H45").valid = true;
    rebuildAngleSets(sim.measurementStore);
    sim.resultStore.curve("Woofer@NetGain").kind = CurveKind::NetGain;
    EXPECT_FALSE(sameCurves(woofer, copyDriverCurves(sim, "Woofer")));

    restoreDriverCurves(sim, woofer);
    EXPECT_TRUE(sameCurves(woofer, copyDriverCurves(sim, "Woofer")));
    EXPECT_FALSE(sim.resultStore.contains("Woofer@NetGain"));
    EXPECT_EQ(sim.measurementStore.find("Tweeter@Meas@H0")->values, tweeterValues);
    EXPECT_EQ(sim.measurementStore.anglesV.labels, (std::vector<std::string>{"-30", "-15", "0", "15", "30"}));

    // An empty set takes the driver's curves away.
    restoreDriverCurves(sim, DriverCurves{"Woofer", {}, {}});
    EXPECT_TRUE(copyDriverCurves(sim, "Woofer").measured.empty());
    EXPECT_FALSE(sim.impedanceStore.contains("Woofer@Imp"));
}
