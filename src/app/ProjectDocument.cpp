/*
 * Ties the schematic to a file path and guards it against being replaced with changes unsaved.
 * Changes are detected by comparing the model's revision with the one remembered by markClean, so
 * editing code only has to change the revision. New and open go through maybeSave before the
 * canvas is cleared, and both remember the revision once the new content is in place. Problems are
 * shown in message boxes, at once or, during startup, after the event loop has begun.
 */
#include "ProjectDocument.h"

#include "FileChooser.h"
#include "ProjectFile.h"
#include "WindowTitle.h"
#include "schematic/NetCanvas.h"
#include "schematic/SchematicModel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>

namespace qb {

namespace {

// Texts of the commands belong to the main window's translation context.
QString tr(const char* text) { return QCoreApplication::translate("MainWindow", text); }

QString fileFilter() { return tr("Crossover Network File (*.xvr)"); }

// Busy cursor for the lifetime of the guard.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    // Qt stacks override cursors, so a copy would restore once more than was set.
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

// Takes the model's current revision as saved, so a new document counts as unmodified whatever the
// model holds.
ProjectDocument::ProjectDocument(SchematicModel& model, Simulation& sim, NetCanvas& canvas, QMainWindow& window)
    : m_model(model), m_sim(sim), m_canvas(canvas), m_window(window),
      m_chooser(std::make_unique<PlatformFileChooser>()), m_savedRevision(model.revision)
{
}

ProjectDocument::~ProjectDocument() = default;

void ProjectDocument::setFileChooser(std::unique_ptr<FileChooser> chooser) { m_chooser = std::move(chooser); }

bool ProjectDocument::isModified() const { return m_model.revision != m_savedRevision; }

void ProjectDocument::markClean() { m_savedRevision = m_model.revision; }

// Called from the main window's constructor, before the window is shown, so messages are deferred.
void ProjectDocument::openAtStart(const QString& path)
{
    m_path = path;
    load(path, true);
}

bool ProjectDocument::newProject()
{
    if (!maybeSave())
        return false;
    m_path.clear();
    m_canvas.clearSchematic(true);
    // Follows the clearing, so a revision changed by it does not count as an edit.
    markClean();
    return true;
}

bool ProjectDocument::open()
{
    const QString name = m_chooser->openFileName(&m_window, tr("Open File"), fileFilter());
    // The file is chosen first: dismissing the chooser ends the command without a question about
    // unsaved changes.
    if (name.isEmpty() || !maybeSave())
        return false;
    if (load(name, false))
        m_path = name;
    return true;
}

bool ProjectDocument::save()
{
    if (m_path.isEmpty())
        return saveAs();
    QString error;
    // Zero means success. After a failure the saved revision stays as it was, so the project still
    // counts as modified.
    if (saveProject(m_model, m_path, &error) != 0) {
        report(tr("Save File"), error, false);
        return false;
    }
    markClean();
    m_window.statusBar()->showMessage(tr("File saved."), 3000);
    return true;
}

bool ProjectDocument::saveAs()
{
    const QString name = m_chooser->saveFileName(&m_window, tr("Save File As..."), fileFilter());
    if (name.isEmpty())
        return false;
    m_path = name;
    // The path is no longer empty here, so save writes the file and does not come back to saveAs.
    return save();
}

// True means the current content may be given up: nothing changed, it was saved, or the user
// discarded it.
bool ProjectDocument::maybeSave()
{
    if (!isModified())
        return true;
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(productString()), tr("Save changes?"),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, &m_window);
    box.setInformativeText(tr("The project %1 has changes that were not saved.")
                               .arg(m_path.isEmpty() ? QStringLiteral("untitled") : m_path));
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
    // Passes on the result, so a failed save or a dismissed chooser also stops the caller.
    case QMessageBox::Save: return save();
    case QMessageBox::Discard: return true;
    default: return false;
    }
}

bool ProjectDocument::load(const QString& path, bool deferReport)
{
    m_canvas.clearSchematic(false);
    LoadReport loaded;
    // The lambda ends the busy cursor before a message box can open.
    const bool ok = [&] {
        const BusyCursor busy;
        return loadProject(m_model, m_sim, path, &loaded, m_canvas.recalcHooks()) == 0;
    }();
    // Whatever the outcome, the schematic now shows what the file gave: nothing to save.
    markClean();
    if (!ok) {
        report(tr("Open File"), loaded.error, deferReport);
        return false;
    }
    // Messages about data files do not make the load fail; the result is still true.
    const QString dataFiles = dataFilesMessage(loaded);
    if (!dataFiles.isEmpty())
        report(tr("Open File"), dataFiles, deferReport);
    return true;
}

void ProjectDocument::report(const QString& title, const QString& text, bool defer)
{
    if (!defer) {
        QMessageBox::warning(&m_window, title, text);
        return;
    }
    // Shown once the event loop runs, over the visible main window.
    QMainWindow* window = &m_window;
    // The texts are captured by value because the caller's strings are gone by then. With the
    // window as context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, window, [window, title, text] { QMessageBox::warning(window, title, text); });
}

} // namespace qb
