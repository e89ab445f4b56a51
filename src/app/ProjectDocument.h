#pragma once

#include <QString>
#include <memory>

class QMainWindow;

namespace qb {

class FileChooser;
class NetCanvas;
class SchematicModel;
class Simulation;

// The project behind the main window: its file, whether the schematic has changed since it
// was last loaded or saved, and the New / Open / Save / Save As commands. Nothing the user made
// is discarded without the question "Save changes?"; files that cannot be read or written
// are reported in a message box. Owns nothing but its file chooser; model, simulation,
// canvas and window must outlive it.
class ProjectDocument {
public:
    ProjectDocument(SchematicModel& model, Simulation& sim, NetCanvas& canvas, QMainWindow& window);
    ~ProjectDocument();

    // Replaces the file dialogs (tests answer through it).
    void setFileChooser(std::unique_ptr<FileChooser> chooser);

    // The project's file; empty for a project never saved.
    const QString& path() const { return m_path; }
    bool isModified() const;

    // Loads the project named on the command line. Its path is kept even when it cannot be
    // read (the schematic is then empty); the problem is reported once the window is shown.
    void openAtStart(const QString& path);

    // The commands; each returns whether it was carried out (false when the user cancelled).
    bool newProject();
    bool open();
    bool save();
    bool saveAs();

    // When there are unsaved changes, asks whether to save them first (Save, Discard,
    // Cancel). False when the user cancelled or the save failed.
    bool maybeSave();

private:
    // Clears the schematic and reads path into it; the problems are reported later when
    // `deferReport`. True when the file could be read.
    bool load(const QString& path, bool deferReport);
    void markClean();
    void report(const QString& title, const QString& text, bool defer);

    SchematicModel& m_model;
    Simulation& m_sim;
    NetCanvas& m_canvas;
    QMainWindow& m_window;
    std::unique_ptr<FileChooser> m_chooser;
    QString m_path;
    unsigned long long m_savedRevision = 0;
};

} // namespace qb
