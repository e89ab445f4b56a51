// The main window: first start, title, toolbars, settings, the unsaved-changes question and
// the file commands, and a screenshot of the example project.

#include "Document.h"
#include "desktop_support.h"
#include "dialog_helpers.h"

#include "MainWindow.h"
#include "DataFileChooser.h"
#include "Settings.h"
#include "FileCommands.h"
#include "SimSettings.h"
#include "Simulation.h"
#include "SchematicItems.h"
#include "SchematicEditor.h"
#include "SchematicModel.h"
#include "TestFiles.h"
#include "WindowTitle.h"
#include "PlotState.h"
#include "PlotView.h"
#include "PlotWindow.h"
#include "ResponseWindow.h"
#include "ResponseStore.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QSettings>
#include <QStatusBar>
#include <QProcess>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>
#include <map>
#include <memory>

using namespace qb;
using qbtest::ModalAnswer;
using qbtest::px;
using qbtest::ScriptedChooser;

namespace {

QSettings appSettings() { return settings::store(); }

QStringList actionTexts(const QList<QAction*>& actions)
{
    QStringList texts;
    for (const QAction* a : actions)
        texts << (a->isSeparator() ? QStringLiteral("|") : a->text());
    return texts;
}

// Clicks a button of the message box; checks its text first when `text` is given.
ModalAnswer::Answer pressButton(QMessageBox::StandardButton button, const QString& text = QString())
{
    return [button, text](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) {
            ADD_FAILURE() << "not a message box";
            w->close();
            return;
        }
        if (!text.isEmpty()) {
            EXPECT_TRUE(box->text().contains(text) || box->informativeText().contains(text))
                << box->text().toStdString();
        }
        box->button(button)->click();
    };
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The main window's title for the file name shown, without unsaved changes.
QString titleOf(const QString& shown) { return QString::fromLatin1(productString()) + " [" + shown + "]"; }

// The title as the desktop shows it: Qt's "[*]" becomes "*" while the window is marked modified.
QString shownTitle(const QWidget& w)
{
    QString t = w.windowTitle();
    return t.replace(QStringLiteral("[*]"), w.isWindowModified() ? QStringLiteral("*") : QString());
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

class Window : public ::testing::Test {
protected:
    void SetUp() override { appSettings().clear(); }

    MainWindow& open(const QString& path = QString())
    {
        window = std::make_unique<MainWindow>(doc, path);
        auto c = std::make_unique<ScriptedChooser>();
        chooser = c.get();
        window->files().setFileChooser(std::move(c));
        return *window;
    }

    // Types a shortcut into the main window, made active first (a closed message box may have
    // left no window active).
    void shortcut(const char* keys)
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTest::keySequence(window.get(), QKeySequence(QString::fromLatin1(keys)));
    }

    // An edit as the editor makes it: a wire, recorded as a step that can be undone.
    void edit()
    {
        model.addWire(std::make_unique<WireItem>(1, 1, 1, 4));
        SchematicEdit step;
        step.step = "Draw Wire";
        doc.applyEdit(step);
    }

    QTemporaryDir dir;
    Document doc;
    SchematicModel& model = doc.itemsInHand();
    const Simulation& sim = doc.simulation();
    std::unique_ptr<MainWindow> window;
    ScriptedChooser* chooser = nullptr;
};

} // namespace

TEST_F(Window, FirstStartGeometryTitleMenuAndToolbars)
{
    open();
    // A good part of the screen, centred, with every toolbar button in sight (in two rows on
    // this 800 pixels wide screen).
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_GE(window->width(), 650);
    EXPECT_GE(window->height(), 450);
    EXPECT_TRUE(screen.contains(window->frameGeometry())) << screen.width() << "x" << screen.height();
    EXPECT_NEAR(window->frameGeometry().center().x(), screen.center().x(), 8);
    for (const QToolBar* bar : window->findChildren<QToolBar*>()) {
        const auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        EXPECT_TRUE(!more || !more->isVisible()) << bar->objectName().toStdString();
    }
    EXPECT_EQ(shownTitle(*window), titleOf("untitled"));
    EXPECT_TRUE(window->grab().save(QStringLiteral(QB_SCREENSHOT_DIR "/main-window-first-start.png")));

    const QList<QAction*> menus = window->menuBar()->actions();
    ASSERT_EQ(menus.size(), 6); // File, Edit, View, Drivers, Tools and Help
    EXPECT_EQ(menus[0]->text(), "&File");
    EXPECT_EQ(actionTexts(menus[0]->menu()->actions()),
              (QStringList{"&New", "&Open...", "Open &Recent", "&Save", "Save &As...", "|", "Export Curves...", "|",
                           "Exit"}));
    EXPECT_EQ(menus[1]->text(), "&Edit");
    const QList<QAction*> edit = menus[1]->menu()->actions();
    EXPECT_EQ(actionTexts(edit), (QStringList{"&Undo", "&Redo", "|", "Cu&t", "&Copy", "&Paste", "D&uplicate"}));
    EXPECT_FALSE(edit[0]->isEnabled() || edit[1]->isEnabled()); // nothing to undo yet
    EXPECT_EQ(edit[0]->shortcuts(), QList<QKeySequence>{QKeySequence("Ctrl+Z")});
    EXPECT_EQ(edit[1]->shortcuts(), (QList<QKeySequence>{QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}));
    EXPECT_EQ(menus[2]->text(), "&View");
    EXPECT_EQ(actionTexts(menus[2]->menu()->actions()), (QStringList{"H-FR", "V-FR", "Gain", "Imp", "Directivity"}));
    EXPECT_EQ(menus[3]->text(), "&Drivers");
    EXPECT_EQ(actionTexts(menus[3]->menu()->actions()), (QStringList{"Placement..."}));
    EXPECT_EQ(menus[4]->text(), "&Tools");
    EXPECT_EQ(actionTexts(menus[4]->menu()->actions()), (QStringList{"Optimise..."}));
    EXPECT_EQ(menus[5]->text(), "&Help");

    const struct {
        const char* name;
        const char* title;
        QStringList actions;
    } bars[] = {
        {"fileToolbar", "File", {"&Open...", "&Save", "&Undo", "&Redo"}},
        {"editToolbar",
         "Edit",
         {"Add &Resistor", "Add &Capacitor", "Add &Inductor", "Add &Driver", "Add &Source", "Add &Ground", "|", "Tweak",
          "|", "[+]", "[-]"}},
        {"viewToolbar", "View", {"H-FR", "V-FR", "Gain", "Imp", "Directivity"}},
    };
    for (const auto& b : bars) {
        const auto* bar = window->findChild<QToolBar*>(b.name);
        ASSERT_TRUE(bar) << b.name;
        EXPECT_EQ(bar->windowTitle(), b.title);
        EXPECT_EQ(actionTexts(bar->actions()), b.actions) << b.name;
    }
    for (QAction* a : window->findChild<QToolBar*>("editToolbar")->actions().mid(0, 6) + edit.mid(0, 2))
        EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();

    const QList<QAction*> file = menus[0]->menu()->actions();
    EXPECT_EQ(file[4]->shortcut(), QKeySequence("Ctrl+A")); // Save As, not select-all
    EXPECT_EQ(file[0]->shortcut(), QKeySequence("Ctrl+N"));
}

TEST_F(Window, ClosingStoresTheGeometryAndTheNextStartRestoresIt)
{
    open();
    window->resize(700, 520);
    window->show();
    ASSERT_TRUE(window->close());
    QSettings store = appSettings();
    EXPECT_EQ(store.value("MainWindow/size").toSize(), QSize(700, 520));
    EXPECT_TRUE(store.contains("MainWindow/pos"));
    EXPECT_FALSE(store.value("MainWindow/state").toByteArray().isEmpty());
    EXPECT_EQ(store.value("showFRH").toInt(), 0);
    EXPECT_EQ(store.value("showFRV").toInt(), 0);

    window.reset();
    open();
    EXPECT_EQ(window->size(), QSize(700, 520));
}

// A start path that does not exist names the new project; an existing file that is not a
// project is reported and never saved over.
TEST_F(Window, StartPathThatCannotBeOpened)
{
    const struct {
        const char* name;
        const char* content; // null: no such file
        const char* reason;
        bool named;
    } cases[] = {
        {"missing.xvr", nullptr, "cannot be opened", true},
        {"notes.xvr", "my notes\n", "not a project", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc.newProject();
        const QString path = dir.filePath(c.name);
        if (c.content) {
            ASSERT_TRUE(writeFile(path, c.content));
        }
        ModalAnswer report(pressButton(QMessageBox::Ok, c.reason));
        open(path);
        EXPECT_EQ(shownTitle(*window), titleOf((c.named ? path : QString("untitled"))));
        EXPECT_EQ(model.parts.size(), 1u); // the new project's source
        window->show();
        EXPECT_TRUE(QTest::qWaitFor([&report] { return report.answered(); }, 2000));
        window->fileSave(); // untitled: asks for a name, and the dialog is cancelled
        if (c.content) {
            EXPECT_EQ(readFile(path), c.content);
        }
        window.reset();
    }
}

TEST_F(Window, StartPathOpensTheProject)
{
    open(QStringLiteral(QB_TEST_DATA "/project/small.xvr"));
    EXPECT_TRUE(shownTitle(*window).endsWith("small.xvr]"));
    EXPECT_EQ(model.parts.size(), 3u);
    EXPECT_FALSE(window->document().isModified());
    EXPECT_FALSE(model.drawList.empty()); // recalculated after loading
}

TEST_F(Window, UnsavedChangesAreNotDiscardedWithoutAQuestion)
{
    const struct {
        QMessageBox::StandardButton answer;
        bool cleared;
        bool saved;
    } cases[] = {
        {QMessageBox::Cancel, false, false},
        {QMessageBox::Discard, true, false},
        {QMessageBox::Save, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        doc.newProject();
        open();
        const QString target = dir.filePath(QString("saved%1.xvr").arg(c.answer));
        chooser->saveName = target;
        edit();
        ModalAnswer question(pressButton(c.answer, "The new project has changes that were not saved."));
        window->fileNew();
        EXPECT_TRUE(question.answered());
        EXPECT_EQ(model.wires.empty(), c.cleared);
        EXPECT_EQ(QFile::exists(target), c.saved);
        EXPECT_EQ(window->document().isModified(), !c.cleared);
        window.reset();
    }

    // Nothing changed: no question.
    open();
    window->fileNew();
    EXPECT_EQ(model.parts.size(), 1u);
}

TEST_F(Window, OpenAsksFirstThenReportsAFileThatCannotBeRead)
{
    open();
    edit();
    chooser->openName = dir.filePath("absent.xvr");
    ModalAnswer answers(
        {pressButton(QMessageBox::Discard, "Save changes?"), pressButton(QMessageBox::Ok, "absent.xvr")});
    window->fileOpen();
    EXPECT_EQ(answers.count(), 2u);
    EXPECT_EQ(chooser->captions, QStringList{"Open File"});
    // The project stays as it was, unsaved changes and their mark included.
    EXPECT_EQ(shownTitle(*window), titleOf("untitled*"));
    EXPECT_EQ(model.wires.size(), 1u);
    EXPECT_TRUE(window->document().isModified());
}

// Open (Ctrl+O) on a file that is not a project changes nothing, so a following Ctrl+S writes
// the open project back as it was. A project cut short opens with a note of what it lost.
TEST_F(Window, AFailedOpenLeavesTheOpenProjectAndItsFile)
{
    for (const char* name : {"small.xvr", "woofer_h0.frd", "woofer_h30.frd", "woofer.zma"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(QB_TEST_DATA "/project/") + name, dir.filePath(name)));
    const QString project = dir.filePath("small.xvr");
    const QByteArray original = readFile(project);
    const struct {
        const char* name;
        QByteArray content;
        const char* message;
        bool opens;
    } cases[] = {
        {"empty", "", ": not a project: the file is empty.", false},
        {"garbage", "Shopping list\nmilk\n", ": not a project: it has neither a project header nor", false},
        {"binary",
         QByteArray("\x7f"
                    "ELF\2\1\1\0\0\0",
                    10),
         ": not a project: it holds binary data", false},
        {"cut in a driver block", "# v2.0.2 Quillborne File\nS -- 4 2 1 0 -1 0 0 0 0 0\nD Tw 5 8 1 0 -1 0 0 0 +\n@ 1",
         "The file ends inside the block of driver \"Tw\"", true},
        {"cut in an import block",
         "# v2.0.2 Quillborne File\nD Tw 5 8 1 0 -1 0 0 0 +\n@ 1 2 3\n$ 1\nrun.irb\n17\n1 0.000000\n",
         "incomplete: import settings (not applied)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc.newProject();
        open(project);
        ASSERT_EQ(model.parts.size(), 3u);

        const QString bad = dir.filePath(QString(c.name) + ".xvr");
        ASSERT_TRUE(writeFile(bad, c.content));
        chooser->openName = bad;
        QString text;
        {
            ModalAnswer report([&text](QWidget* w) {
                auto* box = qobject_cast<QMessageBox*>(w);
                ASSERT_TRUE(box);
                text = box->text();
                box->button(QMessageBox::Ok)->click();
            });
            shortcut("Ctrl+O");
            EXPECT_TRUE(report.answered());
        }
        EXPECT_TRUE(text.contains(c.message)) << text.toStdString();
        // A project read in part opens marked changed: saving it would not write back what was
        // left out.
        EXPECT_EQ(shownTitle(*window), c.opens ? titleOf(bad + "*") : titleOf(project));
        EXPECT_EQ(window->document().isModified(), c.opens);
        EXPECT_EQ(readFile(bad), c.content);
        if (c.opens) {
            ASSERT_EQ(model.parts.size(), c.content.contains("\nS ") ? 2u : 1u);
            EXPECT_EQ(model.parts.back()->toLine(), "Tw 5 8 1 0 -1 0 0 0 +");
        } else {
            EXPECT_EQ(model.parts.size(), 3u);
            shortcut("Ctrl+S");
            EXPECT_EQ(window->statusBar()->currentMessage(), "File saved.");
            EXPECT_EQ(readFile(project), original);
        }
        window.reset();
    }
}

TEST_F(Window, OpenListsTheMeasurementFilesThatCouldNotBeRead)
{
    const QString project = dir.filePath("broken.xvr");
    QFile f(project);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("# v2.0.2 Quillborne File\nD Woofer 5 8 1 0 -1 0 0 0 +\n@ 40 40 160\n$ 0\n1\nnowhere_h0.frd\n0\n1\n"
            "nowhere.zma\n");
    f.close();
    open();
    chooser->openName = project;
    QString text;
    ModalAnswer report([&text](QWidget* w) {
        auto* box = static_cast<QMessageBox*>(w);
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    window->fileOpen();
    EXPECT_TRUE(text.contains("nowhere_h0.frd"));
    EXPECT_TRUE(text.contains("nowhere.zma"));
    EXPECT_EQ(shownTitle(*window), titleOf(project));
}

TEST_F(Window, OpenTellsWhichFilesTheDriverDialogConvertsAndNotesNamesWithoutAngle)
{
    const QString project = dir.filePath("other.xvr");
    for (const auto& [name, text] : {std::pair{"w 30.csv", QByteArray("Freq,SPL\n20,86\n20000,86\n")},
                                     std::pair{"Woofer.frd", QByteArray("20 80 0\n20000 80 0\n")},
                                     std::pair{"other.xvr",
                                               QByteArray("# v2.0.2 Quillborne File\nD Woofer 5 8 1 0 -1 0 0 0 +\n"
                                                          "@ 40 40 160\n$ 0\n2\nw 30.csv\nWoofer.frd\n0\n0\n")}}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    open();
    chooser->openName = project;
    QString text;
    ModalAnswer report([&text](QWidget* w) {
        auto* box = static_cast<QMessageBox*>(w);
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    window->fileOpen();
    EXPECT_TRUE(text.contains(
        "w 30.csv:2: Format error: fewer than three numbers (another program's layout: pick the file again in "
        "the driver's dialog, which converts it)"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Notes:\nWoofer.frd: the file name holds no angle")) << text.toStdString();
}

TEST_F(Window, SaveOnAnUntitledProjectAsksForAName)
{
    open();
    window->fileSave(); // cancelled: nothing saved
    EXPECT_EQ(chooser->captions, QStringList{"Save File As..."});
    EXPECT_EQ(shownTitle(*window), titleOf("untitled"));
    EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty());

    const QString target = dir.filePath("new.xvr");
    chooser->saveName = target;
    edit();
    window->fileSave();
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_EQ(shownTitle(*window), titleOf(target));
    EXPECT_EQ(window->statusBar()->currentMessage(), "File saved.");
    EXPECT_FALSE(window->document().isModified());
}

TEST_F(Window, ASaveThatFailsIsReported)
{
    open();
    chooser->saveName = dir.filePath("no/such/folder/x.xvr");
    ModalAnswer report(pressButton(QMessageBox::Ok, "x.xvr"));
    window->fileSaveAs();
    EXPECT_TRUE(report.answered());
    EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty());
    EXPECT_EQ(shownTitle(*window), titleOf("untitled"));
}

// A project that another window or program saved since it was opened here: Save asks before it
// writes over those changes (the last save no longer wins without a word).
TEST_F(Window, SaveAsksWhenTheFileChangedOnDisk)
{
    for (const char* name : {"small.xvr", "woofer_h0.frd", "woofer_h30.frd", "woofer.zma"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(QB_TEST_DATA "/project/") + name, dir.filePath(name)));
    const QString project = dir.filePath("small.xvr");
    open(project);
    edit();
    const QByteArray theirs = readFile(project) + "W 20 20 20 24\n";
    ASSERT_TRUE(writeFile(project, theirs));
    {
        ModalAnswer question(pressButton(QMessageBox::Cancel, "was changed on disk"));
        shortcut("Ctrl+S");
        EXPECT_TRUE(question.answered());
    }
    EXPECT_EQ(readFile(project), theirs) << "Cancel writes nothing";
    EXPECT_TRUE(window->document().isModified());
    {
        ModalAnswer question(pressButton(QMessageBox::Save, "was changed on disk"));
        shortcut("Ctrl+S");
        EXPECT_TRUE(question.answered());
    }
    EXPECT_NE(readFile(project), theirs);
    EXPECT_FALSE(window->document().isModified());
    // Saved here last: no question.
    edit();
    shortcut("Ctrl+S");
    EXPECT_EQ(window->statusBar()->currentMessage(), "File saved.");
}

// A Save As (Ctrl+A) that fails keeps the project's name: the title shows it and Ctrl+S
// writes to it.
TEST_F(Window, AFailedSaveAsKeepsTheName)
{
    const QString project = dir.filePath("p.xvr");
    open();
    chooser->saveName = project;
    window->fileSaveAs();

    chooser->saveName = dir.filePath("no/such/folder/x.xvr");
    {
        ModalAnswer report(pressButton(QMessageBox::Ok, "x.xvr"));
        shortcut("Ctrl+A");
        EXPECT_TRUE(report.answered());
    }
    EXPECT_EQ(shownTitle(*window), titleOf(project));
    EXPECT_EQ(window->document().path(), project);

    edit();
    window->statusBar()->clearMessage();
    shortcut("Ctrl+S");
    EXPECT_EQ(window->statusBar()->currentMessage(), "File saved.");
    EXPECT_TRUE(readFile(project).contains("W 1 1 0 3"));
    EXPECT_EQ(chooser->captions.size(), 2); // the first Save As and the failed one only
}

// A name typed without the extension gets ".xvr", so that the Open dialog shows the file; a
// file of that name is replaced only when the user agrees.
TEST_F(Window, SaveAsAddsTheExtension)
{
    ASSERT_TRUE(writeFile(dir.filePath("taken.xvr"), "kept\n"));
    const struct {
        const char* typed;
        const char* saved; // null: nothing saved
        QMessageBox::StandardButton replace; // answer to the question, NoButton: none asked
    } cases[] = {
        {"plain", "plain.xvr", QMessageBox::NoButton},
        {"named.xvr", "named.xvr", QMessageBox::NoButton},
        {"upper.XVR", "upper.XVR", QMessageBox::NoButton},
        {"version.2", "version.2.xvr", QMessageBox::NoButton},
        {"taken", nullptr, QMessageBox::No},
        {"taken", "taken.xvr", QMessageBox::Yes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        open();
        chooser->saveName = dir.filePath(c.typed);
        std::unique_ptr<ModalAnswer> question;
        if (c.replace != QMessageBox::NoButton)
            question = std::make_unique<ModalAnswer>(pressButton(c.replace, "taken.xvr already exists."));
        window->fileSaveAs();
        if (question) {
            EXPECT_TRUE(question->answered());
        }
        if (c.saved) {
            EXPECT_EQ(window->document().path(), dir.filePath(c.saved));
            EXPECT_TRUE(readFile(dir.filePath(c.saved)).startsWith("# v2.0.2 Quillborne File\n"));
        } else {
            EXPECT_EQ(shownTitle(*window), titleOf("untitled"));
            EXPECT_EQ(readFile(dir.filePath("taken.xvr")), "kept\n");
        }
        window.reset();
        doc.newProject();
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("plain")));
    EXPECT_FALSE(QFile::exists(dir.filePath("upper.XVR.xvr")));
}

TEST_F(Window, ClosingWithChangesCanBeCancelled)
{
    open();
    window->show();
    edit();
    {
        ModalAnswer cancel(pressButton(QMessageBox::Cancel));
        EXPECT_FALSE(window->close());
        EXPECT_TRUE(window->isVisible());
    }
    ModalAnswer discard(pressButton(QMessageBox::Discard));
    EXPECT_TRUE(window->close());
}

TEST_F(Window, NewProjectShowsTheInactiveNoticeAndOpenWindowsMakeTheRequest)
{
    open();
    window->fileNew();
    // Nothing was solved: inactive, with no reason to give.
    EXPECT_EQ(window->statusBar()->currentMessage(), "NETWORK INACTIVE");
    const RecalcRequest none = window->recalcRequest();
    EXPECT_FALSE(none.sumH || none.sumV || none.mapH || none.mapV || none.impedance);
    window->viewHFR();
    window->viewVFR();
    window->viewImp();
    window->viewGain();
    const RecalcRequest all = window->recalcRequest();
    EXPECT_TRUE(all.sumH && all.sumV && all.impedance);
    EXPECT_FALSE(all.mapH || all.mapV);
}

namespace {

// The rows of the view's middle, around its centre column, that hold blue text, grouped into
// runs of adjacent rows: the lines of the inactive notice (nothing else is drawn in its box).
std::vector<std::pair<int, int>> noticeLines(const QImage& img, int lineSpacing)
{
    const int cx = img.width() / 2;
    const int cy = img.height() / 2;
    std::vector<std::pair<int, int>> lines;
    for (int y = cy - 19; y < cy + lineSpacing + 14; ++y) {
        bool blue = false;
        for (int x = cx - 50; x <= cx + 50 && !blue; ++x) {
            const QColor c = img.pixelColor(x, y);
            blue = c.blue() > 150 && c.red() < 120 && c.green() < 120;
        }
        if (!blue)
            continue;
        if (!lines.empty() && lines.back().second == y - 1)
            lines.back().second = y;
        else
            lines.emplace_back(y, y);
    }
    return lines;
}

} // namespace

// A network drawn so that it cannot be solved says why: in the status bar and under the
// plots' inactive notice.
TEST_F(Window, InactiveNetworkShowsItsReason)
{
    open(QStringLiteral(QB_TEST_DATA "/project/small.xvr"));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->viewGain();
    PlotWindow* gain = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->windowTitle() == QLatin1String("Net Gain"))
            gain = qobject_cast<PlotWindow*>(w);
    }
    ASSERT_NE(gain, nullptr);
    gain->resize(700, 330);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(gain));
    ASSERT_TRUE(sim.solver.networkActive);
    const int lineSpacing = QFontMetrics(gain->view()->state().labelFont).lineSpacing();
    EXPECT_TRUE(noticeLines(gain->view()->grab().toImage(), lineSpacing).empty());

    // A wire drawn from one pin of R1 to the other, (3, 4) to (3, 6), puts both on one node.
    SchematicEditor& canvas = window->editor();
    QTest::mousePress(&canvas, Qt::LeftButton, Qt::ControlModifier, px(3, 4));
    QTest::mouseMove(&canvas, px(3, 4) + QPoint(2, 2));
    QTest::mouseMove(&canvas, px(3, 6));
    QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::ControlModifier, px(3, 6));
    QTest::keyRelease(&canvas, Qt::Key_Control);

    EXPECT_FALSE(sim.solver.networkActive);
    EXPECT_EQ(window->statusBar()->currentMessage(), "NETWORK INACTIVE: Same node number! (R1: both ends are joined)");
    EXPECT_EQ(gain->view()->state().inactiveReason, "Same node number! (R1: both ends are joined)");
    const QImage shot = gain->view()->grab().toImage();
    ASSERT_TRUE(shot.save(QStringLiteral(QB_SCREENSHOT_DIR "/inactive-reason.png")));
    // Two lines of blue text on the notice's white box: "[ NETWORK INACTIVE ]" and the reason.
    const std::vector<std::pair<int, int>> lines = noticeLines(shot, lineSpacing);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_LT(lines[0].second, shot.height() / 2 + 4);
    EXPECT_GT(lines[1].first, shot.height() / 2);
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2 - 18), QColor(Qt::white));

    // The project opened again (the drawn wire discarded): the notice and its reason are gone.
    chooser->openName = QStringLiteral(QB_TEST_DATA "/project/small.xvr");
    {
        ModalAnswer discard(pressButton(QMessageBox::Discard));
        ASSERT_TRUE(window->files().open());
    }
    EXPECT_TRUE(sim.solver.networkActive);
    EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty());
    EXPECT_TRUE(noticeLines(gain->view()->grab().toImage(), lineSpacing).empty());
}

TEST_F(Window, OpeningAWorkingProjectEndsTheInactiveNotice)
{
    open();
    chooser->openName = QStringLiteral(QB_TEST_DATA "/project/small.xvr");
    window->fileOpen();
    EXPECT_TRUE(sim.solver.networkActive);
    EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty());
}

TEST_F(Window, ScreenshotOfTheTwoWayExample)
{
    // As on a screen wide enough for one row of toolbars (the test screen is 800 pixels wide).
    appSettings().setValue(QStringLiteral("MainWindow/size"), QSize(900, 760));
    open(QStringLiteral(QB_EXAMPLES "/two-way/two-way.xvr"));
    window->resize(900, 760);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(model.parts.size(), 11u);
    const QImage shot = window->grab().toImage();
    ASSERT_TRUE(shot.save(QStringLiteral(QB_SCREENSHOT_DIR "/main-window.png")));
    // The schematic's background shows where no grid dot or item lies.
    const QPoint onCanvas = window->editor().mapTo(window.get(), QPoint(37, 37));
    EXPECT_EQ(shot.pixelColor(onCanvas), QColor("#f0eae5"));
}

namespace {

// Every file of a folder by name, with its content.
std::map<QString, QByteArray> folderFiles(const QString& path)
{
    std::map<QString, QByteArray> files;
    for (const QString& name : QDir(path).entryList(QDir::Files))
        files[name] = readFile(QDir(path).filePath(name));
    return files;
}

// Runs `quillborne-cli export project --out folder`; its exit status.
int cliExport(const QString& project, const QString& folder)
{
    QProcess p;
    p.start(QStringLiteral(QB_CLI), {"export", project, "--out", folder});
    if (!p.waitForFinished(60000))
        return -1;
    return p.exitCode();
}

// A copy of the small test project with its measurement files.
QWidget* plotWindowTitled(const char* title)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == QLatin1String(title))
            return w;
    return nullptr;
}

QString copySmallProject(const QTemporaryDir& dir)
{
    for (const char* name : {"small.xvr", "woofer_h0.frd", "woofer_h30.frd", "woofer.zma"})
        QFile::copy(QStringLiteral(QB_TEST_DATA "/project/") + name, dir.filePath(name));
    return dir.filePath("small.xvr");
}

} // namespace

// File, Export Curves writes the results as they are, an unsaved edit included, exactly as the
// command line writes them for the same project saved; a message gives the count and folder.
TEST_F(Window, ExportCurvesWritesWhatTheCommandLineWrites)
{
    const QString project = copySmallProject(dir);
    open(project);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(actionTexts(window->menuBar()->actions()[0]->menu()->actions()).mid(5),
              (QStringList{"|", "Export Curves...", "|", "Exit"}));

    // An unsaved edit: R1 selected and "+" pressed.
    QTest::mouseClick(&window->editor(), Qt::LeftButton, Qt::NoModifier, qbtest::px(3, 5));
    QTest::keyClick(&window->editor(), Qt::Key_Plus);
    ASSERT_TRUE(window->document().isModified());

    const QString gui = dir.filePath("gui");
    chooser->folderName = gui;
    QString message;
    ModalAnswer answer([&message](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        message = box->text();
        box->accept();
    });
    const int written = window->fileExportCurves();
    EXPECT_EQ(chooser->captions.last(), "Export Curves");
    const std::map<QString, QByteArray> exported = folderFiles(gui);
    ASSERT_GT(written, 3);
    EXPECT_EQ(static_cast<int>(exported.size()), written);
    EXPECT_EQ(message, QString("%1 curves written to %2").arg(written).arg(gui));

    // The file on disk still has the old value: the command line's curves differ ...
    ASSERT_EQ(cliExport(project, dir.filePath("before")), 0);
    EXPECT_NE(folderFiles(dir.filePath("before")), exported);
    // ... and once saved they are the same, byte for byte.
    window->fileSave();
    ASSERT_EQ(cliExport(project, dir.filePath("after")), 0);
    EXPECT_EQ(folderFiles(dir.filePath("after")), exported);

    // Cancelled: nothing written, no message.
    chooser->folderName.clear();
    EXPECT_EQ(window->fileExportCurves(), -1);
    EXPECT_EQ(answer.count(), 1u);
}

// A response file removed in the driver dialog takes its total along: the windows, Export
// Curves and the command line on the saved project all follow one rule.
TEST_F(Window, ARemovedResponseFileTakesItsTotalAlong)
{
    const QString project = copySmallProject(dir);
    open(project);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->viewHFR();
    ASSERT_TRUE(sim.resultStore.find("@H30") && sim.resultStore.find("@H30")->valid);
    // The chart shows the angle about to go.
    auto* hfr = qobject_cast<ResponseWindow*>(plotWindowTitled("Horizontal Frequency Response"));
    ASSERT_NE(hfr, nullptr);
    hfr->polarSelector()->setCurrentText(QStringLiteral("30"));
    ASSERT_EQ(hfr->polarSelector()->currentText(), QStringLiteral("30"));

    bool removed = false;
    qbtest::whenShown<QDialog>([&removed](QDialog& dlg) {
        auto* files = dlg.findChild<QTableWidget*>(QStringLiteral("files"));
        ASSERT_NE(files, nullptr);
        for (int row = 0; row < files->rowCount(); ++row)
            if (files->item(row, 2)->text().endsWith(QLatin1String("woofer_h30.frd")))
                files->selectRow(row);
        qbtest::whenShown<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
        dlg.findChild<QPushButton*>(QStringLiteral("btnRemoveSel"))->click();
        removed = files->rowCount() == 2;
        dlg.accept();
    });
    QTest::mouseDClick(&window->editor(), Qt::LeftButton, {}, qbtest::px(5, 8));
    EXPECT_TRUE(removed);
    const ResponseCurve* total = sim.resultStore.find("@H30");
    EXPECT_TRUE(!total || !total->valid) << "no total of a driver that has no H30 any more";
    // The selector offers the angles there are, and the chart shows them all again.
    EXPECT_EQ(hfr->polarSelector()->findText(QStringLiteral("30")), -1);
    EXPECT_EQ(hfr->polarSelector()->currentText(), QStringLiteral("ALL"));
    for (const DisplayBlock* b : hfr->view()->curves())
        EXPECT_TRUE(b->curve && b->curve->valid) << (b->curve ? b->curve->name.toStdString() : "");

    chooser->folderName = dir.filePath("gui");
    ModalAnswer written(pressButton(QMessageBox::Ok));
    ASSERT_GT(window->fileExportCurves(), 0);
    shortcut("Ctrl+S");
    ASSERT_EQ(cliExport(project, dir.filePath("cli")), 0);
    const std::map<QString, QByteArray> gui = folderFiles(dir.filePath("gui"));
    EXPECT_EQ(gui, folderFiles(dir.filePath("cli")));
    EXPECT_EQ(gui.count("_H30.frd"), 0u);
}

// File, Open Recent: the projects opened or saved last, newest first, kept in the settings;
// a file that is gone is dropped from the list with a note in the status bar.
TEST_F(Window, RecentProjects)
{
    const QString small = copySmallProject(dir); // with its measurement files
    QStringList paths;
    for (const char* name : {"a.xvr", "b.xvr", "c.xvr"}) {
        paths << dir.filePath(name);
        ASSERT_TRUE(QFile::copy(small, paths.last()));
    }
    open();
    auto* recent = window->findChild<QMenu*>("recentMenu");
    ASSERT_NE(recent, nullptr);
    Q_EMIT recent->aboutToShow();
    EXPECT_EQ(actionTexts(recent->actions()), QStringList{"No recent projects"});

    for (const QString& path : paths) {
        chooser->openName = path;
        window->fileOpen();
    }
    QSettings store = appSettings();
    EXPECT_EQ(settings::readRecentProjects(store), (QStringList{paths[2], paths[1], paths[0]}));

    ASSERT_TRUE(QFile::remove(paths[2]));
    Q_EMIT recent->aboutToShow();
    EXPECT_EQ(actionTexts(recent->actions()), (QStringList{"&1 b.xvr", "&2 a.xvr"}));
    EXPECT_EQ(recent->actions()[1]->toolTip(), paths[0]);
    EXPECT_TRUE(window->statusBar()->currentMessage().contains(paths[2]));
    EXPECT_EQ(settings::readRecentProjects(store), (QStringList{paths[1], paths[0]}));

    recent->actions()[1]->trigger();
    EXPECT_EQ(window->document().path(), paths[0]);
    EXPECT_EQ(shownTitle(*window), titleOf(paths[0]));
    EXPECT_EQ(settings::readRecentProjects(store), (QStringList{paths[0], paths[1]}));

    // Save As puts the new name first; the next start finds the list.
    chooser->saveName = dir.filePath("d.xvr");
    window->fileSaveAs();
    window.reset();
    open();
    EXPECT_EQ(settings::readRecentProjects(store), (QStringList{dir.filePath("d.xvr"), paths[0], paths[1]}));
}

// The title carries Qt's "[*]" after the file name: shown as "*" from the first edit until the
// project is saved, and the desktop's window title follows.
TEST_F(Window, TitleMarksUnsavedChanges)
{
    const QString project = copySmallProject(dir);
    open(project);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(window->windowTitle(), QString::fromLatin1(productString()) + " [" + project + "[*]]");
    EXPECT_EQ(window->windowHandle()->title(), titleOf(project));

    // Select R1 with a click and press "+": the resistance changes.
    SchematicEditor& canvas = window->editor();
    QTest::mouseClick(&canvas, Qt::LeftButton, Qt::NoModifier, qbtest::px(3, 5));
    ASSERT_EQ(canvas.selection().size(), 1u);
    QTest::keyClick(&canvas, Qt::Key_Plus);
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_EQ(window->windowHandle()->title(), QString::fromLatin1(productString()) + " [" + project + "*]");

    window->fileSave();
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_EQ(window->windowHandle()->title(), titleOf(project));

    // A "[*]" that is part of the file name is shown as it is.
    const QString odd = dir.filePath("odd[*].xvr");
    chooser->saveName = odd;
    window->fileSaveAs();
    EXPECT_EQ(window->windowHandle()->title(), titleOf(odd));
}

namespace {

// Drags the files onto w at pos and drops them, as a file manager does; whether the drag was
// taken.
bool dropFiles(QWidget* w, const QStringList& paths, QPoint pos)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    mime.setUrls(urls);
    QDragEnterEvent enter(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &drop);
    return drop.isAccepted();
}

} // namespace

// A project dropped anywhere on the main window (here on the schematic) is opened, after the
// question about unsaved changes; other files and several files at once are refused.
TEST_F(Window, DroppedProjectIsOpened)
{
    const QString project = copySmallProject(dir);
    open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    SchematicEditor* canvas = &window->editor();
    EXPECT_FALSE(dropFiles(canvas, {dir.filePath("woofer.zma")}, qbtest::px(2, 2)));
    EXPECT_FALSE(dropFiles(canvas, {project, project}, qbtest::px(2, 2)));

    edit();
    {
        ModalAnswer question(pressButton(QMessageBox::Cancel, "Save changes?"));
        EXPECT_TRUE(dropFiles(canvas, {project}, qbtest::px(2, 2)));
        EXPECT_TRUE(QTest::qWaitFor([&question] { return question.answered(); }, 5000));
    }
    EXPECT_TRUE(window->document().path().isEmpty());

    {
        ModalAnswer question(pressButton(QMessageBox::Discard));
        EXPECT_TRUE(dropFiles(canvas, {project}, qbtest::px(2, 2)));
        EXPECT_TRUE(QTest::qWaitFor([this, &project] { return window->document().path() == project; }, 5000));
    }
    EXPECT_EQ(model.parts.size(), 3u);
    EXPECT_EQ(shownTitle(*window), titleOf(project));
}

// Help: "Keyboard Shortcuts" shows the editor's table, "About Quillborne" the version and
// licence.
TEST_F(Window, HelpMenu)
{
    open();
    const QList<QAction*> menus = window->menuBar()->actions();
    ASSERT_FALSE(menus.isEmpty());
    EXPECT_EQ(menus.back()->text(), "&Help"); // the last menu, as everywhere
    const QList<QAction*> help = menus.back()->menu()->actions();
    EXPECT_EQ(actionTexts(help), (QStringList{"Keyboard Shortcuts", "About Quillborne"}));

    QStringList inputs, rows;
    ModalAnswer shortcuts([&inputs, &rows](QWidget* w) {
        auto* table = w->findChild<QTableWidget*>("shortcuts");
        for (int r = 0; table && r < table->rowCount(); ++r) {
            inputs << table->item(r, 0)->text();
            rows << "| " + table->item(r, 0)->text() + " | " + table->item(r, 1)->text() + " |";
        }
        w->grab().save(QStringLiteral(QB_SCREENSHOT_DIR "/keyboard-shortcuts.png"));
        static_cast<QDialog*>(w)->reject();
    });
    help[0]->trigger();
    EXPECT_TRUE(inputs.contains("Delete"));
    EXPECT_TRUE(inputs.contains("[+] / [-]"));
    EXPECT_TRUE(inputs.contains("Ctrl+Z, Ctrl+Shift+Z or Ctrl+Y (Edit menu, File toolbar)"));
    // The dialog shows the rows of the shortcut tables in docs/using.md as they are written there.
    const QStringList documented = QString::fromUtf8(readFile(QStringLiteral(QB_SHORTCUTS))).split('\n');
    for (const QString& row : rows)
        EXPECT_TRUE(documented.contains(row)) << row.toStdString();

    QString about;
    ModalAnswer aboutBox([&about](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        about = box->text();
        box->accept();
    });
    help[1]->trigger();
    EXPECT_TRUE(about.contains(QString("Quillborne ") + programVersion()));
    EXPECT_TRUE(about.contains("General Public License"));
}

// Tweak on the toolbar with nothing tweakable selected opens nothing and says why.
TEST_F(Window, TweakWithNothingTweakableSelectedSaysSo)
{
    open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto* toolbar = window->findChild<QToolBar*>(QStringLiteral("editToolbar"));
    ASSERT_NE(toolbar, nullptr);
    QWidget* tweak = toolbar->widgetForAction(window->editor().actTweak);
    ASSERT_NE(tweak, nullptr);
    ASSERT_TRUE(window->editor().selection().entries().empty());
    QTest::mouseClick(tweak, Qt::LeftButton);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(window->statusBar()->currentMessage(),
              "Nothing to tweak: select resistors, capacitors or inductors first.");
}

// The schematic fills a window larger than its grid, and keeps its grid size (with scroll bars)
// in a smaller one.
TEST_F(Window, TheSchematicFillsAnEnlargedWindow)
{
    open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto* area = qobject_cast<QScrollArea*>(window->centralWidget());
    ASSERT_NE(area, nullptr);
    SchematicEditor& canvas = window->editor();
    const QSize grid = canvas.sizeHint();
    window->resize(grid + QSize(400, 300));
    QCoreApplication::processEvents();
    EXPECT_GT(area->viewport()->width(), grid.width());
    EXPECT_EQ(canvas.size(), area->viewport()->size());
    EXPECT_TRUE(window->grab().save(QStringLiteral(QB_SCREENSHOT_DIR "/main-window-enlarged.png")));
    window->resize(400, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(canvas.size(), grid);
}

// Keys reach the schematic while a part is placed, also when a menu was left with Escape just
// before (the menu bar kept the keyboard then).
TEST_F(Window, SpaceAndEscapeReachThePartBeingPlacedAfterAMenuWasLeft)
{
    open();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    SchematicEditor& canvas = window->editor();
    QTest::mouseMove(&canvas, px(10, 10));
    QMenuBar* bar = window->menuBar();
    QAction* editMenu = bar->actions().value(1);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(editMenu).center());
    QTRY_VERIFY(editMenu->menu()->isVisible());
    QTest::keyClick(editMenu->menu(), Qt::Key_Escape);
    QTRY_VERIFY(!editMenu->menu()->isVisible());

    const auto typed = [](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
    };
    {
        ModalAnswer answer([](QWidget* w) {
            w->findChild<QLineEdit*>("value")->setText("6.8");
            w->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        });
        typed(Qt::Key_R, Qt::ControlModifier);
        ASSERT_TRUE(answer.answered());
    }
    // The closed value dialog gives the main window back its keyboard, as the desktop does.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTRY_COMPARE(QApplication::activeWindow(), window.get());
    QCursor::setPos(canvas.mapToGlobal(px(10, 10)));
    QTest::mouseMove(&canvas, px(10, 10));
    ASSERT_EQ(canvas.editMode(), ModePlacing);
    ASSERT_EQ(canvas.selection().size(), 1u);
    const auto* part = static_cast<const PartItem*>(canvas.selection().entries()[0].item);
    const int orientation = part->orientation;
    typed(Qt::Key_Space);
    EXPECT_NE(part->orientation, orientation);
    const std::size_t parts = model.parts.size();
    typed(Qt::Key_Escape);
    EXPECT_EQ(canvas.editMode(), ModeIdle);
    EXPECT_TRUE(canvas.selection().empty());
    EXPECT_EQ(model.parts.size(), parts); // nothing was put down
}

// The platform's file dialogs start in the open project's folder, then where one of their kind
// last chose, also after a restart.
TEST_F(Window, FileDialogsStartInTheProjectsFolderThenTheLastOneUsed)
{
    for (const char* folder : {"first", "second"})
        qb::test::copyFolder(QStringLiteral(QB_EXAMPLES "/two-way"), dir.filePath(folder));
    const QString first = dir.filePath("first/two-way.xvr");
    const QString second = dir.filePath("second/two-way.xvr");
    window = std::make_unique<MainWindow>(doc, first);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    // Each answer checks where the dialog started, then chooses `pick` (or cancels).
    const auto startsIn = [](const QString& folder, const QString& pick) {
        return [folder, pick](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog) {
                ADD_FAILURE() << "not a file dialog";
                w->close();
                return;
            }
            EXPECT_EQ(dialog->directory().absolutePath(), QDir(folder).absolutePath());
            if (pick.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(pick);
            QMetaObject::invokeMethod(dialog, "accept");
        };
    };
    QAction* openAction = window->menuBar()->actions().value(0)->menu()->actions().value(1);
    {
        ModalAnswer answer(startsIn(dir.filePath("first"), second));
        openAction->trigger();
        EXPECT_TRUE(answer.answered());
    }
    EXPECT_EQ(QFileInfo(doc.path()).absoluteFilePath(), QFileInfo(second).absoluteFilePath());
    {
        ModalAnswer answer(startsIn(dir.filePath("second"), QString()));
        openAction->trigger();
        EXPECT_TRUE(answer.answered());
    }
    // Data files have a memory of their own: the project's folder first.
    {
        ModalAnswer answer(startsIn(dir.filePath("second"), QString()));
        EXPECT_TRUE(dataFileChooser().openFileNames(window.get(), "Select file(s)", "*").isEmpty());
        EXPECT_TRUE(answer.answered());
    }
}
