#pragma once

#include "PlotWindow.h"

namespace qb {

class ResponseStore;

// The impedances of the drivers and of the whole network; open while impShown is set.
class ImpedanceWindow : public PlotWindow {
    Q_OBJECT

public:
    ImpedanceWindow(Simulation& sim, const ResponseStore& store, const QString& title);

protected:
    void clearFlags() override;
};

} // namespace qb
