#pragma once

#include "MeasurementFiles.h"
#include "ResponseStore.h"
#include "IrImportParams.h"
#include "IrProcessing.h"

#include <QDialog>
#include <array>
#include <memory>

namespace Ui {
class ImportDialog;
}

namespace qb {

class Simulation;
class PlotView;
class ResponseView;
class ImpedanceView;
class TimeView;

// The last gates used per plane, in ms; -1 until a first import detects them. Shared by the
// imports of all drivers for the whole run.
struct RememberedGates {
    double startH = -1.0;
    double endH = -1.0;
    double startV = -1.0;
    double endV = -1.0;
};
RememberedGates& rememberedGates();

// Imports the impulse responses of one driver from an IR-batch file and tunes the import.
// The caller reads params() and outStore() after acceptance.
class ImportDialog : public QDialog {
    Q_OBJECT

public:
    // sim gives the grid and SPLref; not owned, must outlive the dialog.
    ImportDialog(QWidget* parent, const IrImportParams& input, const Simulation& sim);
    ~ImportDialog() override;

    const IrImportParams& params() const { return m_params; }
    ResponseStore& outStore() { return m_outStore; }
    const ResponseStore& irStore() const { return m_irStore; }
    // What went wrong reading the batch file last time; empty when nothing did.
    QString problemText() const;

    ResponseView* viewH() const { return m_viewH; }
    ResponseView* viewV() const { return m_viewV; }
    TimeView* timeH() const { return m_timeH; }
    TimeView* timeV() const { return m_timeV; }
    ImpedanceView* impView() const { return m_impView; }

public Q_SLOTS:
    void changeTab();
    void updateGate();
    void setGate();
    void changeTimeRange();
    void zoomIn();
    void zoomOut();
    void zoomGate0();
    void zoomGate1();
    void zoomGate();
    void setSmoothing(int index);
    void setFs(int index);
    void openFile();
    void editFormat();
    void showPhase(bool on);

private:
    void readBatch();
    void reprocess();
    void process();
    void refreshViews(bool repaint);
    void setTimeRanges();
    void updateFields();
    void setTimeAmpRange(TimeView* view, Plane plane);
    void showProblem();
    // Checks the typed times; false (the reason shown, Ok held back) when one is no number.
    bool checkFields();
    // Keeps the gate of the plane at least one sample long,
    // moving the edge that was not just set, and hands it to the time view, the fields, the
    // remembered gates and params.
    void applyGate(Plane plane, double start, double end, bool startMoved);
    TimeView* gateView() const; // the time view the zoom-gate buttons act on
    std::array<PlotView*, 5> allViews() const;

    std::unique_ptr<Ui::ImportDialog> ui;
    const Simulation& m_sim;
    FftWorkspace m_workspace;
    IrImportParams m_params;
    ResponseStore m_irStore;
    ResponseStore m_outStore;
    ResponseView* m_viewH = nullptr;
    ResponseView* m_viewV = nullptr;
    TimeView* m_timeH = nullptr;
    TimeView* m_timeV = nullptr;
    ImpedanceView* m_impView = nullptr;
    Result<> m_batchRead; // the last reading of the batch file
    QString m_fieldProblem; // why a typed time cannot be taken; empty when all can
};

} // namespace qb
