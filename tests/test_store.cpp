/*
 * Checks what the settings reader returns when stored values are absent, out of range, non-numeric
 * or reversed, and that a default simulation's frequency grid rises strictly from 20 Hz to 20 kHz.
 */
#include "engine/FrequencyGrid.h"
#include "engine/ResponseStore.h"
#include "engine/Settings.h"
#include "engine/Simulation.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qb;

namespace {

SimSettings readFrom(const QTemporaryDir& dir, const QVariantMap& values, QString* note = nullptr)
{
    QSettings s(dir.filePath("settings.ini"), QSettings::IniFormat);
    // Calls with the same dir share one file, so keys stored by an earlier call would otherwise
    // leak into this one.
    s.clear();
    for (auto it = values.begin(); it != values.end(); ++it)
        s.setValue(it.key(), it.value());
    return settings::readSimSettings(s, note);
}

} // namespace

TEST(Settings, DefaultsAndClamps)
{
    QTemporaryDir dir;
    // A non-numeric FreqPoints ends at the lower limit 100, not the default 400; reversed ends
    // (500, 100) bring back both defaults.
    struct Case {
        QVariantMap values;
        double f0, f1;
        int n;
    } cases[] = {
        {{}, 20.0, 20000.0, 400},
        {{{"FreqPoints", 50}}, 20.0, 20000.0, 100},
        {{{"FreqPoints", 5000}}, 20.0, 20000.0, 2000},
        {{{"Freq0", 1}}, 5.0, 20000.0, 400},
        {{{"Freq1", 40000}}, 20.0, 30000.0, 400},
        {{{"FreqPoints", "lots"}}, 20.0, 20000.0, 100},
        {{{"Freq0", 500}, {"Freq1", 100}}, 20.0, 20000.0, 400},
        {{{"Freq1", "x"}}, 20.0, 20000.0, 400},
    };
    for (const auto& c : cases) {
        const SimSettings s = readFrom(dir, c.values);
        EXPECT_DOUBLE_EQ(s.freq0, c.f0);
        EXPECT_DOUBLE_EQ(s.freq1, c.f1);
        EXPECT_EQ(s.freqPoints, c.n);
    }
    const SimSettings d = readFrom(dir, {});
    EXPECT_DOUBLE_EQ(d.splRef, 80.0);
    EXPECT_TRUE(d.optimizeCircuit);
    EXPECT_EQ(d.polarMapAnglePoints, 120);

    QString note;
    readFrom(dir, {{"Freq0", 500}, {"Freq1", 100}}, &note);
    EXPECT_FALSE(note.isEmpty());
}

TEST(FrequencyGrid, DefaultEnds)
{
    Simulation sim;
    // ASSERT ends the test here, because index 399 below would be out of range in a smaller grid.
    ASSERT_EQ(sim.gridSize(), 400u);
    EXPECT_DOUBLE_EQ(sim.grid()[0], 20.0);
    EXPECT_NEAR(sim.grid()[399], 20000.0, 1e-9);
    for (std::size_t i = 1; i < sim.gridSize(); ++i)
        EXPECT_GT(sim.grid()[i], sim.grid()[i - 1]);
}
