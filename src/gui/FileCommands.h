#pragma once

#include <QString>
#include <memory>

class QMainWindow;

namespace qb {

class Document;
class FileChooser;

// The File menu's New, Open, Save and Save As over one document: the questions they ask and
// the file dialogs. Nothing the user made is discarded without the question "Save changes?";
// files that cannot be read or written are reported in a message box. Owns its file chooser;
// the document and the window must outlive it.
class FileCommands {
public:
    FileCommands(Document& document, QMainWindow& window);
    ~FileCommands();

    // Replaces the file dialogs (tests answer through it).
    void setFileChooser(std::unique_ptr<FileChooser> chooser);
    // The file dialogs the window's other commands ask through too.
    FileChooser& fileChooser() const { return *m_chooser; }

    // Loads the project named on the command line; problems are reported once the window is
    // shown. A path that does not exist is kept as the new project's file.
    void openAtStart(const QString& path);

    // The commands; each returns whether it was carried out (false when the user cancelled or
    // it failed). A failed Open or Save As leaves the document, its file and its undo steps as
    // they were; Save As adds the extension ".xvr" when the name lacks it.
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
    // Reads path into the document, replacing it only when the file is a project; the
    // problems are reported later when `deferReport`. True when the project was loaded.
    bool load(const QString& path, bool deferReport);
    // Writes the project to path; reports a failure.
    bool saveTo(const QString& path);
    void report(const QString& title, const QString& text, bool defer);

    Document& m_document;
    QMainWindow& m_window;
    std::unique_ptr<FileChooser> m_chooser;
};

} // namespace qb
