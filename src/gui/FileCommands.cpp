#include "FileCommands.h"

#include "Document.h"
#include "FileChooser.h"
#include "ProjectFile.h"
#include "WindowTitle.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>

namespace qb {

namespace {

// Texts of the commands belong to the main window's translation context.
QString tr(const char* text) { return QCoreApplication::translate("MainWindow", text); }

QString fileFilter() { return tr("Crossover Network File (*.xvr)"); }

constexpr const char* ProjectSuffix = ".xvr";

// Busy cursor for the lifetime of the guard.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

FileCommands::FileCommands(Document& document, QMainWindow& window)
    : m_document(document)
    , m_window(window)
    , m_chooser(std::make_unique<PlatformFileChooser>(QStringLiteral("projects"), [this] {
        return m_document.path().isEmpty() ? QString() : QFileInfo(m_document.path()).absolutePath();
    }))
{ }

FileCommands::~FileCommands() = default;

void FileCommands::setFileChooser(std::unique_ptr<FileChooser> chooser) { m_chooser = std::move(chooser); }

void FileCommands::openAtStart(const QString& path)
{
    // A name that does not exist yet is the file of the new project; an existing file that
    // could not be read is never saved over.
    if (!load(path, true) && !QFileInfo::exists(path))
        m_document.setPath(path);
}

bool FileCommands::newProject()
{
    if (!maybeSave())
        return false;
    m_document.newProject();
    return true;
}

bool FileCommands::open()
{
    const QString name = m_chooser->openFileName(&m_window, tr("Open File"), fileFilter());
    return !name.isEmpty() && openFile(name);
}

bool FileCommands::openFile(const QString& name) { return maybeSave() && load(name, false); }

bool FileCommands::save()
{
    if (m_document.path().isEmpty())
        return saveAs();
    // Another program, or another window, saved the project meanwhile: the last save would win
    // without a word.
    if (m_document.changedOnDisk()
        && QMessageBox::question(&m_window, tr("Save File"),
                                 tr("%1 was changed on disk since it was opened or saved here.\n"
                                    "Save over those changes?")
                                     .arg(QDir::toNativeSeparators(m_document.path())),
                                 QMessageBox::Save | QMessageBox::Cancel, QMessageBox::Cancel)
            != QMessageBox::Save)
        return false;
    return saveTo(m_document.path());
}

bool FileCommands::saveAs()
{
    const QString chosen = m_chooser->saveFileName(&m_window, tr("Save File As..."), fileFilter());
    if (chosen.isEmpty())
        return false;
    // Without the extension the Open dialog would not show the file. The chooser asked about
    // replacing the name it gave, not this one.
    QString name = chosen;
    if (!name.endsWith(QLatin1String(ProjectSuffix), Qt::CaseInsensitive)) {
        name += QLatin1String(ProjectSuffix);
        if (QFileInfo::exists(name)
            && QMessageBox::question(&m_window, tr("Save File As..."),
                                     tr("%1 already exists.\nDo you want to replace it?").arg(name),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                != QMessageBox::Yes)
            return false;
    }
    return saveTo(name); // a failure keeps the project's previous name
}

bool FileCommands::saveTo(const QString& path)
{
    const Result<> saved = m_document.save(path);
    if (!saved.ok()) {
        report(tr("Save File"), saved.firstError()->text(), false);
        return false;
    }
    m_window.statusBar()->showMessage(tr("File saved."), 3000);
    return true;
}

bool FileCommands::maybeSave()
{
    if (!m_document.isModified())
        return true;
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(productString()), tr("Save changes?"),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, &m_window);
    const QString& path = m_document.path();
    box.setInformativeText(path.isEmpty() ? tr("The new project has changes that were not saved.")
                                          : tr("The project %1 has changes that were not saved.").arg(path));
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
    case QMessageBox::Save: return save();
    case QMessageBox::Discard: return true;
    default: return false;
    }
}

bool FileCommands::load(const QString& path, bool deferReport)
{
    // Checked before anything is cleared: a file that cannot be read, or is not a project,
    // leaves the open document as it was.
    ProjectSource source;
    const Result<> opened = source.open(path);
    if (!opened.ok()) {
        report(tr("Open File"), opened.firstError()->text(), deferReport);
        return false;
    }
    Result<LoadReport> loaded;
    {
        const BusyCursor busy;
        loaded = m_document.load(source);
    }
    // Problems on the project's own file say what of it was dropped; the others name the
    // measurement files.
    QStringList dropped;
    for (const Problem& p : loaded.problems) {
        if (p.file == path)
            dropped << p.reason;
    }
    QStringList parts;
    if (!dropped.isEmpty())
        parts << tr("Parts of the project could not be read:") + QLatin1Char('\n') + dropped.join(QLatin1Char('\n'));
    const QString dataFiles = dataFilesMessage(loaded, path);
    if (!dataFiles.isEmpty())
        parts << dataFiles;
    if (!parts.isEmpty())
        report(tr("Open File"), parts.join(QStringLiteral("\n\n")), deferReport);
    return true;
}

void FileCommands::report(const QString& title, const QString& text, bool defer)
{
    if (!defer) {
        QMessageBox::warning(&m_window, title, text);
        return;
    }
    // Shown once the event loop runs, over the visible main window.
    QMainWindow* window = &m_window;
    QTimer::singleShot(0, window, [window, title, text] { QMessageBox::warning(window, title, text); });
}

} // namespace qb
