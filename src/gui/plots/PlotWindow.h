#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

class QAction;
class QToolBar;
class QVBoxLayout;

namespace qb {

class Simulation;
class PlotView;

// A top-level plot window: a toolbar above one plot view. Remembers its size, position and
// the view's ranges in the settings group named after its title and switches the view's
// display flags from the toolbar. Closing only hides it, after saveState.
class PlotWindow : public QWidget {
    Q_OBJECT

public:
    // Reads size and position from the title's group; the subclass creates the view.
    PlotWindow(const Simulation& sim, const QString& title);
    ~PlotWindow() override;

    PlotView* view() const { return m_view; }
    const QString& title() const { return m_title; }
    // Whether the settings held a position for this window (else it is at the default one,
    // for whoever opens it to place).
    bool placementStored() const { return m_placementStored; }

    // Writes size, position and the view's ranges.
    virtual void saveState();
    // After a recalculation: with rebuild the curve lists are rebuilt (the store's set of
    // curves may have changed); the view repaints in any case.
    virtual void refresh(bool rebuild);
    // The view's vertical range and, unless it is a time view, its frequency range from the
    // group (defaults by view kind), applied without repaint.
    void loadRanges(PlotView* view, const QString& group);
    // All six range values of the view into the group.
    void saveRanges(PlotView* view, const QString& group);

    // Asks for the name of a file to save to (caption, filter); empty when cancelled. The
    // platform's save dialog unless replaced (tests answer through it).
    using SaveNameChooser = std::function<QString(QWidget* parent, const QString& caption, const QString& filter)>;
    void setSaveNameChooser(SaveNameChooser chooser) { m_saveName = std::move(chooser); }
    // The plot as the window shows it: the view's current size and options.
    QImage plotImage();
    // Writes the plot to path: SVG (vector lines and text) for a name ending in ".svg", else
    // PNG. False with error set when the file cannot be written.
    bool writePlotImage(const QString& path, QString* error);

public Q_SLOTS:
    // Each inverts its flag on every trigger (the actions start equal to the flags).
    void viewAmp();
    void viewPhase();
    void viewLabels();
    void viewDrivers();
    void viewTotal();
    // "Save Image...": asks for a PNG or SVG file and writes the plot into it.
    void saveImage();
    // "Copy Image": the plot onto the clipboard as an image.
    void copyImage();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Puts the view below the toolbar, which it ends with "Save Image..." and "Copy Image";
    // called once the subclass filled the toolbar.
    void setView(PlotView* view);

    const Simulation& m_sim;
    QString m_title;
    PlotView* m_view = nullptr; // child of this window
    QVBoxLayout* m_layout;
    QToolBar* m_toolbar;
    QAction* m_actAxes;
    QAction* m_actAmp;
    QAction* m_actPhase;
    QAction* m_actLabels;
    QAction* m_actDrivers;
    QAction* m_actTotal;
    QAction* m_actOptions;
    QAction* m_actSaveImage;
    QAction* m_actCopyImage;

private:
    SaveNameChooser m_saveName;
    bool m_placementStored = false;
};

} // namespace qb
