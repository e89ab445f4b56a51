#pragma once

#include "Plane.h"
#include "PlotState.h"
#include "PlotWindow.h"

#include <functional>

class QActionGroup;
class QComboBox;
class QLabel;

namespace qb {

class ResponseStore;
class ResponseView;

// The frequency response window of one plane (curves of the simulation's result store): chart
// or polar map, the polar angle selector and the options dialog. modeChanged runs when the
// window switches between chart and map: what is computed for it changes (a map needs its
// totals built, a chart its drivers' curves converted).
class ResponseWindow : public PlotWindow {
    Q_OBJECT

public:
    ResponseWindow(const Simulation& sim, Plane plane, const QString& title, std::function<void()> modeChanged);
    ~ResponseWindow() override;

    ResponseView* viewFR() const { return m_viewFR; }
    QComboBox* polarSelector() const { return m_selector; }
    // The line under the plot that names the angles without a total (a driver has no response
    // there); hidden when every angle has one.
    QLabel* sumNote() const { return m_sumNote; }

    // As the toolbar's Chart and Polar Map switch it.
    void setMode(ViewMode mode);

    // With rebuild also refills the polar selector.
    void refresh(bool rebuild) override;
    // Refills the polar selector with "ALL" and the plane's angles, keeping the selected
    // angle by its label (else "ALL"), and recomputes the map rows.
    void rebuildPolarList();

public Q_SLOTS:
    // Shows the angle at position index of the selector (0 for all).
    void selectPolar(int index);
    void viewMap();
    void viewMulti();
    void showOptions();

private:
    const ResponseStore& m_store;
    Plane m_plane;
    std::function<void()> m_modeChanged;
    ResponseView* m_viewFR;
    QAction* m_actChart;
    QAction* m_actMap;
    QActionGroup* m_modeGroup;
    QComboBox* m_selector;
    QLabel* m_sumNote;
};

} // namespace qb
