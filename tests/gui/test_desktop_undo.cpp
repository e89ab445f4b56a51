// Undo and redo through the main window: edit sequences driven through the editor with real
// mouse and key events, then undone and redone with the shortcuts, and the unsaved-changes
// question following the undo stack's clean state.

#include "Document.h"
#include "desktop_support.h"

#include "MainWindow.h"
#include "Settings.h"
#include "FileCommands.h"
#include "ProjectFile.h"
#include "SchematicEditor.h"
#include "SchematicItems.h"
#include "SchematicModel.h"
#include "Simulation.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <complex>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Failures show texts as text.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace qb;
using qbtest::ModalAnswer;
using qbtest::px;

namespace {

const QString TwoWay = QStringLiteral(QB_EXAMPLES "/two-way/two-way.xvr");

// Clicks the OK of a dialog's button box.
void pressOk(QWidget* dialog) { dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click(); }

// Every curve of the three stores: whether it is valid, and its values.
struct Curves {
    std::map<std::string, std::pair<bool, std::vector<std::complex<double>>>> curves;
    bool operator==(const Curves& o) const { return curves == o.curves; }
    bool operator!=(const Curves& o) const { return !(*this == o); }
};
Curves curvesOf(const Simulation& sim)
{
    Curves all;
    const std::pair<const char*, const ResponseStore*> stores[] = {
        {"measured ", &sim.measurementStore}, {"result ", &sim.resultStore}, {"impedance ", &sim.impedanceStore}};
    for (const auto& [name, store] : stores) {
        for (const auto& [key, curve] : store->curves())
            all.curves[name + key] = {curve.valid, curve.values};
    }
    return all;
}

// Failure messages name the curves that differ, not their values.
void PrintTo(const Curves& c, std::ostream* os)
{
    *os << c.curves.size() << " curves:";
    for (const auto& [key, curve] : c.curves)
        *os << ' ' << key << (curve.first ? "" : " (invalid)");
}

// The edit sequences below drive the window through the fixture's helpers.
class Undo : public ::testing::Test {
public:
    void SetUp() override { settings::store().clear(); }

    // The main window on the two-way example, shown and active.
    void open(const QString& path = TwoWay)
    {
        window = std::make_unique<MainWindow>(doc, path);
        auto chooser = std::make_unique<qbtest::ScriptedChooser>();
        files = chooser.get();
        window->files().setFileChooser(std::move(chooser));
        window->resize(820, 760);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        projectDir = QFileInfo(path).absolutePath();
    }

    SchematicEditor& canvas() const { return window->editor(); }
    // Undo and Redo of the Edit menu.
    QAction* undoAction() const { return window->menuBar()->actions().value(1)->menu()->actions().value(0); }
    QAction* redoAction() const { return window->menuBar()->actions().value(1)->menu()->actions().value(1); }
    QUndoStack& stack() const { return window->document().undoStack(); }
    QByteArray text() const { return projectText(model, projectDir); }

    // Types a shortcut into the schematic, its window made active first (a closed dialog may
    // have left no window active, or the focus in one of its fields).
    void shortcut(const char* keys)
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        canvas().setFocus();
        EXPECT_TRUE(QTest::qWaitFor([this] { return QGuiApplication::focusObject() == &canvas(); }, 500));
        QTest::keySequence(&canvas(), QKeySequence(QString::fromLatin1(keys)));
    }

    void click(int row, int col, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(&canvas(), Qt::LeftButton, mods, px(row, col));
    }
    void doubleClick(int row, int col) { QTest::mouseDClick(&canvas(), Qt::LeftButton, {}, px(row, col)); }
    // Puts the mouse cursor over grid point (row, col) and moves the mouse there.
    void pointAt(int row, int col)
    {
        QCursor::setPos(canvas().mapToGlobal(px(row, col)));
        QTest::mouseMove(&canvas(), px(row, col));
    }
    void drag(int r0, int c0, int r1, int c1, Qt::KeyboardModifiers mods = {})
    {
        QTest::mousePress(&canvas(), Qt::LeftButton, mods, px(r0, c0));
        QTest::mouseMove(&canvas(), px(r0, c0) + QPoint(2, 2));
        QTest::mouseMove(&canvas(), px(r1, c1));
        QTest::mouseRelease(&canvas(), Qt::LeftButton, mods, px(r1, c1));
    }
    void key(int k) { QTest::keyClick(&canvas(), Qt::Key(k)); }

    QTemporaryDir dir;
    Document doc;
    SchematicModel& model = doc.itemsInHand();
    const Simulation& sim = doc.simulation();
    std::unique_ptr<MainWindow> window;
    qbtest::ScriptedChooser* files = nullptr;
    QString projectDir;
};

// The two-way example, by grid point: L1 (4, 7), C1 (5, 10), R1 (5, 16), C2 (7, 16), the woofer
// (5, 23); C3 (19, 7), L2 (20, 10), R2 (19, 16), R3 (20, 19), the tweeter (20, 23); the source
// (12, 2). Rows 9 to 16 right of column 5 are empty.
using Sequence = std::function<void(Undo&)>;

void placeResistor(Undo& t)
{
    ModalAnswer dialog([](QWidget* w) {
        w->findChild<QLineEdit*>("value")->setText("8.2");
        pressOk(w);
    });
    t.pointAt(12, 12);
    t.canvas().actResistor->trigger();
    t.pointAt(13, 12);
    t.click(13, 12);
}

// From the middle of the wire between C1 and R1 down: the clean-up splits that wire.
void drawWire(Undo& t)
{
    t.drag(4, 12, 12, 12, Qt::ControlModifier);
    QTest::keyRelease(&t.canvas(), Qt::Key_Control);
}

void moveResistor(Undo& t) { t.drag(20, 19, 14, 19); }

void rotateResistor(Undo& t)
{
    t.click(19, 16);
    t.pointAt(19, 16);
    t.key(Qt::Key_Space);
}

// A band over R2, R3, their wires and grounds.
void deleteBand(Undo& t)
{
    QTest::mousePress(&t.canvas(), Qt::LeftButton, {}, px(18, 15) - QPoint(5, 5));
    QTest::mouseMove(&t.canvas(), px(21, 20));
    QTest::mouseMove(&t.canvas(), px(23, 20) + QPoint(5, 5));
    QTest::mouseRelease(&t.canvas(), Qt::LeftButton, {}, px(23, 20) + QPoint(5, 5));
    t.key(Qt::Key_Delete);
}

void editResistor(Undo& t)
{
    ModalAnswer dialog([](QWidget* w) {
        w->findChild<QLineEdit*>("name")->setText("R9");
        w->findChild<QLineEdit*>("value")->setText("5.6");
        pressOk(w);
    });
    t.doubleClick(5, 16);
    EXPECT_TRUE(dialog.answered());
}

void placeLowPass(Undo& t)
{
    ModalAnswer dialog([](QWidget* w) {
        QTest::keyClick(w->findChild<QComboBox*>("filter"), Qt::Key_Down);
        QTest::keyClicks(w->findChild<QLineEdit*>("f0"), "3000");
        QTest::keyClicks(w->findChild<QLineEdit*>("Rnom"), "8");
        pressOk(w);
    });
    t.pointAt(12, 10);
    t.canvas().actLP->trigger();
    t.pointAt(9, 15);
    t.click(9, 15);
}

// Polarity, symbol and "Clear" (confirmed) in the woofer's dialog: its data leaves the stores.
void editWoofer(Undo& t)
{
    bool confirmed = false;
    ModalAnswer dialog([&confirmed](QWidget* w) {
        QTest::mouseClick(w->findChild<QCheckBox*>("polarity"), Qt::LeftButton);
        w->findChild<QRadioButton*>("midrange")->setChecked(true);
        // "Clear" asks first (inside this answer, so answered by a timer of its own).
        QTimer::singleShot(0, [&confirmed] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                confirmed = true;
                box->button(QMessageBox::Yes)->click();
            }
        });
        w->findChild<QPushButton*>("btnRemoveAll")->click();
        pressOk(w);
    });
    t.doubleClick(5, 23);
    EXPECT_TRUE(confirmed);
}

// Types text into the value field of a tweak row and takes it with Return.
void typeTweakValue(QWidget* dialog, int row, const char* text)
{
    QLineEdit* field = dialog->findChildren<QLineEdit*>("value").value(row);
    ASSERT_NE(field, nullptr);
    field->selectAll();
    QTest::keyClicks(field, QString::fromLatin1(text));
    QTest::keyClick(field, Qt::Key_Return);
}

// R1 and C1 selected, both sliders moved, C1 typed and moved in another span, OK.
void tweakTwo(Undo& t)
{
    t.click(5, 16);
    t.click(5, 10, Qt::ShiftModifier);
    ModalAnswer dialog([](QWidget* w) {
        const auto sliders = w->findChildren<QSlider*>("slider");
        ASSERT_EQ(sliders.size(), 2);
        for (int k = 0; k < 3; ++k)
            QTest::keyClick(sliders[0], Qt::Key_PageUp);
        QTest::keyClick(sliders[1], Qt::Key_PageDown);
        // A typed value and another slider span belong to the same session.
        typeTweakValue(w, 1, "5.6");
        auto* range = w->findChildren<QComboBox*>("range").value(1);
        ASSERT_NE(range, nullptr);
        QTest::keyClick(range, Qt::Key_Down);
        QTest::keyClick(sliders[1], Qt::Key_PageUp);
        pressOk(w);
    });
    t.canvas().actTweak->trigger();
    EXPECT_TRUE(dialog.answered());
}

void plusKey(Undo& t)
{
    t.click(5, 16);
    t.key(Qt::Key_Plus);
}

// R1 and C2 copied and pasted into the empty rows.
void copyPaste(Undo& t)
{
    t.click(5, 16);
    t.click(7, 16, Qt::ShiftModifier);
    t.shortcut("Ctrl+Shift+C");
    t.pointAt(11, 12);
    t.shortcut("Ctrl+V");
    t.pointAt(12, 12);
    t.click(12, 12);
}

// The woofer, its data with it.
void duplicateWoofer(Undo& t)
{
    t.click(5, 23);
    t.pointAt(11, 23);
    t.shortcut("Ctrl+Shift+D");
    t.pointAt(12, 23);
    t.click(12, 23);
}

void cutResistor(Undo& t)
{
    t.click(20, 19);
    t.shortcut("Ctrl+X");
}

} // namespace

// Each sequence of edits, undone with Ctrl+Z down to the bottom of the stack, gives back the
// saved project byte for byte and the curves the project had; redone with Ctrl+Y and
// Ctrl+Shift+Z, it gives the edited project byte for byte again.
TEST_F(Undo, EverySequenceUndoesToTheSavedProjectAndRedoesToTheEditedOne)
{
    const struct {
        const char* name;
        std::vector<Sequence> edits;
        QStringList steps; // the undo texts, last step first
    } cases[] = {
        {"place", {placeResistor}, {"&Undo Place R4"}},
        {"wire", {drawWire}, {"&Undo Draw Wire"}},
        {"move", {moveResistor}, {"&Undo Move"}},
        {"rotate", {rotateResistor}, {"&Undo Rotate"}},
        {"delete", {deleteBand}, {"&Undo Delete 5 items"}},
        {"edit dialog", {editResistor}, {"&Undo Edit R1"}},
        {"stock section", {placeLowPass}, {"&Undo Place Low-Pass Filter"}},
        {"driver dialog", {editWoofer}, {"&Undo Edit Woofer"}},
        {"tweak", {tweakTwo}, {"&Undo Tweak"}},
        {"plus key", {plusKey}, {"&Undo Increase R1"}},
        {"copy and paste", {copyPaste}, {"&Undo Paste 2 items"}},
        {"duplicate a driver", {duplicateWoofer}, {"&Undo Duplicate 1 item"}},
        {"cut", {cutResistor}, {"&Undo Cut 1 item"}},
        {"all in a row",
         {placeResistor, drawWire, editWoofer, moveResistor, tweakTwo, rotateResistor, placeLowPass, editResistor,
          deleteBand, plusKey},
         {"&Undo Increase R9", "&Undo Delete 2 items", "&Undo Edit R1", "&Undo Place Low-Pass Filter", "&Undo Rotate",
          "&Undo Tweak", "&Undo Move", "&Undo Edit Woofer", "&Undo Draw Wire", "&Undo Place R4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model.clear();
        open();
        const QByteArray saved = text();
        const Curves savedCurves = curvesOf(sim);
        ASSERT_FALSE(stack().canUndo());

        for (const Sequence& edit : c.edits)
            edit(*this);
        const QByteArray edited = text();
        const Curves editedCurves = curvesOf(sim);
        EXPECT_NE(edited, saved);
        ASSERT_EQ(stack().count(), c.steps.size());
        EXPECT_TRUE(window->document().isModified());

        const QAction* undo = undoAction();
        QStringList undone;
        for (int k = 0; k < 20 && stack().canUndo(); ++k) {
            undone << undo->text();
            shortcut("Ctrl+Z");
        }
        EXPECT_EQ(undone, c.steps);
        EXPECT_EQ(text(), saved);
        EXPECT_EQ(curvesOf(sim), savedCurves);
        EXPECT_FALSE(window->document().isModified());
        EXPECT_TRUE(model.drawList.size() > model.parts.size()); // recalculated with rebuild

        for (int k = 0; k < 20 && stack().canRedo(); ++k)
            shortcut(k % 2 ? "Ctrl+Shift+Z" : "Ctrl+Y");
        EXPECT_EQ(text(), edited);
        EXPECT_EQ(curvesOf(sim), editedCurves);
        window.reset();
    }
}

// A tweak undone gives back the values and every result curve exactly, the summed responses
// of an open response window included.
TEST_F(Undo, UndoingATweakRestoresValuesAndResultsExactly)
{
    open();
    window->viewHFR();
    const QByteArray saved = text();
    const Curves before = curvesOf(sim);
    tweakTwo(*this);
    ASSERT_EQ(stack().count(), 1);
    EXPECT_NE(curvesOf(sim), before);
    EXPECT_EQ(model.parts[3]->resistance.toStdString(), "8.43"); // R1: 6.8 * 1.24

    shortcut("Ctrl+Z");
    EXPECT_EQ(model.parts[3]->resistance.toStdString(), "6.8");
    EXPECT_EQ(text(), saved);
    EXPECT_EQ(curvesOf(sim), before);

    // Cancel leaves nothing to undo, even after the sliders moved.
    click(5, 16);
    ModalAnswer cancel([](QWidget* w) {
        QTest::keyClick(w->findChildren<QSlider*>("slider").value(0), Qt::Key_PageUp);
        typeTweakValue(w, 0, "22");
        static_cast<QDialog*>(w)->reject();
    });
    canvas().actTweak->trigger();
    EXPECT_TRUE(cancel.answered());
    EXPECT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().index(), 0);
    EXPECT_EQ(text(), saved);
}

// The question before New follows the clean state: undoing back to what was saved asks
// nothing, undoing past it asks again. The redo text names the step.
TEST_F(Undo, TheUnsavedChangesQuestionFollowsTheCleanState)
{
    // small.xvr: R1 at (3, 5), the woofer at (5, 8).
    for (const char* name : {"small.xvr", "woofer_h0.frd", "woofer_h30.frd", "woofer.zma"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(QB_TEST_DATA "/project/") + name, dir.filePath(name)));
    open(dir.filePath("small.xvr"));
    drag(3, 5, 10, 5);
    shortcut("Ctrl+S");
    EXPECT_FALSE(window->document().isModified());
    click(10, 5);
    pointAt(10, 5);
    key(Qt::Key_Space);
    EXPECT_TRUE(window->document().isModified());
    shortcut("Ctrl+Z");
    EXPECT_FALSE(window->document().isModified());
    EXPECT_EQ(redoAction()->text(), "&Redo Rotate");
    EXPECT_EQ(undoAction()->text(), "&Undo Move");
    {
        ModalAnswer unexpected([](QWidget* w) { static_cast<QMessageBox*>(w)->button(QMessageBox::Cancel)->click(); });
        ASSERT_TRUE(window->files().maybeSave());
        QTest::qWait(20);
        EXPECT_FALSE(unexpected.answered());
    }

    shortcut("Ctrl+Z"); // past the saved state
    EXPECT_TRUE(window->document().isModified());
    {
        ModalAnswer question([](QWidget* w) {
            auto* box = static_cast<QMessageBox*>(w);
            EXPECT_EQ(box->text(), "Save changes?");
            box->button(QMessageBox::Cancel)->click();
        });
        window->fileNew();
        EXPECT_TRUE(question.answered());
    }
    // Redone to the saved state, New asks nothing and empties the history.
    shortcut("Ctrl+Y");
    EXPECT_FALSE(window->document().isModified());
    window->fileNew();
    EXPECT_EQ(model.parts.size(), 1u);
    EXPECT_FALSE(stack().canUndo() || stack().canRedo());
    EXPECT_EQ(undoAction()->text(), "&Undo");
    EXPECT_FALSE(undoAction()->isEnabled());
}

// Undo while a new item follows the mouse discards it first; a failed Open keeps the project
// and its steps; Escape while placing records nothing.
TEST_F(Undo, UndoWhilePlacingAndAfterAFailedOpen)
{
    open();
    const QByteArray saved = text();
    moveResistor(*this);
    const QByteArray moved = text();

    pointAt(12, 12);
    canvas().actGround->trigger();
    pointAt(13, 13);
    key(Qt::Key_Escape);
    EXPECT_EQ(stack().count(), 1);

    canvas().actGround->trigger();
    pointAt(14, 14);
    ASSERT_EQ(canvas().editMode(), ModePlacing);
    shortcut("Ctrl+Z");
    EXPECT_EQ(canvas().editMode(), ModeIdle);
    EXPECT_TRUE(canvas().selection().empty());
    EXPECT_EQ(text(), saved);
    click(14, 14); // nothing is placed any more
    EXPECT_EQ(text(), saved);
    shortcut("Ctrl+Y");
    EXPECT_EQ(text(), moved);

    // The Edit menu names both steps; a picture of it to look at.
    QMenu* edit = window->menuBar()->actions().value(1)->menu();
    edit->popup(window->mapToGlobal(QPoint(40, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(edit));
    EXPECT_EQ(undoAction()->text(), "&Undo Move");
    EXPECT_TRUE(edit->grab().save(QStringLiteral(QB_SCREENSHOT_DIR "/edit-menu.png")));
    edit->hide();

    const QString notes = dir.filePath("notes.xvr");
    QFile f(notes);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("my notes\n");
    f.close();
    files->openName = notes;
    ModalAnswer answers({[](QWidget* w) { static_cast<QMessageBox*>(w)->button(QMessageBox::Discard)->click(); },
                         [](QWidget* w) { static_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click(); }});
    window->fileOpen();
    EXPECT_EQ(answers.count(), 2u);
    EXPECT_EQ(text(), moved);
    EXPECT_EQ(stack().count(), 1);
    EXPECT_TRUE(window->document().isModified());
    shortcut("Ctrl+Z");
    EXPECT_EQ(text(), saved);
    EXPECT_FALSE(window->document().isModified());
}

// Copies keep their values and take labels of their own; a driver's copy gets its data under a
// numbered name and a colour of its own. Escape discards a paste; another program's clipboard
// gives nothing to paste.
TEST_F(Undo, CopiesKeepValuesAndTakeNamesOfTheirOwn)
{
    open();
    const auto part = [this](const char* label) -> const PartItem* {
        for (const auto& p : model.parts)
            if (p->label == QLatin1String(label))
                return p.get();
        return nullptr;
    };
    QStringList edit;
    for (const QAction* a : window->menuBar()->actions().value(1)->menu()->actions())
        edit << (a->isSeparator() ? QStringLiteral("|") : a->text() + ' ' + a->shortcut().toString());
    EXPECT_EQ(edit.mid(2),
              (QStringList{"|", "Cu&t Ctrl+X", "&Copy Ctrl+Shift+C", "&Paste Ctrl+V", "D&uplicate Ctrl+Shift+D"}));

    copyPaste(*this);
    ASSERT_TRUE(part("R4") && part("C4"));
    EXPECT_EQ(part("R4")->resistance, QStringLiteral("6.8"));
    EXPECT_EQ(part("C4")->capacitance, QStringLiteral("10"));
    EXPECT_EQ(part("R4")->row, 12);
    EXPECT_EQ(part("R1")->row, 5);

    duplicateWoofer(*this);
    const auto* copy = static_cast<const DriverItem*>(part("Woofer_2"));
    const auto* woofer = static_cast<const DriverItem*>(part("Woofer"));
    ASSERT_TRUE(copy && woofer);
    EXPECT_NE(copy->color, woofer->color);
    EXPECT_EQ(copy->hFiles, woofer->hFiles);
    std::size_t measured = 0;
    for (const auto& [key, curve] : sim.measurementStore.curves()) {
        if (key.rfind("Woofer@", 0) != 0)
            continue;
        const ResponseCurve* copied = sim.measurementStore.find("Woofer_2" + key.substr(6));
        ASSERT_NE(copied, nullptr) << key;
        EXPECT_EQ(copied->values, curve.values) << key;
        EXPECT_EQ(copied->colour, copy->color) << key;
        ++measured;
    }
    EXPECT_GT(measured, 5u);

    // Escape while a paste follows the mouse: nothing is added, the labels are free again.
    const QByteArray before = text();
    pointAt(14, 12);
    shortcut("Ctrl+V");
    ASSERT_EQ(canvas().editMode(), ModePlacing);
    EXPECT_TRUE(model.labels.count(QStringLiteral("R5")));
    key(Qt::Key_Escape);
    EXPECT_EQ(canvas().editMode(), ModeIdle);
    EXPECT_FALSE(model.labels.count(QStringLiteral("R5")));
    EXPECT_EQ(text(), before);

    // Another program's text on the clipboard: nothing to paste.
    QGuiApplication::clipboard()->setText(QStringLiteral("not ours"));
    QString notice;
    QObject::connect(&canvas(), &SchematicEditor::notice, [&notice](const QString& t) { notice = t; });
    shortcut("Ctrl+V");
    EXPECT_EQ(canvas().editMode(), ModeIdle);
    EXPECT_EQ(notice, QStringLiteral("Nothing to paste: copy parts or wires first."));
}
