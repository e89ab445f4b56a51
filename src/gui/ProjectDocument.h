#pragma once

#include <QString>
#include <memory>

class QMainWindow;

namespace qb {

class FileChooser;
class SchematicEditor;
class SchematicModel;
class Simulation;

// The project behind the main window: its file, whether the schematic has changed since it
// was last loaded or saved, and the New / Open / Save / Save As commands. Nothing the user made
// is discarded without the question "Save changes?"; files that cannot be read or written
// are reported in a message box. Owns nothing but its file chooser; model, simulation,
// canvas and window must outlive it.
class ProjectDocument {
public:
    ProjectDocument(SchematicModel& model, Simulation& sim, SchematicEditor& canvas, QMainWindow& window);
    ~ProjectDocument();

    // Replaces the file dialogs (tests answer through it).
    void setFileChooser(std::unique_ptr<FileChooser> chooser);
    // The file dialogs the window's other commands ask through too.
    FileChooser& fileChooser() const { return *m_chooser; }

    // The project's file; empty for a project never saved.
    const QString& path() const { return m_path; }
    bool isModified() const;

    // Loads the project named on the command line; problems are reported once the window is
    // shown. A path that does not exist is kept as the new project's file.
    void openAtStart(const QString& path);

    // The commands; each returns whether it was carried out (false when the user cancelled or
    // it failed). A failed Open or Save As leaves the document and its file as they were;
    // Save As adds the extension ".xvr" when the name lacks it.
    bool newProject();
    bool open();
    // Open without the file dialog: a recent project, a file dropped on the window.
    bool openFile(const QString& name);
    bool save();
    bool saveAs();

    // When there are unsaved changes, asks whether to save them first (Save, Discard,
    // Cancel). False when the user cancelled or the save failed.
    bool maybeSave();

private:
    // Reads path into the schematic, replacing it only when the file is a project; the
    // problems are reported later when `deferReport`. True when the project was loaded.
    bool load(const QString& path, bool deferReport);
    // Writes the project to path; reports a failure.
    bool saveTo(const QString& path);
    void markClean();
    void report(const QString& title, const QString& text, bool defer);

    SchematicModel& m_model;
    Simulation& m_sim;
    SchematicEditor& m_canvas;
    QMainWindow& m_window;
    std::unique_ptr<FileChooser> m_chooser;
    QString m_path;
    unsigned long long m_savedRevision = 0;
};

} // namespace qb
