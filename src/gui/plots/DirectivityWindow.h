#pragma once

#include "PlotWindow.h"

class QPlainTextEdit;

namespace qb {

class DirectivityView;

// How the whole speaker radiates: on axis, listening window, early reflections, sound power
// and the in-room estimate in dB, the two directivity indices on the right axis, the bounces
// on demand, everything optionally relative to on axis. Below the plot, what the data lacks.
// While it is shown the main window asks the recalculation for the curves (RecalcRequest).
class DirectivityWindow : public PlotWindow {
    Q_OBJECT

public:
    // The curves are read from the simulation's result store.
    DirectivityWindow(const Simulation& sim, const QString& title);

    DirectivityView* directivityView() const;
    // Size, position, the ranges of the absolute levels (amp_min, amp_max, freq_min,
    // freq_max) and those of the normalised ones (norm_amp_min, norm_amp_max).
    void saveState() override;
    void refresh(bool rebuild) override;

public Q_SLOTS:
    void viewBounces(bool on);
    void viewNormalised(bool on);

private:
    void updateNotes();

    QAction* m_actBounces;
    QAction* m_actNormalise;
    QPlainTextEdit* m_notes; // read-only, a few lines high, scrolls
    // The vertical range of the mode not shown: absolute levels or levels relative to on axis.
    double m_otherMin = -45.0;
    double m_otherMax = 15.0;
};

} // namespace qb
