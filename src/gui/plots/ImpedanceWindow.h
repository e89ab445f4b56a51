#pragma once

#include "PlotWindow.h"

namespace qb {

// The impedances of the drivers and of the whole network.
class ImpedanceWindow : public PlotWindow {
    Q_OBJECT

public:
    // The impedances are read from the simulation's impedance store.
    ImpedanceWindow(const Simulation& sim, const QString& title);
};

} // namespace qb
