#pragma once

#include "ConversionReport.h"
#include "DriverCurves.h"
#include "IrImportParams.h"
#include "ResponseStore.h"

#include <QColor>
#include <QDialog>
#include <QHash>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class QDragEnterEvent;
class QDropEvent;
class QWidget;

namespace Ui {
class DriverDialog;
}

namespace qb {

class DriverItem;
class Simulation;
class ResponseView;
class ImpedanceView;
class PlacementFields;

// Edits one driver: polarity, symbol, colour and the measurement files attached to it. Works on
// private copies of the driver's curves and changes nothing: edit() says what the dialog made of
// the driver, for the document to apply (Document::setDriverData).
class DriverDialog : public QDialog {
    Q_OBJECT

public:
    // sim gives the grid, SPLref and the driver's curves; not owned, it must outlive the dialog.
    DriverDialog(QWidget* parent, const Simulation& sim);
    ~DriverDialog() override;

    const Simulation& simulation() const { return m_sim; }

    // Reinitialises the dialog from driver, whose curves are read from the simulation. The
    // driver is not owned and must outlive the dialog's run. projectDir receives converted files; empty means the working directory.
    void setDriver(const DriverItem& driver, const QString& projectDir = QString());
    // The driver's settings as the dialog shows them and, when its data changed, the files and
    // curves that replace it.
    DriverEdit edit() const;

    // The files chosen with the given filter, relative to the working directory.
    QStringList chooseDataFiles(const QString& filter, bool multiple);

    const ResponseStore& frStore() const { return m_frStore; }
    const ResponseStore& impStore() const { return m_impStore; }
    const IrImportParams& params() const { return m_params; }
    const QStringList& hFiles() const { return m_hFiles; }
    const QStringList& vFiles() const { return m_vFiles; }
    const QString& impFile() const { return m_impFile; }
    QColor color() const { return m_color; }
    ResponseView* viewH() const { return m_viewH; }
    ResponseView* viewV() const { return m_viewV; }
    ImpedanceView* impView() const { return m_impView; }
    PlacementFields* placementFields() const { return m_placement; }

public Q_SLOTS:
    void loadIRB();
    void loadHFR();
    void loadVFR();
    void loadImp();
    void removeFileSel();
    void removeFileAll();
    void selectColor();
    void convertFiles();

public:
    // What a chosen or dropped file is attached as.
    enum class AttachAs { ResponseH, ResponseV, Impedance };

    // How a file dropped on the dialog is attached: as the impedance (as "Impedance..." would)
    // for a ".zma" file, as a vertical response (as "V-FR...") for a name ending in "_v" and an
    // angle or while the vertical preview is shown, else as a horizontal one (as "H-FR...").
    static AttachAs dropType(const QString& path, bool verticalShown);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void attachChosen(const QStringList& paths, AttachAs type);
    Result<ConversionReport> convertChosen(const QString& path, AttachAs type);
    void loadResponses(const QStringList& paths, Plane plane);
    void loadImpedance(const QString& path);
    bool runImport();
    void completeAddition();
    void noteProblems(const ProblemList& problems);
    void updatePreviews();
    void rescalePreviews();
    void fillTable();
    void paintColorLabel();
    std::string prefix() const; // "<name>@": the keys of this driver's curves

    std::unique_ptr<Ui::DriverDialog> ui;
    const DriverItem* m_driver = nullptr; // not owned; outlives the dialog's run
    const Simulation& m_sim;
    QString m_projectDir;
    ResponseStore m_frStore;
    ResponseStore m_impStore;
    IrImportParams m_params;
    QStringList m_hFiles;
    QStringList m_vFiles;
    QString m_impFile;
    QColor m_color;
    bool m_dataChanged = false;
    bool m_colorChanged = false;
    QHash<QString, QString> m_problems; // path -> what went wrong reading it, for the table
    QHash<QString, QString> m_notes; // path -> what to know about a file that was read
    ResponseView* m_viewH = nullptr;
    ResponseView* m_viewV = nullptr;
    ImpedanceView* m_impView = nullptr;
    PlacementFields* m_placement = nullptr;
};

// Opens the one shared driver dialog (created on first use with parent, and again for another
// simulation) for driver. What it made of the driver when it was accepted, else nothing.
std::optional<DriverEdit> openDriverDialog(QWidget* parent, const DriverItem& driver, const Simulation& sim,
                                           const QString& projectDir = QString());

} // namespace qb
