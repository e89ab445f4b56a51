#pragma once

#include "PlotWindow.h"

namespace qb {

class ResponseStore;

// The impedances of the drivers and of the whole network.
class ImpedanceWindow : public PlotWindow {
    Q_OBJECT

public:
    ImpedanceWindow(Simulation& sim, const ResponseStore& store, const QString& title);
};

} // namespace qb
