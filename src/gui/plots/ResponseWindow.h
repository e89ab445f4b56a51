#pragma once

#include "Plane.h"
#include "PlotWindow.h"

#include <functional>

class QActionGroup;
class QComboBox;

namespace qb {

class ResponseStore;
class ResponseView;

// The frequency response window of one plane: chart or polar map, the polar angle selector
// and the options dialog. recalc runs a recalculation without netlist rebuild (it fills the
// map when the map is switched on: whoever asks for recalculations asks for the map of a
// visible window in map mode).
class ResponseWindow : public PlotWindow {
    Q_OBJECT

public:
    ResponseWindow(Simulation& sim, const ResponseStore& store, Plane plane, const QString& title,
                   std::function<void()> recalc);
    ~ResponseWindow() override;

    ResponseView* viewFR() const { return m_viewFR; }
    QComboBox* polarSelector() const { return m_selector; }

    // 0 chart, 1 polar map, as the toolbar's Chart and Polar Map switch it.
    void setMode(int mode);

    // With rebuild also refills the polar selector.
    void refresh(bool rebuild) override;
    // Refills the polar selector with "ALL" and the plane's angles, keeping the selected
    // angle by its label (else "ALL"), and recomputes the map rows.
    void rebuildPolarList();

public Q_SLOTS:
    // Shows the angle at position index of the selector (0 for all).
    void selPol(int index);
    void viewMap();
    void viewMulti();
    void showOptions();

private:
    int& selectedPolar();

    const ResponseStore& m_store;
    Plane m_plane;
    std::function<void()> m_recalc;
    ResponseView* m_viewFR;
    QAction* m_actChart;
    QAction* m_actMap;
    QActionGroup* m_modeGroup;
    QComboBox* m_selector;
};

} // namespace qb
