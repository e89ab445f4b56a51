#pragma once

#include "PlotWindow.h"

namespace qb {

class ResponseStore;

// The impedances of the drivers and of the whole network; open while impShown is set.
class ImpWindow : public ViewWindow {
    Q_OBJECT

public:
    ImpWindow(Simulation& sim, const ResponseStore& store, const QString& title);

protected:
    void clearFlags() override;
};

} // namespace qb
