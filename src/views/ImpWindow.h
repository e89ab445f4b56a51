#pragma once

#include "ViewWindow.h"

namespace qb {

class ResponseStore;

// The impedances of the drivers and of the whole network.
class ImpWindow : public ViewWindow {
    Q_OBJECT

public:
    ImpWindow(Simulation& sim, const ResponseStore& store, const QString& title);
};

} // namespace qb
