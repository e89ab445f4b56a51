#pragma once

#include "PlotWindow.h"

namespace qb {

class ResponseStore;

// The network gain of every driver.
class GainWindow : public PlotWindow {
    Q_OBJECT

public:
    GainWindow(Simulation& sim, const ResponseStore& store, const QString& title);
};

} // namespace qb
