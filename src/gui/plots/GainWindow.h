#pragma once

#include "PlotWindow.h"

namespace qb {

// The network gain of every driver.
class GainWindow : public PlotWindow {
    Q_OBJECT

public:
    // The gains are read from the simulation's result store.
    GainWindow(const Simulation& sim, const QString& title);
};

} // namespace qb
