/*
 * Drives the driver, format, import and placement dialogs as a user would and checks what they
 * leave in their own stores, in the schematic items and in the simulation. File dialogs are
 * replaced by a chooser with queued answers, so a test fills the queue before it clicks a button
 * that asks for a path. Modal dialogs block the call that opens them, so the code that operates
 * them is registered with whenShown beforehand and runs inside that call. Driver dialog tests
 * share a fixture with a temporary working directory, while the format and import tests build
 * their own state. The current directory, the installed chooser, the remembered gates and the
 * stored settings outlive a single dialog, so tests set or restore them.
 */
#include "Document.h"
#include "MainWindow.h"
#include "ProjectFile.h"
#include "Simulation.h"
#include "DataFileChooser.h"
#include "DriverDialog.h"
#include "FormatDialog.h"
#include "ImportDialog.h"
#include "ResponseView.h"
#include "ImpedanceView.h"
#include "PlacementDialog.h"
#include "Settings.h"
#include "TimeView.h"
#include "dialog_helpers.h"
#include "SchematicItems.h"
#include "SchematicEditor.h"
#include "SchematicModel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRubberBand>
#include <QSettings>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <cmath>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>

using namespace qb;
using qbtest::child;
using qbtest::whenShown;

namespace {

// Answers the file dialogs with prepared paths, one answer per call.
class ScriptedChooser : public DataFileChooser {
public:
    // The multi-file request gets the whole next answer. The two single-path requests take its
    // first entry, and value(0) turns an empty list into an empty QString, which is also what a
    // cancelled Qt file dialog gives.
    QStringList openFileNames(QWidget*, const QString&, const QString&) override { return next(); }
    QString openFileName(QWidget*, const QString&, const QString&) override { return next().value(0); }
    QString saveFileName(QWidget*, const QString&, const QString&) override { return next().value(0); }

    // One inner list per dialog, in the order the dialogs are opened: {{a, b}, {c}} gives a and b
    // to the first and c to the second. Assigning the member drops whatever an earlier step left
    // unused.
    std::vector<QStringList> answers;

private:
    QStringList next()
    {
        // A used-up queue answers like a cancelled dialog, so an unexpected request gets an empty
        // list and not the front of an empty vector.
        if (answers.empty())
            return {};
        // Copied before the erase, because front() refers to the element that the erase destroys.
        QStringList a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
};

// Has to be called before the click that raises the question, since the modal box holds that click
// until Yes is pressed. It fits boxes with a Yes button only: button() returns null for a standard
// button the box doesn't have. Each removal in the tests registers its own answer.
void answerYes()
{
    whenShown<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
}

// Finds the button by object name and sends it real mouse events, so a disabled button doesn't
// react, just as for a user. A failed lookup is skipped here and not dereferenced; the
// expectations after the click then show that nothing happened.
void click(QWidget& parent, const char* name)
{
    if (auto* b = child<QPushButton>(parent, name))
        QTest::mouseClick(b, Qt::LeftButton);
}

// Keeps a picture of the dialog for the documentation and for looking at what is drawn.
void saveScreenshot(QWidget& w, const char* name)
{
    // mkpath also succeeds when the directory is already there, so each screenshot can ask for it.
    // save() picks the image format from the suffix of the name, hence the ".png" in the callers'
    // names.
    QDir().mkpath(QStringLiteral(QB_SCREENSHOTS));
    EXPECT_TRUE(w.grab().save(QDir(QStringLiteral(QB_SCREENSHOTS)).filePath(QLatin1String(name))));
}

// A pointer move delivered to w itself: QTest moves the platform cursor, which under stacked
// modal dialogs may land on another window.
void moveMouse(QWidget* w, QPoint pos, Qt::MouseButtons buttons)
{
    // pos is in w's own coordinates and the global position is derived from it, so both agree for
    // the receiver. A move carries NoButton as its button, while the buttons held down go into the
    // next argument. sendEvent delivers at once, so the effect can be checked on the next line.
    QMouseEvent move(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// Drags the gate marker at column fromX of the time view to column toX.
void dragMarker(TimeView* time, int fromX, int toX)
{
    const int y = time->height() / 2;
    // The hover without a button makes the view pick a marker: gateDrag() must name one before the
    // press. The press then starts the drag, the move with the left button held carries the marker
    // to toX, and the release ends it. Leaving out the hover would press on a view that has no
    // marker picked.
    moveMouse(time, QPoint(fromX, y), Qt::NoButton);
    EXPECT_NE(time->gateDrag(), GateDrag::None) << "no marker at column " << fromX;
    QTest::mousePress(time, Qt::LeftButton, {}, QPoint(fromX, y));
    moveMouse(time, QPoint(toX, y), Qt::LeftButton);
    QTest::mouseRelease(time, Qt::LeftButton, {}, QPoint(toX, y));
}

// Clicks the cell at (row, col), the way a user picks a row.
void clickCell(QTableWidget* t, int row, int col)
{
    // A failed ASSERT returns from this helper only, not from the calling test, but it keeps the
    // null item from being dereferenced below.
    ASSERT_NE(t->item(row, col), nullptr);
    // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to the
    // table, whose headers and frame would shift the point.
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(t->item(row, col)).center());
}

// The 100 ms at 48 kHz of the default 17 columns: an impulse at 1 ms in every channel.
QByteArray impulseBatch()
{
    QByteArray batch;
    for (int line = 0; line < 4801; ++line) {
        const char* v = line == 48 ? "1" : "0";
        for (int col = 0; col < 17; ++col)
            batch += QByteArray(v) + (col < 16 ? "," : "\n");
    }
    return batch;
}

// The share of w's pixels, as drawn now, that have the given colour.
double colourShare(QWidget* w, const QColor& colour)
{
    // grab() renders the widget afresh, and a pixel counts only when its colour matches exactly.
    // Edge pixels blended by antialiasing are left out, so the share of a thin line can come out
    // lower than its drawn width suggests.
    const QImage image = w->grab().toImage();
    long count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).rgb() == colour.rgb();
    return double(count) / (double(image.width()) * image.height());
}

// Gives one entry per row: a cell without an item becomes an empty string, so comparing with an
// expected list also checks the number of rows.
QStringList column(QTableWidget* t, int col)
{
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r)
        out << (t->item(r, col) ? t->item(r, col)->text() : QString());
    return out;
}

// A working directory of its own holding the project's measurement files; the driver keeps
// paths relative to it.
class DriverDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // After a fatal failure here GoogleTest skips the test body but still runs TearDown.
        ASSERT_TRUE(m_dir.isValid());
        // The current directory belongs to the whole process. It is remembered before the change
        // so that TearDown can put it back for the tests that follow.
        m_oldCwd = QDir::currentPath();
        const QDir data(QStringLiteral(QB_TEST_DATA "/project"));
        for (const char* name : {"woofer_h0.frd", "woofer_h30.frd", "woofer.zma"})
            ASSERT_TRUE(
                QFile::copy(data.filePath(QString::fromLatin1(name)), m_dir.filePath(QString::fromLatin1(name))));
        write("notes.frd", "100 80 0\n1000 80 0\n");
        write("broken_h45.frd", "100 80 0\n200 81\n");
        // From here on a file of the temporary directory can be named without its folder: tests
        // pass absolute paths and expect entries such as "woofer_h0.frd".
        QDir::setCurrent(m_dir.path());
        // Installs a pointer to a member of the fixture, so it must be withdrawn before the
        // fixture is destroyed.
        setDataFileChooser(&chooser);
        // The curve keys in these tests start with this label, as in "woofer@Meas@H0".
        driver.label = QStringLiteral("woofer");
        driver.color = Qt::blue;
    }
    void TearDown() override
    {
        // Runs after each test, also after a failed one, while the chooser member still exists.
        setDataFileChooser(nullptr);
        // Leaves the temporary directory before m_dir's destructor deletes it; some platforms
        // refuse to remove a directory that is the current one.
        QDir::setCurrent(m_oldCwd);
    }

    // Opening with WriteOnly truncates, so writing to an existing name replaces the file; one test
    // overwrites woofer.zma this way. The QFile closes when the function returns, so the text is
    // complete on disk before a dialog reads it.
    void write(const char* name, const QByteArray& text)
    {
        QFile f(m_dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // Deletes the directory with its contents when the fixture is destroyed, which comes after
    // TearDown.
    QTemporaryDir m_dir;
    QString m_oldCwd;
    ScriptedChooser chooser;
    // GoogleTest builds a new fixture object for each TEST_F, so curves put into these stores
    // never reach another test.
    Simulation sim;
    DriverItem driver;
};

TEST_F(DriverDialogTest, OpeningWithoutDataShowsEmptyPreviewsAtTheDefaultRanges)
{
    DriverDialog dlg(nullptr, sim);
    dlg.setDriver(driver);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Edit Driver - woofer"));
    // The size is compared exactly, so a change of the dialog's default layout shows up here.
    EXPECT_EQ(dlg.size(), QSize(554, 566));
    EXPECT_TRUE(child<QPushButton>(dlg, "btnLoadIRB")->isEnabled());
    // The ranges are whole numbers that a double holds exactly, so they can be compared with
    // EXPECT_EQ.
    EXPECT_EQ(dlg.viewH()->state().ampMin, 40.0);
    EXPECT_EQ(dlg.viewH()->state().ampMax, 110.0);
    EXPECT_EQ(dlg.impView()->state().ampMax, 105.0);
    EXPECT_EQ(child<QTableWidget>(dlg, "files")->rowCount(), 0);
}

TEST_F(DriverDialogTest, AddsAndRemovesResponseAndImpedanceFiles)
{
    DriverDialog dlg(nullptr, sim);
    dlg.setDriver(driver);
    auto* files = child<QTableWidget>(dlg, "files");
    ASSERT_NE(files, nullptr);

    // A name without an angle reads as 0 degrees, with a note; the file of 0 degrees after it
    // replaces its curve.
    chooser.answers = {{path("notes.frd"), path("woofer_h0.frd"), path("woofer_h30.frd")}, {path("woofer.zma")}};
    // The clicks use up the queue in order: the response button takes the list of three, the
    // impedance button the single file.
    click(dlg, "btnLoadHFR");
    click(dlg, "btnLoadImp");
    // Absolute paths were handed in, yet the list holds bare names, because paths are kept
    // relative to the working directory.
    EXPECT_EQ(dlg.hFiles(), QStringList({"notes.frd", "woofer_h0.frd", "woofer_h30.frd"}));
    EXPECT_TRUE(dlg.frStore().contains("woofer@Meas@H0"));
    EXPECT_TRUE(dlg.frStore().contains("woofer@Meas@H30"));
    // Three files but two curves: notes.frd and woofer_h0.frd share the key "woofer@Meas@H0", and
    // woofer_h30.frd has its own.
    EXPECT_EQ(dlg.frStore().size(), 2u);
    EXPECT_TRUE(dlg.impStore().contains("woofer@Imp"));
    EXPECT_EQ(column(files, 1), QStringList({"H-FR", "H-FR", "H-FR", "IMP"}));
    EXPECT_EQ(column(files, 0), QStringList({"0", "1", "2", "3"}));
    // The note sits in the tooltip of the file name in column 2. It is a remark and not an error,
    // so the name must not turn red as that of an unreadable file does.
    EXPECT_TRUE(files->item(0, 2)->toolTip().contains(QStringLiteral("read as 0 degrees")))
        << files->item(0, 2)->toolTip().toStdString();
    EXPECT_NE(files->item(0, 2)->foreground().color(), Qt::red);
    EXPECT_TRUE(files->item(1, 2)->toolTip().isEmpty());
    EXPECT_EQ(int(dlg.viewH()->curves().size()), 2);
    EXPECT_EQ(int(dlg.impView()->curves().size()), 1);
    saveScreenshot(dlg, "driver-dialog.png");

    // Removing the selected 30-degree row and the impedance row.
    files->clearSelection();
    // setSelected adds to the selection, so both rows end up selected and go in one removal. Only
    // the type cell of a row is selected, which must be enough to remove the whole row.
    for (int r = 0; r < files->rowCount(); ++r) {
        if (files->item(r, 2)->text() == QLatin1String("woofer_h30.frd")
            || files->item(r, 1)->text() == QLatin1String("IMP"))
            files->item(r, 1)->setSelected(true);
    }
    answerYes();
    click(dlg, "btnRemoveSel");
    EXPECT_EQ(dlg.hFiles(), QStringList({"notes.frd", "woofer_h0.frd"}));
    EXPECT_FALSE(dlg.frStore().contains("woofer@Meas@H30"));
    EXPECT_TRUE(dlg.impFile().isEmpty());
    EXPECT_TRUE(dlg.impStore().empty());
    EXPECT_EQ(column(files, 1), QStringList({"H-FR", "H-FR"}));

    // "Clear" empties everything but leaves the rows until the next fill.
    answerYes();
    click(dlg, "btnRemoveAll");
    EXPECT_TRUE(dlg.hFiles().isEmpty());
    EXPECT_TRUE(dlg.frStore().empty());
    EXPECT_EQ(files->rowCount(), 2);
    // item() returns null for a cell without an item even when its row exists, which tells an
    // emptied table from a removed row.
    EXPECT_EQ(files->item(0, 1), nullptr);
}

TEST_F(DriverDialogTest, TheSameFileTwiceGivesOneCurveAndTwoRowsRemovedTogether)
{
    DriverDialog dlg(nullptr, sim);
    dlg.setDriver(driver);
    auto* files = child<QTableWidget>(dlg, "files");
    // Two queue entries, one for each click, and not one list with the file twice, so the second
    // load meets a table and a store that already hold it.
    chooser.answers = {{path("woofer_h0.frd")}, {path("woofer_h0.frd")}};
    click(dlg, "btnLoadHFR");
    click(dlg, "btnLoadHFR");
    EXPECT_EQ(files->rowCount(), 2);
    EXPECT_EQ(dlg.frStore().size(), 1u);
    // Only the first of the two rows is selected. Both must go, because they name the same file
    // and a row left behind would list a curve that no longer exists.
    files->item(0, 1)->setSelected(true);
    answerYes();
    click(dlg, "btnRemoveSel");
    EXPECT_EQ(files->rowCount(), 0);
    EXPECT_TRUE(dlg.frStore().empty());
}

TEST_F(DriverDialogTest, AnUnreadableFileIsListedAndMarked)
{
    DriverDialog dlg(nullptr, sim);
    dlg.setDriver(driver);
    chooser.answers = {{path("woofer_h0.frd"), path("broken_h45.frd")}};
    click(dlg, "btnLoadHFR");
    auto* files = child<QTableWidget>(dlg, "files");
    // Fatal on purpose: the items of both rows are dereferenced below.
    ASSERT_EQ(files->rowCount(), 2);
    const QTableWidgetItem* good = files->item(0, 2);
    const QTableWidgetItem* bad = files->item(1, 2);
    ASSERT_EQ(bad->text(), QStringLiteral("broken_h45.frd"));
    EXPECT_TRUE(good->toolTip().isEmpty());
    // Compared with the readable row and not with a fixed colour, so only the difference between
    // the two matters here.
    EXPECT_NE(bad->foreground().color(), good->foreground().color());
    EXPECT_TRUE(bad->toolTip().startsWith(QStringLiteral("broken_h45.frd:2:"))) << bad->toolTip().toStdString();
}

TEST_F(DriverDialogTest, CancelChangesNothingAndOkCopiesTheCurves)
{
    // Another driver whose name begins with this one's keeps its curves.
    sim.measurementStore.curve("woofer2@Meas@H0").kind = CurveKind::MeasH;

    chooser.answers = {{path("woofer_h0.frd")}};
    // The click loads the curve into the dialog's own store. Rejecting afterwards must leave both
    // the simulation and the driver as they were, and openDriverDialog returns an empty optional.
    whenShown([](QDialog& dlg) {
        click(dlg, "btnLoadHFR");
        dlg.reject();
    });
    EXPECT_FALSE(openDriverDialog(nullptr, driver, sim).has_value());
    EXPECT_FALSE(sim.measurementStore.contains("woofer@Meas@H0"));
    EXPECT_TRUE(driver.hFiles.isEmpty());

    // Replaces the queue for the second opening. The response button takes two files this time,
    // which gives the angles 0 and 30 checked at the end.
    chooser.answers = {{path("woofer_h0.frd"), path("woofer_h30.frd")}, {path("woofer.zma")}};
    whenShown([](QDialog& dlg) {
        EXPECT_EQ(child<QTableWidget>(dlg, "files")->rowCount(), 0) << "reopening starts from the driver";
        click(dlg, "btnLoadHFR");
        click(dlg, "btnLoadImp");
        // The polarity box and the tweeter choice come back below as the polarity '-' and the
        // symbol 2.
        QTest::mouseClick(child<QCheckBox>(dlg, "polarity"), Qt::LeftButton);
        child<QRadioButton>(dlg, "tweeter")->setChecked(true);
        dlg.accept();
    });
    // An accepted dialog returns its result as a value, and applyDriverEdit is the step that
    // carries it into the driver and the stores. Code that uses the dialog has to do both.
    const std::optional<DriverEdit> edit = openDriverDialog(nullptr, driver, sim);
    ASSERT_TRUE(edit.has_value());
    applyDriverEdit(driver, sim, *edit);
    EXPECT_TRUE(sim.measurementStore.contains("woofer@Meas@H0"));
    EXPECT_TRUE(sim.measurementStore.contains("woofer@Meas@H30"));
    EXPECT_TRUE(sim.impedanceStore.contains("woofer@Imp"));
    // "woofer" is a string prefix of "woofer2", so replacing the driver's old curves has to match
    // the name up to the "@". Matching the bare name would delete this curve as well.
    EXPECT_TRUE(sim.measurementStore.contains("woofer2@Meas@H0"));
    EXPECT_EQ(sim.measurementStore.anglesH.labels, std::vector<std::string>({"0", "30"}));
    EXPECT_EQ(driver.hFiles, QStringList({"woofer_h0.frd", "woofer_h30.frd"}));
    EXPECT_EQ(driver.impFile, QStringLiteral("woofer.zma"));
    EXPECT_EQ(driver.polarity, '-');
    EXPECT_EQ(driver.symbol, 2);
}

TEST_F(DriverDialogTest, AChosenColourRecoloursTheDriversCurves)
{
    // Seeds three curves of this driver, one in each store, and one of another driver. The new
    // colour has to reach all three stores and stop at the driver's name.
    sim.measurementStore.curve("woofer@Meas@H0").kind = CurveKind::MeasH;
    sim.resultStore.curve("woofer@NetGain").kind = CurveKind::NetGain;
    sim.impedanceStore.curve("woofer@Imp").kind = CurveKind::MeasImpedance;
    sim.resultStore.curve("tweeter@NetGain").kind = CurveKind::NetGain;
    const QColor picked(10, 200, 30);
    // Two nested dialogs: the inner callback is registered while the driver dialog is open, before
    // the click that raises the colour dialog. Once that is accepted the click returns and the
    // label can be checked.
    whenShown([picked](QDialog& dlg) {
        whenShown<QColorDialog>([picked](QColorDialog& colours) {
            colours.setCurrentColor(picked);
            colours.accept();
        });
        click(dlg, "btnSelectColor");
        // The label shows the new colour before the driver dialog is accepted, so it reflects the
        // dialog's own state and not the driver's.
        EXPECT_EQ(child<QLabel>(dlg, "colorLabel")->palette().color(QPalette::Window), picked);
        dlg.accept();
    });
    const std::optional<DriverEdit> edit = openDriverDialog(nullptr, driver, sim);
    ASSERT_TRUE(edit.has_value());
    applyDriverEdit(driver, sim, *edit);
    EXPECT_EQ(driver.color, picked);
    EXPECT_EQ(sim.measurementStore.find("woofer@Meas@H0")->colour, picked);
    EXPECT_EQ(sim.resultStore.find("woofer@NetGain")->colour, picked);
    EXPECT_EQ(sim.impedanceStore.find("woofer@Imp")->colour, picked);
    EXPECT_NE(sim.resultStore.find("tweeter@NetGain")->colour, picked);
    EXPECT_TRUE(sim.measurementStore.contains("woofer@Meas@H0")) << "no data change: curves stay";
}

TEST_F(DriverDialogTest, ConvertWritesIntoTheProjectFolderAndAddsTheResult)
{
    QTemporaryDir project;
    ASSERT_TRUE(project.isValid());
    DriverDialog dlg(nullptr, sim);
    // The second argument is the project's folder. It differs from the working directory here,
    // which shows that the converted file goes to the former.
    dlg.setDriver(driver, project.path());
    chooser.answers = {{QStringLiteral(QB_TEST_DATA "/convert/comma_dot.csv")}};
    QString report;
    // report is captured by reference and lives outside the callback, so the text can still be
    // read after the box is gone. Accepting the box lets the click below return.
    whenShown<QMessageBox>([&report](QMessageBox& box) {
        report = box.text();
        box.accept();
    });
    click(dlg, "btnConvert");
    EXPECT_TRUE(QFile::exists(project.filePath(QStringLiteral("comma_dot_h0.frd"))));
    EXPECT_TRUE(report.contains(QStringLiteral("comma_dot"))) << report.toStdString();
    ASSERT_EQ(dlg.hFiles().size(), 1);
    // Only the end of the path is compared, because the file doesn't lie in the working directory
    // and its stored path can carry folders.
    EXPECT_TRUE(dlg.hFiles().first().endsWith(QStringLiteral("comma_dot_h0.frd")));
    EXPECT_TRUE(dlg.frStore().contains("woofer@Meas@H0"));
}

// Files without angle columns converted from the dialog are at the angle their name holds; a
// name without a number gives 0.
TEST_F(DriverDialogTest, ConvertTakesTheAngleFromTheFileName)
{
    const QString source = QStringLiteral(QB_TEST_DATA "/convert/comma_dot.csv");
    const QString semicolons = QStringLiteral(QB_TEST_DATA "/convert/semicolon_comma.csv");
    // Two sources under three names, chosen so that the angles are 7, 15 and, for the name without
    // a number, 0.
    ASSERT_TRUE(QFile::copy(source, path("test_h7.csv")));
    ASSERT_TRUE(QFile::copy(semicolons, path("woofer_h15_semicolon.txt")));
    ASSERT_TRUE(QFile::copy(source, path("plain.csv")));
    DriverDialog dlg(nullptr, sim);
    dlg.setDriver(driver, m_dir.path());
    chooser.answers = {{path("test_h7.csv"), path("woofer_h15_semicolon.txt"), path("plain.csv")}};
    // One box is answered for three files, as the conversion reports them together.
    whenShown<QMessageBox>([](QMessageBox& box) { box.accept(); });
    click(dlg, "btnConvert");
    EXPECT_EQ(dlg.hFiles().size(), 3);
    // The labels are in numeric order, neither in that of the files (7, 15, 0) nor in text order,
    // which would put "15" before "7".
    EXPECT_EQ(dlg.frStore().anglesH.labels, std::vector<std::string>({"0", "7", "15"}));
    for (const char* angle : {"0", "7", "15"}) {
        const ResponseCurve* c = dlg.frStore().find(keys::measured("woofer", Plane::H, angle));
        ASSERT_NE(c, nullptr) << angle;
        // The stored value is a linear magnitude relative to 80 dB: a level of 86.25 dB gives
        // 10^(6.25 / 20), about 2.0535. The same check for each angle shows that the comma and the
        // semicolon layouts are read alike.
        EXPECT_NEAR(std::abs(c->values[100]), std::pow(10.0, (86.25 - 80.0) / 20.0), 1e-9) << angle;
    }
}

// Files of other programs' layouts, picked with the buttons that attach data: converted into
// the project's folder and attached, with the converter's report shown; a file neither reader
// takes stays listed in red with both reasons.
TEST_F(DriverDialogTest, AFileTheReadersRefuseIsConvertedAndAttached)
{
    const QByteArray csv = "Freq,SPL,Phase\n20,86.25,-12.5\n20000,86.25,-12.5\n";
    // The name has a number but no "_h" mark. The button supplies the plane, so the converted file
    // becomes "woofer 30_h30.frd" with the angle 30.
    write("woofer 30.csv", csv);
    write("woofer.zma", "Hz;Ohm;deg\n20;6,5;10\n20000;6,5;10\n"); // replaces the standard file
    write("garbage_h15.frd", "20 86 0\n30 x\n");
    for (const char* name : {"side_by_side_angles.txt", "named_columns.csv"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(QB_TEST_DATA "/convert/") + QLatin1String(name), path(name)));

    // Each case gets a new dialog but the same folder, so files written by earlier cases are still
    // there and "written" checks presence only. In the named columns case a Sound power file is
    // written although only the Reference angle file is attached, which is why rows and written
    // differ.
    const struct {
        const char* button;
        const char* file;
        QStringList rows; // the paths in the table
        std::vector<std::string> keys; // curves in the dialog's stores
        const char* report; // part of the report shown; "" when none is
        QStringList written; // files now in the project's folder
    } cases[] = {
        {"btnLoadHFR", "woofer 30.csv", {"woofer 30_h30.frd"}, {"woofer@Meas@H30"}, "written:", {"woofer 30_h30.frd"}},
        {"btnLoadVFR",
         "side_by_side_angles.txt",
         {"side_by_side_angles_v0.frd", "side_by_side_angles_v10.frd", "side_by_side_angles_v-10.frd"},
         {"woofer@Meas@V0", "woofer@Meas@V10", "woofer@Meas@V-10"},
         "3 angles (0, 10, -10)",
         {"side_by_side_angles_v-10.frd"}},
        {"btnLoadHFR",
         "named_columns.csv",
         {"named_columns_Reference_angle_h0.frd"},
         {"woofer@Meas@H0"},
         "attached: named_columns_Reference_angle_h0.frd",
         {"named_columns_Sound_power_h0.frd"}},
        {"btnLoadImp", "woofer.zma", {"woofer_converted.zma"}, {"woofer@Imp"}, "written:", {"woofer_converted.zma"}},
        {"btnLoadHFR", "garbage_h15.frd", {"garbage_h15.frd"}, {}, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        DriverDialog dlg(nullptr, sim);
        dlg.setDriver(driver, m_dir.path());
        chooser.answers = {{path(c.file)}};
        QString report;
        // The callback is registered only when a report is expected. The refused file raises no
        // box, so a callback for it would be left waiting for one.
        if (*c.report) {
            whenShown<QMessageBox>([&report](QMessageBox& box) {
                report = box.text();
                box.accept();
            });
        }
        click(dlg, c.button);
        // contains("") is true for any string, so the case without a report passes here with
        // report still empty.
        EXPECT_TRUE(report.contains(QString::fromUtf8(c.report))) << report.toStdString();
        auto* files = child<QTableWidget>(dlg, "files");
        EXPECT_EQ(column(files, 2), c.rows);
        std::vector<std::string> keys;
        // Gathers the keys of both stores in one list. Both lists are sorted before they are
        // compared, so the order within a store or within the table of cases doesn't matter.
        for (const ResponseStore* store : {&dlg.frStore(), &dlg.impStore()})
            for (const auto& [key, curve] : store->curves())
                keys.push_back(key);
        std::sort(keys.begin(), keys.end());
        std::vector<std::string> expected = c.keys;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(keys, expected);
        // The temporary from toUtf8() lives until the end of the whole expression, so the pointer
        // stays valid during path(). path() reads the bytes as Latin-1, which agrees with UTF-8
        // for these ASCII names.
        for (const QString& name : c.written)
            EXPECT_TRUE(QFile::exists(path(name.toUtf8().constData()))) << name.toStdString();
        // An empty key list marks the file nobody could read. Its row is red, and the tooltip
        // starts with the reader's error and also holds the converter's refusal.
        if (c.keys.empty()) {
            EXPECT_EQ(files->item(0, 2)->foreground().color(), Qt::red);
            const QString tip = files->item(0, 2)->toolTip();
            EXPECT_TRUE(tip.startsWith(QStringLiteral("garbage_h15.frd:2:"))
                        && tip.contains(QStringLiteral("not converted")))
                << tip.toStdString();
        }
    }
    // The impedance input already lies in the project's folder, so its converted form gets the
    // name woofer_converted.zma and doesn't take the input's place.
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("woofer.zma")}).size(), 1) << "the input stays";
}

TEST_F(DriverDialogTest, FileDialogsOfferMeasurementExtensionsAndAllFiles)
{
    // Notes the filter of each request and answers as if cancelled, so no file is loaded. Both
    // open methods record, so it doesn't matter whether a button asks for one file or for several.
    struct Recorder : DataFileChooser {
        QStringList filters;
        QStringList openFileNames(QWidget*, const QString&, const QString& filter) override
        {
            filters << filter;
            return {};
        }
        QString openFileName(QWidget*, const QString&, const QString& filter) override
        {
            filters << filter;
            return {};
        }
        QString saveFileName(QWidget*, const QString&, const QString&) override { return {}; }
    } recorder;
    setDataFileChooser(&recorder);
    DriverDialog dlg(nullptr, sim);
    dlg.setDriver(driver);
    for (const char* button : {"btnLoadHFR", "btnLoadVFR", "btnLoadImp"})
        click(dlg, button);
    // Three buttons were clicked, so three filters prove that each of them asked exactly once.
    ASSERT_EQ(recorder.filters.size(), 3);
    for (const QString& filter : recorder.filters) {
        EXPECT_TRUE(filter.contains(QStringLiteral("(*.frd *.zma *.txt *.csv *.dat)"))) << filter.toStdString();
        EXPECT_TRUE(filter.endsWith(QStringLiteral(";;All Files (*)"))) << filter.toStdString();
    }
    // recorder is a local object and must not stay installed after the test. If the ASSERT above
    // returns early, TearDown withdraws the pointer instead.
    setDataFileChooser(&chooser);
}

TEST_F(DriverDialogTest, AnAcceptedImpulseResponseImportAddsItsCurvesAndRow)
{
    write("woofer_ir.txt", impulseBatch());
    DriverDialog dlg(nullptr, sim);
    dlg.setDriver(driver);
    // The measurement file is loaded first so that its 0 degree curve is already in the store when
    // the import writes the same key.
    chooser.answers = {{path("woofer_h0.frd")}, {path("woofer_ir.txt")}};
    click(dlg, "btnLoadHFR");
    // The driver dialog itself isn't run modally here. Only the import dialog opened by btnLoadIRB
    // blocks, and this callback checks and accepts it.
    whenShown<ImportDialog>([](ImportDialog& import) {
        EXPECT_EQ(import.windowTitle(), QStringLiteral("woofer_ir.txt"));
        EXPECT_EQ(import.params().format, defaultFormat()) << "no stored format: the default";
        EXPECT_EQ(import.params().smoothingH, 2);
        EXPECT_TRUE(import.problemText().isEmpty()) << import.problemText().toStdString();
        import.accept();
    });
    click(dlg, "btnLoadIRB");
    EXPECT_TRUE(dlg.params().imported);
    EXPECT_EQ(dlg.params().driverName, "woofer");
    const ResponseCurve* h0 = dlg.frStore().find("woofer@Meas@H0");
    ASSERT_NE(h0, nullptr);
    // The key says nothing about the origin of a curve; sourcePath tells whether it came from the
    // file or from the import.
    EXPECT_EQ(h0->sourcePath, "woofer_ir.txt") << "the import replaces the file's curve of the same angle";
    EXPECT_TRUE(dlg.frStore().contains("woofer@Meas@H90"));
    EXPECT_TRUE(dlg.impStore().contains("woofer@Imp"));
    auto* files = child<QTableWidget>(dlg, "files");
    // The import has a single row for all its curves and is listed before the files, although it
    // was added after them.
    EXPECT_EQ(column(files, 1), QStringList({"ALL-IR", "H-FR"}));

    // Removing the "H-FR" row keeps the imported curve; removing "ALL-IR" ends the import.
    files->item(1, 1)->setSelected(true);
    answerYes();
    click(dlg, "btnRemoveSel");
    EXPECT_TRUE(dlg.frStore().contains("woofer@Meas@H0"));
    // The table has changed with the first removal, so the item is fetched again by its row. The
    // import is still in row 0.
    files->item(0, 1)->setSelected(true);
    answerYes();
    click(dlg, "btnRemoveSel");
    EXPECT_FALSE(dlg.params().imported);
    EXPECT_EQ(files->rowCount(), 0);
    EXPECT_TRUE(dlg.frStore().empty());
}

// The import writes under the driver's whole name, which the driver's curves are found by, and
// its curves carry the label as it reads: a name beyond 7-bit text or longer than 31 characters
// (as a project file may hold) included.
TEST_F(DriverDialogTest, AnImportKeepsTheDriversWholeName)
{
    write("ir.txt", impulseBatch());
    // The first label has a letter outside 7-bit text, the second has 40 letters and so goes 9
    // beyond the 31 named above.
    for (const QString& label : {QStringLiteral("Hochtöner"), QString(40, QLatin1Char('L'))}) {
        SCOPED_TRACE(label.toStdString());
        driver.label = label;
        // The driver is used for both labels, so the parameters left by the first round are reset.
        // Otherwise the second dialog would start from an import already made under the other
        // name.
        driver.params = IrImportParams();
        chooser.answers = {{path("ir.txt")}};
        QString shownName;
        // Two callbacks deep, the name is read while the import dialog still exists, because the
        // curve belongs to that dialog's store.
        whenShown([&shownName](QDialog& dlg) {
            whenShown<ImportDialog>([&shownName](ImportDialog& import) {
                const ResponseCurve* h0 =
                    import.outStore().find(keys::measured(import.params().driverName, Plane::H, "0"));
                shownName = h0 ? h0->name : QString();
                import.accept();
            });
            click(dlg, "btnLoadIRB");
            dlg.accept();
        });
        const std::optional<DriverEdit> edit = openDriverDialog(nullptr, driver, sim);
        ASSERT_TRUE(edit.has_value());
        applyDriverEdit(driver, sim, *edit);
        EXPECT_EQ(shownName, label) << "the name in the import's previews and legends";
        // Two names are at work: keys are built from name8(), while a curve's name field holds the
        // label as it reads. Looking a curve up by the label would miss it wherever the two
        // differ.
        EXPECT_EQ(driver.params.driverName, driver.name8());
        const ResponseCurve* h0 = sim.measurementStore.find(keys::measured(driver.name8(), Plane::H, "0"));
        ASSERT_NE(h0, nullptr);
        EXPECT_EQ(h0->name, label);
        const ResponseCurve* z = sim.impedanceStore.find(keys::impedance(driver.name8()));
        ASSERT_NE(z, nullptr);
        EXPECT_EQ(z->name, label);
    }
}

// After a project load that repeated an import without impedance channels, the import row and
// the impedance row each remove their own curves; a click on any cell of a row picks the row.
TEST_F(DriverDialogTest, RowsPickedByAClickRemoveTheirOwnCurvesAfterALoad)
{
    // Copied next to the project file, because the project text names it without a folder.
    ASSERT_TRUE(QFile::copy(QStringLiteral(QB_TEST_DATA "/project/tiny.irb"), path("tiny.irb")));
    // The same three numbers as in the "@" line of the project below. The pixel counts further
    // down rely on the two being equal.
    const QColor colour(200, 20, 160);
    write("p.xvr",
          "#\nD woofer 5 8 1 0 -1 0 0 0 +\n@ 200 20 160\n$ 1\ntiny.irb\n1\n1 0\n0 10 0 10\n48000 0 0\n"
          "0\n0\n1\nwoofer.zma\n");
    SchematicModel model;
    ASSERT_TRUE(loadProject(model, sim, path("p.xvr")).ok());
    recalculate(model, sim, true, {}); // as the program follows a load
    ASSERT_EQ(model.parts.size(), 1u);
    DriverDialog dlg(nullptr, sim);
    // The cast relies on the project holding a single part and that part being the driver, which
    // is why the number of parts is asserted first.
    dlg.setDriver(static_cast<DriverItem&>(*model.parts.front()));
    dlg.show();
    // Cells are clicked by position, so the window has to be on screen and laid out before the
    // first click.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    auto* files = child<QTableWidget>(dlg, "files");
    ASSERT_EQ(column(files, 1), QStringList({"ALL-IR", "IMP"}));
    ASSERT_TRUE(dlg.frStore().contains("woofer@Meas@H0"));

    clickCell(files, 0, 2);
    // One click in column 2 must select the row's three cells; the removal below would work from
    // one of them, but the user sees the whole row picked.
    for (int col = 0; col < 3; ++col)
        EXPECT_TRUE(files->item(0, col)->isSelected()) << "column " << col;
    answerYes();
    click(dlg, "btnRemoveSel");
    EXPECT_FALSE(dlg.params().imported);
    EXPECT_FALSE(dlg.frStore().contains("woofer@Meas@H0"));
    ASSERT_TRUE(dlg.impStore().contains("woofer@Imp")) << "the impedance came from woofer.zma";
    EXPECT_EQ(dlg.impStore().find("woofer@Imp")->sourcePath, "woofer.zma");
    EXPECT_EQ(column(files, 1), QStringList({"IMP"}));

    // The impedance preview shows the curve as a line, not a patch of its colour.
    child<QTabWidget>(dlg, "tabs")->setCurrentIndex(2);
    // Measures how much of the preview has exactly the curve's colour. A one pixel line across a
    // view 400 pixels high covers about 1 / 400, or 0.25 percent, well below the limit of 3
    // percent, while a filled area would exceed it. The lower bound shows that the curve is drawn
    // at all.
    const double share = colourShare(dlg.impView(), colour);
    EXPECT_GT(share, 0.0);
    EXPECT_LT(share, 0.03);
    clickCell(files, 0, 0);
    answerYes();
    click(dlg, "btnRemoveSel");
    EXPECT_TRUE(dlg.impStore().empty());
    EXPECT_TRUE(dlg.impFile().isEmpty());
    EXPECT_EQ(files->rowCount(), 0);
    // The same measure after the removal has to be exactly zero: the preview must be redrawn
    // without the curve, not just lose it from the store.
    EXPECT_EQ(colourShare(dlg.impView(), colour), 0.0);
    saveScreenshot(dlg, "driver-dialog-removed.png");
}

TEST_F(DriverDialogTest, DoubleClickingADriverInTheEditorOpensTheDialog)
{
    Document doc;
    SchematicModel& model = doc.itemsInHand();
    const Simulation& docSim = doc.simulation();
    auto part = std::make_unique<DriverItem>(&model.driverRegistry);
    part->label = QStringLiteral("woofer");
    part->row = 4;
    part->col = 6;
    // The raw pointer is taken before the move, because the model owns the item afterwards. It is
    // used again after the dialog, which requires that the edit changes this item in place.
    DriverItem* woofer = part.get();
    model.addPart(std::move(part));
    MainWindow window(doc);
    auto* canvas = window.findChild<SchematicEditor*>();
    ASSERT_NE(canvas, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    chooser.answers = {{path("woofer_h0.frd")}};
    QString title;
    whenShown<DriverDialog>([&title](DriverDialog& dlg) {
        title = dlg.windowTitle();
        click(dlg, "btnLoadHFR");
        dlg.accept();
    });
    // The grid step is 25 pixels. Column 6 and row 4 give the point (175, 125), one step right of
    // and below the driver's position, where its symbol is hit. The call returns only after the
    // callback has accepted the dialog.
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, QPoint((6 + 1) * 25, (4 + 1) * 25));
    EXPECT_EQ(title, QStringLiteral("Edit Driver - woofer"));
    EXPECT_EQ(woofer->hFiles, QStringList({"woofer_h0.frd"}));
    EXPECT_TRUE(docSim.measurementStore.contains("woofer@Meas@H0"));
}

// The whole way on the example: double-click the woofer, import its impulse responses, drag a
// gate, accept both dialogs, and the network results follow.
TEST_F(DriverDialogTest, AnImportWithADraggedGateChangesTheNetworkResults)
{
    Document doc;
    SchematicModel& model = doc.itemsInHand();
    const Simulation& docSim = doc.simulation();
    // The remembered gates are shared by the whole process. They are cleared so that this import
    // detects its own gate and doesn't take one left by an earlier test.
    rememberedGates() = RememberedGates();
    MainWindow window(doc, QStringLiteral(QB_EXAMPLES "/two-way/two-way.xvr"));
    auto* canvas = window.findChild<SchematicEditor*>();
    ASSERT_NE(canvas, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Collects the values of the woofer's NetH curves as copies, so a later recalculation can't
    // change a result taken before it.
    const auto netCurves = [&] {
        std::vector<std::vector<Complex>> out;
        docSim.resultStore.forPrefix("Woofer@", [&out](const std::string&, const ResponseCurve& c) {
            if (c.kind == CurveKind::NetH)
                out.push_back(c.values);
        });
        return out;
    };
    const auto before = netCurves();
    // Without a curve here the comparison at the end would pass for any import, so an empty start
    // is fatal.
    ASSERT_FALSE(before.empty());

    const DriverItem* woofer = nullptr;
    for (const auto& part : model.parts)
        if (part->label == QLatin1String("Woofer"))
            woofer = static_cast<const DriverItem*>(part.get());
    ASSERT_NE(woofer, nullptr);

    chooser.answers = {{QStringLiteral(QB_EXAMPLES "/two-way-ir/data/woofer_ir.csv")}};
    // Declared outside the callbacks because the value is compared again with the driver after
    // both dialogs are closed.
    double draggedEnd = 0.0;
    whenShown<DriverDialog>([&draggedEnd](DriverDialog& dlg) {
        whenShown<ImportDialog>([&draggedEnd](ImportDialog& import) {
            TimeView* time = import.timeH();
            const double detected = import.params().gateEndH;
            // The marker's column comes from the view's own layout, so the drag starts on the
            // marker whatever the detected gate is.
            const int endX = time->state().gate.gateEndX;
            // 40 pixels to the left shorten the gate, which the check against the detected end
            // confirms.
            dragMarker(time, endX, endX - 40);
            draggedEnd = import.params().gateEndH;
            // Exact equality of doubles is meant: the parameters take over the view's value and
            // don't compute it a second time.
            EXPECT_EQ(draggedEnd, time->gateEnd());
            EXPECT_LT(draggedEnd, detected) << "the end marker was dragged to the left";
            import.accept();
        });
        click(dlg, "btnLoadIRB");
        EXPECT_TRUE(dlg.params().imported);
        EXPECT_EQ(column(child<QTableWidget>(dlg, "files"), 1).value(0), QStringLiteral("ALL-IR"));
        dlg.accept();
    });
    // One grid step beyond the item's own column and row, as in the test before, but read from the
    // loaded project.
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, QPoint((woofer->col + 1) * 25, (woofer->row + 1) * 25));

    EXPECT_TRUE(woofer->params.imported);
    EXPECT_GT(draggedEnd, 0.0);
    // The dragged value has passed from the import dialog through the driver dialog into the item
    // without being changed on the way.
    EXPECT_EQ(woofer->params.gateEndH, draggedEnd);
    const auto after = netCurves();
    EXPECT_EQ(after.size(), 13u) << "the import's 13 horizontal angles";
    EXPECT_NE(after, before) << "the woofer's network responses come from the import now";
}

// Replaces the text of a line edit the way a user does: select all, type, and Return.
void retype(QLineEdit* edit, const QString& text)
{
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Picks a cell with a click, opens its editor with F2 and types a new value into it.
void typeIntoCell(QTableWidget* t, int row, int col, const QString& text)
{
    // The click also makes the cell the current one, and F2 opens the editor of the current cell.
    clickCell(t, row, col);
    QTest::keyClick(t, Qt::Key_F2);
    QLineEdit* editor = nullptr; // closed editors linger until deleted
    // The editor is a child of the viewport, not of the table. Editors of earlier edits may still
    // be among the children, and only the open one is visible.
    for (QLineEdit* e : t->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            editor = e;
    ASSERT_NE(editor, nullptr) << "no cell editor opened";
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the delegate commits the edit from the event loop
}

// The placement fields of the network page: what cannot be used is named as it is typed and
// holds OK back; OK writes the placement into the driver.
TEST_F(DriverDialogTest, PlacementFieldsAreCheckedAsTypedAndWrittenOnOk)
{
    // The order is x, y, z, delay, the same as the field indices 0 to 3 below.
    driver.placement = {0.0, 45.0, -12.5, 0.0};
    DriverDialog dlg(nullptr, sim);
    dlg.setDriver(driver);
    // The fields are on the fourth page. On a page that isn't current they would not be visible
    // and could not take the typed text.
    child<QTabWidget>(dlg, "tabs")->setCurrentIndex(3);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    PlacementFields* fields = dlg.placementFields();
    ASSERT_NE(fields, nullptr);
    EXPECT_TRUE(fields->isVisible());
    EXPECT_EQ(fields->field(1)->text(), QStringLiteral("45"));
    EXPECT_EQ(fields->field(2)->text(), QStringLiteral("-12.5"));
    QPushButton* ok = child<QDialogButtonBox>(dlg, "buttonBox")->button(QDialogButtonBox::Ok);

    // The limits are inclusive: 100001 is refused, while -1e5 has a size of exactly 100000 and is
    // accepted. A comma isn't taken as a decimal point, and "inf" doesn't count as a number.
    const struct {
        int field;
        const char* typed;
        const char* reason; // empty: accepted
    } cases[] = {
        {0, "12a", "x: not a number"},
        {0, "1,5", "x: not a number"},
        {1, "-10001", "y: at most 10000 mm (10 m) either way"},
        {3, "100001", "delay: at most 100000 us (100 ms) either way"},
        {3, "inf", "delay: not a number"},
        {3, "-1e5", ""},
        {2, "20", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        retype(fields->field(c.field), QLatin1String(c.typed));
        EXPECT_EQ(fields->reasonLabel()->text(), QLatin1String(c.reason));
        // *c.reason is the terminating zero when the reason is empty, so OK must be enabled
        // exactly for the accepted cases.
        EXPECT_EQ(ok->isEnabled(), !*c.reason);
        if (c.field == 1)
            saveScreenshot(dlg, "driver_dialog_placement_refused.png");
        // A refused field is typed back to 0. Otherwise its reason would remain and keep OK
        // disabled in the cases that follow.
        if (*c.reason)
            retype(fields->field(c.field), QStringLiteral("0"));
    }
    saveScreenshot(dlg, "driver_dialog_placement.png");
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The dialog was shown but not run through openDriverDialog, so its result is fetched with
    // edit() and applied by hand.
    applyDriverEdit(driver, sim, dlg.edit());
    const DriverPlacement expected{0.0, 0.0, 20.0, -1e5}; // y was refused and typed back to 0
    EXPECT_EQ(driver.placement, expected);
}

// Drivers > Placement...: every usable change recalculates the totals at once; a cell or a
// distance that cannot be used is named, keeps the last value and holds OK back; Cancel puts
// everything back, OK keeps it and marks the project changed.
TEST_F(DriverDialogTest, PlacementTableRecalculatesAtEveryChange)
{
    Document doc;
    SchematicModel& model = doc.itemsInHand();
    const Simulation& docSim = doc.simulation();
    MainWindow window(doc, QStringLiteral(QB_EXAMPLES "/two-way/two-way.xvr"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.viewHFR();
    // Looks the curve up anew at each call and returns a copy of its values. A kept pointer or
    // reference would follow the recalculation and make "before" and "after" equal.
    const auto total = [&] { return docSim.resultStore.find("@H30")->values; };
    const std::vector<Complex> before = total();
    DriverItem* tweeter = nullptr;
    for (const auto& part : model.parts)
        if (part->label == QLatin1String("Tweeter"))
            tweeter = static_cast<DriverItem*>(part.get());
    ASSERT_NE(tweeter, nullptr);
    auto* action = window.findChild<QAction*>(QStringLiteral("placementAct"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("Placement..."));

    // Remembered to tell a change of the project from none: Cancel must leave this number alone,
    // and OK must alter it.
    const unsigned long long revision = model.revision;
    // Capturing by reference works because the callback runs during action->trigger(), while the
    // locals of the test are still alive.
    whenShown<PlacementDialog>([&](PlacementDialog& dlg) {
        QTableWidget* t = dlg.table();
        ASSERT_EQ(t->rowCount(), 2);
        // The order of the two rows isn't assumed; the row is found by its label.
        const int row = t->item(0, 0)->text() == QLatin1String("Tweeter") ? 0 : 1;
        EXPECT_EQ(t->item(row, 0)->flags() & Qt::ItemIsEditable, 0) << "labels are not edited here";
        QPushButton* ok = dlg.buttons()->button(QDialogButtonBox::Ok);

        // Columns 2, 3 and 4 hold y, z and the delay. The model takes the value while the dialog
        // is still open, not only on OK.
        typeIntoCell(t, row, 3, QStringLiteral("20"));
        EXPECT_EQ(tweeter->placement.z, 20.0);
        const std::vector<Complex> moved = total();
        EXPECT_NE(moved, before) << "recalculated while the dialog is open";

        // The text is refused, so the driver keeps y at 0. Typing 90 afterwards clears the reason
        // and lets OK work again.
        typeIntoCell(t, row, 2, QStringLiteral("up"));
        EXPECT_EQ(dlg.reasonLabel()->text(), QStringLiteral("Tweeter, y: not a number"));
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_EQ(tweeter->placement.y, 0.0);
        typeIntoCell(t, row, 2, QStringLiteral("90"));
        EXPECT_TRUE(ok->isEnabled());
        EXPECT_EQ(tweeter->placement.y, 90.0);

        // 0.05 m lies between the two allowed choices, 0 and the range from 0.1 m, so the model
        // keeps its distance of 0.
        retype(dlg.distanceField(), QStringLiteral("0.05"));
        EXPECT_EQ(dlg.reasonLabel()->text(),
                  QStringLiteral("Listening distance: 0 for far away, or from 0.1 m to 100 m"));
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_EQ(model.listeningDistance, 0.0);
        // Taken with the tweeter already moved, so the comparison after typing 1.5 shows the
        // effect of the distance alone.
        const std::vector<Complex> far = total();
        retype(dlg.distanceField(), QStringLiteral("1.5"));
        EXPECT_TRUE(ok->isEnabled());
        EXPECT_EQ(model.listeningDistance, 1.5);
        EXPECT_NE(total(), far);
        saveScreenshot(dlg, "placement_dialog.png");
        QTest::mouseClick(dlg.buttons()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    // trigger() opens the modal dialog and comes back after the callback has closed it, so the
    // checks below see the state after Cancel.
    action->trigger();
    EXPECT_TRUE(tweeter->placement.isZero());
    EXPECT_EQ(model.listeningDistance, 0.0);
    // Compared value by value without a tolerance: the same inputs must give the same results once
    // the placement and the distance are back.
    EXPECT_EQ(total(), before) << "Cancel restores the results too";
    EXPECT_EQ(model.revision, revision);

    whenShown<PlacementDialog>([&](PlacementDialog& dlg) {
        QTableWidget* t = dlg.table();
        const int row = t->item(0, 0)->text() == QLatin1String("Tweeter") ? 0 : 1;
        typeIntoCell(t, row, 4, QStringLiteral("250"));
        QTest::mouseClick(dlg.buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    action->trigger();
    EXPECT_EQ(tweeter->placement.delay, 250.0);
    EXPECT_NE(model.revision, revision);
    const std::vector<Complex> placed = total();
    EXPECT_NE(placed, before);

    // The session is one step: undone and redone with the keys, the results following.
    const QList<QAction*> edit = window.menuBar()->actions().value(1)->menu()->actions();
    // The first entry of the second menu is read below, so an empty menu must stop the test here.
    ASSERT_FALSE(edit.isEmpty());
    EXPECT_EQ(edit[0]->text(), QStringLiteral("&Undo Placement"));
    // Keyboard shortcuts reach an action only while its window is active.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keySequence(&window, QKeySequence(QStringLiteral("Ctrl+Z")));
    // Cleared before the search so that the assertion after the loop proves a new item was found
    // and the old pointer isn't used.
    tweeter = nullptr; // the step restores the schematic's items
    for (const auto& part : model.parts)
        if (part->label == QLatin1String("Tweeter"))
            tweeter = static_cast<DriverItem*>(part.get());
    ASSERT_NE(tweeter, nullptr);
    EXPECT_TRUE(tweeter->placement.isZero());
    EXPECT_EQ(total(), before);
    QTest::keySequence(&window, QKeySequence(QStringLiteral("Ctrl+Y")));
    // Redo restores the items once more, so the pointer found after the undo is looked up again
    // too.
    for (const auto& part : model.parts)
        if (part->label == QLatin1String("Tweeter"))
            tweeter = static_cast<DriverItem*>(part.get());
    EXPECT_EQ(tweeter->placement.delay, 250.0);
    EXPECT_EQ(total(), placed);
}

// Keys of the curves whose display block names another curve than the one holding it.
std::vector<std::string> foreignDisplays(const ResponseStore& store)
{
    // A display block holds a pointer to a curve. After a copy it has to point at the copy, so the
    // pointer is compared with the address of the curve inside the store; c is a reference, and &c
    // is that address. Blocks without a curve are passed over.
    std::vector<std::string> keys;
    for (const auto& [key, c] : store.curves())
        if (c.display.curve && c.display.curve != &c)
            keys.push_back(key);
    return keys;
}

// Curves travel from the import dialog into the driver dialog, from there into the simulation,
// and back into the dialog when it opens again; each store that held them is freed or cleared
// on the way. Every copy must paint its own data (the sanitizer build and memory checkers catch
// a read of a former owner while the previews paint).
TEST_F(DriverDialogTest, CurvesCopiedThroughTheImportAndTheDriverDialogPaintTheirOwnData)
{
    // TearDown goes back to the directory saved in SetUp, so this second change needs no undoing
    // here.
    QDir::setCurrent(QStringLiteral(QB_EXAMPLES "/two-way-ir")); // the example's data paths
    Document doc;
    SchematicModel& model = doc.itemsInHand();
    const Simulation& docSim = doc.simulation();
    MainWindow window(doc, QStringLiteral("two-way-ir.xvr"));
    auto* canvas = window.findChild<SchematicEditor*>();
    ASSERT_NE(canvas, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const DriverItem* woofer = nullptr;
    for (const auto& part : model.parts)
        if (part->label == QLatin1String("Woofer"))
            woofer = static_cast<const DriverItem*>(part.get());
    ASSERT_NE(woofer, nullptr);
    ASSERT_TRUE(woofer->params.imported);
    // Worked out once, before the first dialog, and used for both double clicks.
    const QPoint at((woofer->col + 1) * 25, (woofer->row + 1) * 25);
    // Paints first and then looks for foreign pointers, so a read through a former owner happens
    // inside grab(), where a memory checker can see it. The trace text tells which of the stages
    // failed.
    const auto paintAndCheck = [](DriverDialog& dlg, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_FALSE(dlg.grab().isNull());
        EXPECT_EQ(foreignDisplays(dlg.frStore()), std::vector<std::string>());
        EXPECT_EQ(foreignDisplays(dlg.impStore()), std::vector<std::string>());
    };

    bool imported = false;
    whenShown<DriverDialog>([&](DriverDialog& dlg) {
        paintAndCheck(dlg, "opened on the simulation's curves");
        // "pushButton" is the import dialog's Ok. It is clicked and not replaced by accept(), so
        // the button's own path is covered.
        whenShown<ImportDialog>([](ImportDialog& import) { click(import, "pushButton"); });
        click(dlg, "btnLoadIRB");
        // Kept for after the dialog: if the import never ran, the pointer checks would pass
        // without having tested the copying.
        imported = dlg.frStore().contains("Woofer@Meas@H90");
        paintAndCheck(dlg, "after the import dialog's Ok");
        child<QDialogButtonBox>(dlg, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, at);
    EXPECT_TRUE(imported);
    for (const ResponseStore* store : {&docSim.measurementStore, &docSim.impedanceStore, &docSim.resultStore})
        EXPECT_EQ(foreignDisplays(*store), std::vector<std::string>());
    // The copies are linked to the network gain the recalculation made, not to the one erased.
    const ResponseCurve* gain = docSim.resultStore.find("Woofer@NetGain");
    ASSERT_NE(gain, nullptr);
    // Counts the curves visited. A loop that met no curve would otherwise pass in silence.
    int linked = 0;
    docSim.measurementStore.forPrefix("Woofer@", [&](const std::string& key, const ResponseCurve& c) {
        // Skips curves of other kinds under the same prefix; only the horizontal and vertical
        // measurements carry the link under test.
        if (!(CurveKind::MeasH | CurveKind::MeasV).contains(c.kind))
            return;
        // An address comparison: the link has to lead to the display block of the gain curve now
        // in the store. A link to an erased one would dangle even if its values had been the same.
        EXPECT_EQ(c.gainLink, &gain->display) << key;
        ++linked;
    });
    EXPECT_EQ(linked, 18) << "13 horizontal and 5 vertical angles";

    // Opening again clears the dialog's store that the simulation's curves were copied from.
    whenShown<DriverDialog>([&](DriverDialog& dlg) {
        paintAndCheck(dlg, "opened again");
        dlg.reject();
    });
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, at);
}

// ---- format editor

QComboBox* typeCombo(QTableWidget* t, int row) { return qobject_cast<QComboBox*>(t->cellWidget(row, 1)); }

TEST(FormatDialog, ShowsTheDefaultFormat)
{
    FormatDialog dlg(nullptr, defaultFormat(), ',');
    auto* t = child<QTableWidget>(dlg, "table");
    // Fatal because rows up to 16 are read below.
    ASSERT_EQ(t->rowCount(), 17);
    EXPECT_EQ(typeCombo(t, 0)->currentText(), QStringLiteral("H-FR [deg]"));
    // The default angles go in steps of 7.5 degrees, so row 12, the thirteenth, is at 12 x 7.5 =
    // 90.
    EXPECT_EQ(t->item(1, 2)->text(), QStringLiteral("7.5"));
    EXPECT_EQ(typeCombo(t, 16)->currentText(), QStringLiteral("ImpCal/Load"));
    EXPECT_EQ(t->item(16, 2)->text(), QStringLiteral("4"));
    EXPECT_FALSE(t->item(13, 2)->flags() & Qt::ItemIsEditable);
}

TEST(FormatDialog, EditsAreTakenFromTheTable)
{
    FormatDialog dlg(nullptr, {{ColHorizontal, 112.25}, {ColImpMeasRef, 0.0}}, ';');
    auto* t = child<QTableWidget>(dlg, "table");
    // 112.25 is shown shortened to 112, and since format() reads the table, the fraction is lost
    // once the entries are taken back.
    EXPECT_EQ(t->item(0, 2)->text(), QStringLiteral("112"));
    // The enum value serves as the index in the combo box, so the order of its entries has to
    // follow the column types.
    typeCombo(t, 1)->setCurrentIndex(ColVertical);
    EXPECT_EQ(dlg.format()[0].value, 112.0) << "the shown, rounded value is taken";
    EXPECT_EQ(dlg.format()[1].type, int(ColVertical));
    t->item(0, 2)->setText(QStringLiteral("45"));
    EXPECT_EQ(dlg.format()[0].value, 45.0);
    EXPECT_EQ(dlg.separator(), ';');
}

TEST(FormatDialog, AddRemoveAndNew)
{
    FormatDialog dlg(nullptr, {{ColHorizontal, 0.0}, {ColHorizontal, 15.0}, {ColHorizontal, 30.0}}, ',');
    auto* t = child<QTableWidget>(dlg, "table");
    click(dlg, "btnAdd");
    ASSERT_EQ(dlg.format().size(), 4u);
    // A new row equals a value-initialized entry, which the combo box shows as "N/A".
    EXPECT_EQ(dlg.format()[3], FormatEntry{});
    EXPECT_EQ(typeCombo(t, 3)->currentText(), QStringLiteral("N/A"));

    t->clearSelection();
    // One cell in each of rows 0 and 2, in different columns, is enough to mark both rows. They
    // aren't adjacent, so removing the first must not shift which row is removed second.
    t->item(0, 0)->setSelected(true);
    t->item(2, 2)->setSelected(true);
    click(dlg, "btnRemove");
    ASSERT_EQ(dlg.format().size(), 2u);
    // What remains is the 15 degree entry and the added one, moved up to rows 0 and 1; the numbers
    // in column 0 are renewed to match.
    EXPECT_EQ(dlg.format()[0].value, 15.0);
    EXPECT_EQ(dlg.format()[1].type, int(ColNone));
    EXPECT_EQ(t->item(1, 0)->text(), QStringLiteral("1"));

    click(dlg, "btnNew");
    EXPECT_EQ(dlg.format(), defaultFormat());
    EXPECT_EQ(t->rowCount(), 17);
}

TEST(FormatDialog, SavesAndOpensFormatFilesAndRefusesOthers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ScriptedChooser chooser;
    // This test doesn't use the fixture, so it installs its own chooser and withdraws it at the
    // end, while the local object still exists.
    setDataFileChooser(&chooser);
    const QString fmt = dir.filePath(QStringLiteral("two.fmt"));
    const QString bad = dir.filePath(QStringLiteral("bad.fmt"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("2\n1 0.0\nseven 1\n");
    }
    const std::vector<FormatEntry> two = {{ColVertical, 22.5}, {ColImpCalLoad, 8.0}};
    {
        FormatDialog dlg(nullptr, two, ',');
        chooser.answers = {{fmt}};
        click(dlg, "btnSave");
    }
    QFile saved(fmt);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The file holds the number of entries, then one line per entry with the type number and the
    // value to six decimals: ColVertical is written as 2 and ColImpCalLoad as 4.
    EXPECT_EQ(saved.readAll(), QByteArray("2\n2 22.500000\n4 8.000000\n"));

    FormatDialog dlg(nullptr, defaultFormat(), ',');
    chooser.answers = {{bad}};
    QString message;
    whenShown<QMessageBox>([&message](QMessageBox& box) {
        message = box.text();
        box.accept();
    });
    click(dlg, "btnOpen");
    EXPECT_TRUE(message.contains(QStringLiteral("line 3"))) << message.toStdString();
    // A file refused halfway must not leave its first, readable entry in the table.
    EXPECT_EQ(dlg.format(), defaultFormat());

    chooser.answers = {{fmt}};
    click(dlg, "btnOpen");
    // Reading back what btnSave wrote gives the same entries, so writer and reader agree on the
    // layout.
    EXPECT_EQ(dlg.format(), two);
    setDataFileChooser(nullptr);
}

// ---- import dialog

TEST(ImportDialog, ASampleRateThatIsNotANumberKeepsThePreviousRate)
{
    Simulation sim;
    IrImportParams params;
    params.batchFile = QStringLiteral(QB_TEST_DATA "/irbatch/commas.txt");
    params.driverName = "woofer";
    params.format = {{ColHorizontal, 0.0}, {ColHorizontal, 15.0}, {ColHorizontal, 30.0}};
    params.sampleRate = 96000.0;
    // Marks the parameters as those of an import already made. The dialog then keeps the given
    // rate and format; without the mark it starts from the stored settings, as a later test shows.
    params.imported = true;
    ImportDialog dlg(nullptr, params, sim);
    auto* rate = child<QComboBox>(dlg, "sampleFreq");
    ASSERT_EQ(rate->currentText(), QStringLiteral("96000"));
    // Besides text, the list has zero, a negative number and one far too large: being a number
    // isn't enough for a sample rate.
    for (const char* text : {"abc", "0", "-48000", "1e300"}) {
        rate->lineEdit()->setText(QString::fromLatin1(text));
        // setText() doesn't emit editingFinished, and the dialog isn't shown, so the end of the
        // edit is signalled by hand.
        Q_EMIT rate->lineEdit()->editingFinished();
        EXPECT_EQ(rate->currentText(), QStringLiteral("96000")) << text;
        EXPECT_EQ(dlg.params().sampleRate, 96000.0) << text;
    }
    rate->setCurrentIndex(1);
    EXPECT_EQ(dlg.params().sampleRate, 48000.0);
}

// Typed gate and time fields are checked as the part dialogs check values: "5,5", "abc" or
// nothing never become a gate of one sample; they are refused with the reason, hold Ok back and
// change nothing until corrected.
TEST(ImportDialog, TypedTimesThatAreNoNumbersAreRefused)
{
    Simulation sim;
    IrImportParams params;
    params.batchFile = QStringLiteral(QB_TEST_DATA "/irbatch/commas.txt");
    params.driverName = "woofer";
    params.format = {{ColHorizontal, 0.0}, {ColHorizontal, 15.0}, {ColHorizontal, 30.0}};
    params.sampleRate = 48000.0;
    params.imported = true;
    ImportDialog dlg(nullptr, params, sim);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    auto* from = child<QLineEdit>(dlg, "gateFrom");
    auto* problem = child<QLabel>(dlg, "lblProblem");
    auto* ok = child<QPushButton>(dlg, "pushButton");
    // The starting point has to be an enabled Ok, or the checks for a disabled one would prove
    // nothing.
    ASSERT_TRUE(ok->isEnabled());
    // Copies of the gate as the dialog set it, compared after each refusal to show that neither
    // edge moved.
    const double start = dlg.params().gateStartH, end = dlg.params().gateEndH;
    const struct {
        const char* typed;
        const char* reason;
    } cases[] = {
        {"5,5", "Gate start: Not a number: write 5.5 with a point"},
        {"abc", "Gate start: Not a number: type e.g. 4.7 or 1e-3, in ms"},
        {"", "Gate start: Not a number: type e.g. 4.7 or 1e-3, in ms"},
        {"2ms", "Gate start: Not a number: the value alone, in ms"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        from->setFocus();
        from->selectAll();
        QTest::keyClicks(from, QString::fromLatin1(c.typed));
        // An empty string types nothing, so the selected text would stay. Delete removes it and
        // leaves the field really empty.
        if (!*c.typed)
            QTest::keyClick(from, Qt::Key_Delete);
        QTest::keyClick(from, Qt::Key_Return);
        // Only the first line is compared, because the label can hold further remarks: this batch
        // file also ends early, which gives a note that doesn't disable Ok.
        EXPECT_EQ(problem->text().section(QLatin1Char('\n'), 0, 0), QLatin1String(c.reason));
        EXPECT_FALSE(problem->isHidden());
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_EQ(dlg.params().gateStartH, start);
        EXPECT_EQ(dlg.params().gateEndH, end);
    }
    from->selectAll();
    QTest::keyClicks(from, QStringLiteral("0.5"));
    QTest::keyClick(from, Qt::Key_Return);
    // The label need not be empty now, since the note about the short file can remain; only the
    // gate's reason must be gone.
    EXPECT_FALSE(problem->text().contains(QLatin1String("Gate start"))) << problem->text().toStdString();
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_DOUBLE_EQ(dlg.params().gateStartH, 0.5);
}

TEST(ImportDialog, AFileThatStopsEarlyIsReportedOnce)
{
    Simulation sim;
    IrImportParams params;
    params.batchFile = QStringLiteral(QB_TEST_DATA "/irbatch/no_final_line_end.txt");
    params.driverName = "woofer";
    params.format = {{ColHorizontal, 0.0}, {ColHorizontal, 15.0}, {ColHorizontal, 30.0}};
    params.imported = true;
    ImportDialog dlg(nullptr, params, sim);
    auto* label = child<QLabel>(dlg, "lblProblem");
    EXPECT_FALSE(label->isHidden());
    // The remark starts with the path given in the parameters, and the next check ties the label
    // to problemText(), so the two can't differ.
    EXPECT_TRUE(label->text().startsWith(params.batchFile + QLatin1Char(':'))) << label->text().toStdString();
    EXPECT_EQ(label->text(), dlg.problemText());
}

TEST(ImportDialog, DraggingAGateMarkerReprocessesWithTheNewGate)
{
    Simulation sim;
    IrImportParams params;
    params.batchFile = QStringLiteral(QB_EXAMPLES "/two-way-ir/data/woofer_ir.csv");
    params.driverName = "Woofer";
    params.format = defaultFormat();
    // Both planes start with the same gate from 0 to 3 ms, so a change that spills over into the
    // vertical one becomes visible.
    params.gateStartH = params.gateStartV = 0.0;
    params.gateEndH = params.gateEndV = 3.0;
    params.imported = true;
    ImportDialog dlg(nullptr, params, sim);
    // A fixed size gives the time axis a known width, so that a drag of 80 pixels means the same
    // on each run.
    dlg.resize(823, 625);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    ASSERT_TRUE(dlg.problemText().isEmpty()) << dlg.problemText().toStdString();
    EXPECT_EQ(dlg.viewH()->curves().size(), 13u) << "the responses of the 13 horizontal angles";
    EXPECT_EQ(dlg.timeH()->curves().size(), 13u) << "and their impulse responses";
    EXPECT_EQ(dlg.impView()->curves().size(), 1u);

    const ResponseCurve* h0 = dlg.outStore().find("Woofer@Meas@H0");
    ASSERT_NE(h0, nullptr);
    // A copy of the values, because dragging the marker processes the batch again and the stored
    // curve changes.
    const std::vector<Complex> before = h0->values;
    TimeView* time = dlg.timeH();
    time->grab(); // lays the markers out at the view's real size
    const int endX = time->state().gate.gateEndX;
    dragMarker(time, endX, endX + 80);

    EXPECT_GT(time->gateEnd(), 3.0);
    EXPECT_EQ(dlg.params().gateEndH, time->gateEnd());
    EXPECT_EQ(dlg.params().gateStartH, 0.0);
    EXPECT_EQ(dlg.params().gateEndV, 3.0) << "the other plane keeps its gate";
    // The dragged end is also remembered for the next import, independent of whether this dialog
    // is accepted.
    EXPECT_EQ(rememberedGates().endH, time->gateEnd());
    EXPECT_EQ(child<QLineEdit>(dlg, "gateTo")->text(), QString::number(time->gateEnd(), 'f', 3));
    // Looked up again and not reused, since reprocessing may have replaced the curve in the store.
    h0 = dlg.outStore().find("Woofer@Meas@H0");
    ASSERT_NE(h0, nullptr);
    EXPECT_NE(h0->values, before) << "the longer gate gives another response";

    // "Show phase" asks both response views for their phase.
    QTest::mouseClick(child<QCheckBox>(dlg, "chkShowPhase"), Qt::LeftButton);
    // One check box serves both views, so the vertical one has to follow even though only the
    // horizontal plane was touched.
    EXPECT_TRUE(dlg.viewH()->state().hostPhase);
    EXPECT_TRUE(dlg.viewV()->state().hostPhase);
    saveScreenshot(dlg, "import-dialog.png");
}

// Typed into a line edit and confirmed with Return.
void typeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// The gate never ends before one sample after its start, whichever marker is dragged or field
// typed: the edge that was not moved gives way, and the responses stay in the plots. A typed
// gate moves its marker at once.
TEST(ImportDialog, TheGateEndStaysAfterItsStart)
{
    Simulation sim;
    IrImportParams params;
    params.batchFile = QStringLiteral(QB_EXAMPLES "/two-way-ir/data/woofer_ir.csv");
    params.driverName = "Woofer";
    params.format = defaultFormat();
    params.imported = true;
    // The length of one sample in ms. At 48000 Hz it is 1000 / 48000, about 0.0208, so an end at 3
    // ms allows a start of about 2.979 ms at the latest.
    const double sample = 1000.0 / params.sampleRate;
    enum Action { DragStart, DragEnd, TypeStart, TypeEnd };
    // In each case the edge that was dragged or typed gives way or stays as the expected pair
    // says: a start beyond the end stops one sample before 3.0, and an end before the start stops
    // one sample after 1.0.
    const struct Case {
        const char* name;
        Action action;
        double value; // ms typed, or pixels dragged beyond the other marker
        double start, end;
    } cases[] = {
        {"start dragged past the end", DragStart, 20, 3.0 - sample, 3.0},
        {"end dragged before the start", DragEnd, -20, 1.0, 1.0 + sample},
        {"start typed after the end", TypeStart, 5.0, 3.0 - sample, 3.0},
        {"end typed before the start", TypeEnd, 0.5, 1.0, 1.0 + sample},
        {"end typed equal to the start", TypeEnd, 1.0, 1.0, 1.0 + sample},
        {"a good start typed", TypeStart, 2.0, 2.0, 3.0},
        // Refused as no number: the gate stays as it was.
        {"start typed as infinity", TypeStart, HUGE_VAL, 1.0, 3.0},
    };
    // Each case begins with the gate from 1 to 3 ms and a new dialog, so the results of one don't
    // carry into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        params.gateStartH = 1.0;
        params.gateEndH = 3.0;
        ImportDialog dlg(nullptr, params, sim);
        dlg.resize(823, 625);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        TimeView* time = dlg.timeH();
        time->grab(); // lays the markers out at the view's real size
        // The checks below take the first rubber band as the start marker and the second as the
        // end marker, so the view has to create them in that order.
        const auto markers = time->findChildren<QRubberBand*>();
        ASSERT_EQ(markers.size(), 2);
        // A copy of the layout before the action. The drags use it to aim at the marker to grab
        // and at the point beyond the other one.
        const TimeGate before = time->state().gate;
        switch (c.action) {
        // The marker is dropped 20 pixels to the right of the end marker; in the next case the
        // value is -20, and the end marker lands to the left of the start.
        case DragStart: dragMarker(time, before.gateStartX, before.gateEndX + int(c.value)); break;
        case DragEnd: dragMarker(time, before.gateEndX, before.gateStartX + int(c.value)); break;
        // QString::number turns HUGE_VAL into "inf", which the field must refuse.
        case TypeStart: typeInto(child<QLineEdit>(dlg, "gateFrom"), QString::number(c.value)); break;
        case TypeEnd: typeInto(child<QLineEdit>(dlg, "gateTo"), QString::number(c.value)); break;
        }
        const IrImportParams& p = dlg.params();
        EXPECT_NEAR(p.gateStartH, c.start, 1e-9);
        EXPECT_NEAR(p.gateEndH, c.end, 1e-9);
        // View, parameters and remembered gates have to agree exactly, whichever of them the
        // change came from.
        EXPECT_EQ(time->gateStart(), p.gateStartH);
        EXPECT_EQ(time->gateEnd(), p.gateEndH);
        EXPECT_EQ(rememberedGates().startH, p.gateStartH);
        EXPECT_EQ(rememberedGates().endH, p.gateEndH);
        // After a refusal the field isn't expected to show the gate in use, so the texts are
        // compared only for the accepted values.
        if (c.value != HUGE_VAL) {
            EXPECT_EQ(child<QLineEdit>(dlg, "gateFrom")->text(), QString::number(p.gateStartH, 'f', 3));
            EXPECT_EQ(child<QLineEdit>(dlg, "gateTo")->text(), QString::number(p.gateEndH, 'f', 3));
        }
        EXPECT_EQ(markers[0]->x(), time->state().gate.gateStartX) << "the start marker is where the gate starts";
        EXPECT_EQ(markers[1]->x(), time->state().gate.gateEndX) << "the end marker is where the gate ends";
        // Even a gate of one sample keeps its two markers at least a pixel apart, so each can
        // still be grabbed.
        EXPECT_LT(time->state().gate.gateStartX, time->state().gate.gateEndX);
        const ResponseCurve* h0 = dlg.outStore().find("Woofer@Meas@H0");
        ASSERT_NE(h0, nullptr);
        // A gate without samples would give a response with nothing in it, far below the plot; a
        // maximum within 100 dB of the reference level rules that out.
        EXPECT_GT(h0->display.maximum, sim.SPLref() - 100.0) << "the response stays in the plot";
        // Among the typed starts only the good one expects 2.0, so the picture is taken once.
        if (c.action == TypeStart && c.start == 2.0)
            saveScreenshot(dlg, "import-dialog-typed-gate.png");
    }
}

// Ok takes only a batch file that was read; one that ends early is taken, with its note shown.
TEST(ImportDialog, OkNeedsAReadableFile)
{
    Simulation sim;
    ScriptedChooser chooser;
    setDataFileChooser(&chooser);
    IrImportParams params;
    params.batchFile = QStringLiteral("missing.txt");
    params.driverName = "woofer";
    params.format = {{ColHorizontal, 0.0}, {ColHorizontal, 15.0}, {ColHorizontal, 30.0}};
    params.imported = true;
    ImportDialog dlg(nullptr, params, sim);
    auto* ok = child<QPushButton>(dlg, "pushButton");
    auto* note = child<QLabel>(dlg, "lblProblem");
    // Checked before anything is opened: a missing file in the given parameters is enough to
    // disable Ok.
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_TRUE(note->text().contains(QStringLiteral("cannot be opened"))) << note->text().toStdString();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(dlg.isVisible()) << "a disabled Ok does not accept";
    saveScreenshot(dlg, "import-dialog-unreadable.png");

    // The readable file stands between two refused ones, so Ok has to be enabled by it and
    // disabled again by the next.
    const struct {
        const char* file;
        bool ok;
        const char* note;
    } cases[] = {
        {"no_final_line_end.txt", false, "line has no line end"},
        {"commas.txt", true, "ends after 2 of 4801 lines"},
        {"missing.txt", false, "cannot be opened"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // btnOpen asks for a file once per case, so the queue is filled anew with a single answer.
        chooser.answers = {{QStringLiteral(QB_TEST_DATA "/irbatch/") + QString::fromLatin1(c.file)}};
        click(dlg, "btnOpen");
        EXPECT_EQ(ok->isEnabled(), c.ok);
        EXPECT_FALSE(note->isHidden());
        EXPECT_TRUE(note->text().contains(QLatin1String(c.note))) << note->text().toStdString();
    }
    // The chooser is local to this test and is withdrawn before it goes out of scope.
    setDataFileChooser(nullptr);
}

// Returns by value although a QSettings can't be copied: the object is constructed in place at the
// caller. Separate objects on the same store within one process see each other's changes at once.
QSettings appSettings() { return settings::store(); }

TEST(ImportDialog, AFirstImportTakesTheStoredSettingsAndDetectsGatesTheNextOneReuses)
{
    Simulation sim;
    // Without a remembered gate the first dialog has to detect one, which is the value the second
    // half builds on.
    rememberedGates() = RememberedGates();
    {
        QSettings store = appSettings();
        store.beginGroup(QStringLiteral("DriverFileImport"));
        store.setValue(QStringLiteral("SamplingFreq"), 44100);
        store.beginWriteArray(QStringLiteral("Format"));
        const FormatEntry stored[] = {{ColHorizontal, 0.0}, {ColHorizontal, 10.0}, {ColVertical, 0.0}};
        for (int i = 0; i < 3; ++i) {
            // Type and Val are written below the current array index, so the index has to be set
            // before them.
            store.setArrayIndex(i);
            store.setValue(QStringLiteral("Type"), stored[i].type);
            store.setValue(QStringLiteral("Val"), stored[i].value);
        }
        // Closes the array before hSmoothing is written; otherwise that key would land inside the
        // last array entry and not in the group.
        store.endArray();
        store.setValue(QStringLiteral("hSmoothing"), 4);
        store.endGroup();
    }
    IrImportParams params;
    // The parameters are left without the imported mark, which makes the dialog read the stored
    // settings.
    params.batchFile = QStringLiteral(QB_TEST_DATA "/irbatch/commas.txt");
    params.driverName = "woofer";
    Gate first;
    {
        ImportDialog dlg(nullptr, params, sim);
        EXPECT_EQ(dlg.params().sampleRate, 44100.0);
        EXPECT_EQ(dlg.params().format.size(), 3u);
        EXPECT_EQ(dlg.params().smoothingH, 4);
        // Only hSmoothing was stored, so the vertical value falls back to the default of 2.
        EXPECT_EQ(dlg.params().smoothingV, 2);
        EXPECT_EQ(child<QComboBox>(dlg, "smoothing")->currentText(), QStringLiteral("1/12 octave"));
        EXPECT_EQ(child<QComboBox>(dlg, "sampleFreq")->currentText(), QStringLiteral("44100"));
        first = {dlg.params().gateStartH, dlg.params().gateEndH};
        // The detected gate is 4 ms long. Its start depends on the data, so only the difference is
        // checked.
        EXPECT_DOUBLE_EQ(first.end - first.start, 4.0);
        EXPECT_EQ(child<QLineEdit>(dlg, "gateTo")->text(), QString::number(first.end, 'f', 3));
    }
    // Removes the whole group, so the second dialog and the tests that follow start from the
    // defaults.
    appSettings().remove(QStringLiteral("DriverFileImport"));
    // Shifted by 1 ms on purpose. A dialog that detected the gate anew would find first.start in
    // the same file, so only a gate taken from memory can give first.start + 1.
    rememberedGates().startH = first.start + 1.0;
    rememberedGates().endH = first.end + 1.0;
    params.driverName = "tweeter";
    ImportDialog second(nullptr, params, sim);
    EXPECT_EQ(second.params().format, defaultFormat()) << "no stored format: the default";
    EXPECT_EQ(second.params().sampleRate, 48000.0);
    EXPECT_EQ(second.params().gateStartH, first.start + 1.0) << "the remembered gate, not a new one";
}

} // namespace

namespace {

// Drags files onto w at pos and drops them, as a file manager does; whether the drag was
// taken and whether the drop was.
std::pair<bool, bool> dropFiles(QWidget* w, const QStringList& paths, QPoint pos)
{
    // The events keep only a pointer to the data, so this object has to outlive both of them.
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    mime.setUrls(urls);
    QDragEnterEvent enter(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
    // A refused drag gets no drop, as on a real desktop, so both flags are false in that case.
    if (!enter.isAccepted())
        return {false, false};
    QDropEvent drop(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &drop);
    return {true, drop.isAccepted()};
}

} // namespace

// Files dropped on the dialog are attached as the buttons would attach them: ".zma" as the
// impedance, "_v<angle>" names and files dropped while the vertical preview is shown as
// vertical responses, others as horizontal ones.
TEST_F(DriverDialogTest, DroppedFilesAreAttachedAsTheButtonsWould)
{
    // Copies of one file under a name with a vertical angle and a name without any, so the name
    // and the open tab alone decide where they go.
    QFile::copy(path("woofer_h30.frd"), path("woofer_v15.frd"));
    QFile::copy(path("woofer_h30.frd"), path("side.frd"));
    DriverDialog dlg(nullptr, sim);
    dlg.setDriver(driver);
    dlg.show();
    auto* files = child<QTableWidget>(dlg, "files");
    // Dropped on the file list: the drop reaches the dialog.
    const QPoint onList = files->viewport()->rect().center();
    EXPECT_EQ(dropFiles(files->viewport(), {path("woofer_h0.frd"), path("woofer_v15.frd"), path("woofer.zma")}, onList),
              std::make_pair(true, true));
    // One drop of three files is split by name: one horizontal, one vertical and one impedance
    // file.
    EXPECT_EQ(dlg.hFiles(), QStringList{"woofer_h0.frd"});
    EXPECT_EQ(dlg.vFiles(), QStringList{"woofer_v15.frd"});
    EXPECT_EQ(dlg.impFile(), "woofer.zma");
    EXPECT_TRUE(dlg.frStore().contains("woofer@Meas@V15"));
    EXPECT_TRUE(dlg.impStore().contains("woofer@Imp"));

    child<QTabWidget>(dlg, "tabs")->setCurrentIndex(1); // the vertical preview
    // "side.frd" has neither a plane nor an angle in its name, so the page shown decides, and the
    // file is appended to the vertical list.
    dropFiles(&dlg, {path("side.frd")}, QPoint(10, 10));
    EXPECT_EQ(dlg.vFiles(), (QStringList{"woofer_v15.frd", "side.frd"}));

    // Nothing but files is taken.
    QMimeData text;
    text.setText("woofer_h30.frd");
    // The data is a plain text that reads like a file name but has no URLs, so the dialog must
    // refuse it at the drag already.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &enter);
    EXPECT_FALSE(enter.isAccepted());

    using A = DriverDialog::AttachAs;
    // The suffix decides first and in either case, so "a.zma" is an impedance even with the
    // vertical preview shown. "_v" counts only when an angle follows: "a_vented.frd" is
    // horizontal, "a_v-15.txt" vertical. The last case shows that the vertical preview outweighs
    // an "_h30" in the name.
    const struct {
        const char* name;
        bool verticalShown;
        DriverDialog::AttachAs type;
    } cases[] = {
        {"a.zma", true, A::Impedance},       {"a.ZMA", false, A::Impedance},     {"a_v30.frd", false, A::ResponseV},
        {"a_v-15.txt", false, A::ResponseV}, {"a_h30.frd", false, A::ResponseH}, {"a_vented.frd", false, A::ResponseH},
        {"a_h30.frd", true, A::ResponseV},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DriverDialog::dropType(c.name, c.verticalShown), c.type) << c.name << c.verticalShown;
}
