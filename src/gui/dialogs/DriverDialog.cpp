/*
 * Edits one driver on working copies: setDriver() copies its curves and file lists in, the buttons
 * and drops change these copies and the previews, and edit() packs the result once OK was pressed.
 * Chosen, dropped and converted files are read by loadResponses() or loadImpedance(), which note
 * problems per path; completeAddition() then refreshes derived data, previews and table. The
 * curves belonging to the driver are found by their key prefix, its name followed by '@'.
 * setDriver() must run before anything else.
 */
#include "DriverDialog.h"

#include "ui_DriverDialog.h"

#include "DriverFiles.h"
#include "MeasurementFiles.h"
#include "Simulation.h"
#include "Converter.h"
#include "DataFileChooser.h"
#include "ImportDialog.h"
#include "PreviewRanges.h"
#include "SchematicItems.h"
#include "ResponseView.h"
#include "ImpedanceView.h"
#include "PlacementDialog.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QPointer>
#include <QLayout>
#include <QTableWidgetItem>
#include <algorithm>
#include <iterator>

namespace qb {

namespace {

const char* const ResponseFilter = "Frequency Response File (*.frd *.zma *.txt *.csv *.dat);;All Files (*)";
const char* const ImpedanceFilter = "Impedance File (*.frd *.zma *.txt *.csv *.dat);;All Files (*)";
const char* const BatchFilter = "IR-Batch File (*.txt *.csv *.dat);;All Files (*)";
const char* const ExportFilter = "Measurement Export (*.txt *.csv *.frd *.zma *.dat);;All Files (*)";

std::string to8Bit(const QString& text) { return text.toLocal8Bit().toStdString(); }

// Copies every curve of from whose key begins with prefix and whose kind has a bit of mask.
void copyCurves(const ResponseStore& from, ResponseStore& to, const std::string& prefix, CurveKinds mask)
{
    // A curve already stored in `to` under the same key is replaced and the others stay, so an
    // import adds to what the dialog holds.
    from.forPrefix(prefix, [&](const std::string& key, const ResponseCurve& c) {
        if (mask.contains(c.kind))
            to.curves()[key] = c;
    });
}

// The curves of from whose key begins with prefix and whose kind has a bit of mask.
ResponseStore::Map curvesOf(const ResponseStore& from, const std::string& prefix, CurveKinds mask)
{
    ResponseStore::Map out;
    from.forPrefix(prefix, [&](const std::string& key, const ResponseCurve& c) {
        if (mask.contains(c.kind))
            out[key] = c;
    });
    return out;
}

void eraseBySource(ResponseStore& store, const std::string& path)
{
    // Matches the whole path, whatever the kind of curve. erase() returns the element after the
    // removed one, which keeps the loop valid while it deletes.
    auto& curves = store.curves();
    for (auto it = curves.begin(); it != curves.end();)
        it = it->second.sourcePath == path ? curves.erase(it) : std::next(it);
}

bool askYesNo(QWidget* parent, const QString& title, const QString& text)
{
    // Closing the box without an answer does not give Yes, so nothing is removed then.
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

} // namespace

DriverDialog::DriverDialog(QWidget* parent, const Simulation& sim)
    : QDialog(parent)
    , ui(std::make_unique<Ui::DriverDialog>())
    , m_sim(sim)
{
    ui->setupUi(this);

    QTableWidget* t = ui->files;
    // Compact at an ordinary font; a larger font widens the columns to their titles and the rows
    // to a line of text.
    t->setColumnWidth(0, std::max(30, t->horizontalHeader()->sectionSizeHint(0)));
    t->setColumnWidth(1, std::max(60, t->horizontalHeader()->sectionSizeHint(1)));
    t->verticalHeader()->setDefaultSectionSize(std::max(16, t->fontMetrics().height() + 2));
    // A row is one file: a click anywhere on it selects it whole.
    t->setSelectionBehavior(QAbstractItemView::SelectRows);

    // Previews of the working copies.
    m_viewH = new ResponseView(ui->fr_h, m_sim, m_frStore, Plane::H);
    m_viewV = new ResponseView(ui->fr_v, m_sim, m_frStore, Plane::V);
    m_impView = new ImpedanceView(ui->imp, m_sim, m_impStore);
    // Each preview fills its page.
    for (PlotView* v : std::initializer_list<PlotView*>{m_viewH, m_viewV, m_impView}) {
        // The views were created with the pages as parents, which own and delete them; the dialog
        // keeps plain pointers for updating them.
        v->setOptions(previewOptions(false, true), false);
        v->parentWidget()->layout()->addWidget(v);
    }

    connect(ui->btnLoadIRB, &QPushButton::clicked, this, &DriverDialog::loadIRB);
    connect(ui->btnLoadHFR, &QPushButton::clicked, this, &DriverDialog::loadHFR);
    connect(ui->btnLoadVFR, &QPushButton::clicked, this, &DriverDialog::loadVFR);
    connect(ui->btnLoadImp, &QPushButton::clicked, this, &DriverDialog::loadImp);
    connect(ui->btnRemoveSel, &QPushButton::clicked, this, &DriverDialog::removeFileSel);
    connect(ui->btnRemoveAll, &QPushButton::clicked, this, &DriverDialog::removeFileAll);
    connect(ui->btnSelectColor, &QPushButton::clicked, this, &DriverDialog::selectColor);
    connect(ui->btnConvert, &QPushButton::clicked, this, &DriverDialog::convertFiles);
    setAcceptDrops(true); // measurement files dropped from a file manager

    // Where the driver sits, on the network page under the polarity.
    m_placement = new PlacementFields(ui->tab_2);
    ui->layout_tab_2->addWidget(m_placement);
    ui->layout_tab_2->addStretch();
    // edit() takes the placement from the fields without testing it, so OK must stay disabled
    // while they hold something unusable.
    connect(m_placement, &PlacementFields::validityChanged, this,
            [this](bool valid) { ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(valid); });
}

// Defined here, where Ui::DriverDialog is a complete type, as the unique_ptr needs to delete it.
DriverDialog::~DriverDialog() = default;

std::string DriverDialog::prefix() const
{
    // With the separator, so that driver "W" does not take the curves of driver "Woofer".
    return m_driver ? m_driver->name8() + '@' : std::string();
}

void DriverDialog::setDriver(const DriverItem& driver, const QString& projectDir)
{
    // Only the address is kept: the driver must stay alive and in place until edit() has returned,
    // since prefix(), the loaders and edit() read from it. The dialog serves one driver after
    // another, so whatever the previous one left is cleared or overwritten in this method.
    m_driver = &driver;
    m_projectDir = projectDir;
    m_frStore.clear();
    m_impStore.clear();
    m_problems.clear();
    m_notes.clear();

    setWindowTitle(tr("Edit Driver - %1").arg(driver.label));
    ui->polarity->setChecked(driver.polarity == '-');
    m_placement->setPlacement(driver.placement);
    // The same numbers as in edit(), which writes woofer as 0. A symbol outside 1 to 3 is shown as
    // woofer and therefore comes back as 0 after OK.
    switch (driver.symbol) {
    case 1: ui->midrange->setChecked(true); break;
    case 2: ui->tweeter->setChecked(true); break;
    case 3: ui->waveguide->setChecked(true); break;
    default: ui->woofer->setChecked(true); break;
    }

    m_params = driver.params;
    m_hFiles = driver.hFiles;
    m_vFiles = driver.vFiles;
    m_impFile = driver.impFile;

    // Copies, so that Cancel has nothing to undo: the simulation's stores are read here and not
    // changed by the dialog.
    copyCurves(m_sim.measurementStore, m_frStore, prefix(), AllKinds);
    copyCurves(m_sim.impedanceStore, m_impStore, prefix(), AllKinds);
    // copyCurves() writes straight into the store's map, so the angle sets are rebuilt from it
    // before the previews are drawn.
    rebuildAngleSets(m_frStore);
    updatePreviews();
    rescalePreviews();
    fillTable();

    m_color = driver.color;
    paintColorLabel();
    // Cleared after the fill, so that edit() returns curves, files and colour just for changes
    // made from here on.
    m_dataChanged = false;
    m_colorChanged = false;
}

QStringList DriverDialog::chooseDataFiles(const QString& filter, bool multiple)
{
    DataFileChooser& chooser = dataFileChooser();
    QStringList chosen;
    if (multiple) {
        chosen = chooser.openFileNames(this, tr("Select file(s)"), filter);
    } else {
        const QString one = chooser.openFileName(this, tr("Select file"), filter);
        if (!one.isEmpty())
            chosen << one;
    }
    // An empty list means cancelled, and the callers then leave the driver untouched. The relative
    // form matters beyond display: the same string goes into the file lists, serves as the key for
    // problems and notes, and is shown in the table, from which removeFileSel() reads it back.
    return relativeToWorkingDir(chosen);
}

void DriverDialog::loadHFR()
{
    const QStringList paths = chooseDataFiles(QString::fromLatin1(ResponseFilter), true);
    if (paths.isEmpty())
        return;
    attachChosen(paths, AttachAs::ResponseH);
}

void DriverDialog::loadVFR()
{
    const QStringList paths = chooseDataFiles(QString::fromLatin1(ResponseFilter), true);
    if (paths.isEmpty())
        return;
    attachChosen(paths, AttachAs::ResponseV);
}

void DriverDialog::loadImp()
{
    // Single selection, as a driver has one impedance file.
    const QStringList paths = chooseDataFiles(QString::fromLatin1(ImpedanceFilter), false);
    if (paths.isEmpty())
        return;
    attachChosen(paths, AttachAs::Impedance);
}

DriverDialog::AttachAs DriverDialog::dropType(const QString& path, bool verticalShown)
{
    if (path.endsWith(QLatin1String(".zma"), Qt::CaseInsensitive))
        return AttachAs::Impedance;
    // "<name>_v30.frd", "<name>_v-15.frd": the names the converter writes for the vertical plane.
    const QString base = QFileInfo(path).completeBaseName();
    // Without an underscore lastIndexOf() gives -1, so the part starts at 0 and is the whole base
    // name. "W_v30" gives "v30" and means vertical; in "W_vented" the letter is followed by
    // neither a digit nor a minus, so the plane shown decides. The size test keeps at(1) inside
    // the string for a name that ends in "_v".
    const QStringRef last = base.midRef(base.lastIndexOf(QLatin1Char('_')) + 1);
    if (last.size() > 1 && last.startsWith(QLatin1Char(planeFileLetter(Plane::V)), Qt::CaseInsensitive)
        && (last.at(1).isDigit() || last.at(1) == QLatin1Char('-')))
        return AttachAs::ResponseV;
    return verticalShown ? AttachAs::ResponseV : AttachAs::ResponseH;
}

namespace {

QStringList droppedFiles(const QMimeData* mime)
{
    QStringList paths;
    if (!mime)
        return paths;
    // Web addresses and folders are left out. A drag holding nothing else gives an empty list, and
    // dragEnterEvent() then does not accept it.
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile())
            paths << url.toLocalFile();
    return paths;
}

} // namespace

void DriverDialog::dragEnterEvent(QDragEnterEvent* event)
{
    if (!droppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void DriverDialog::dropEvent(QDropEvent* event)
{
    const QStringList paths = relativeToWorkingDir(droppedFiles(event->mimeData()));
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    // The page in front decides the plane for files whose names do not tell it.
    const bool vertical = ui->tabs->currentWidget() == ui->fr_v;
    // One call per type, so that files for the same plane are loaded together. Dropping a.frd,
    // b_v30.frd, c.zma and d.zma on the horizontal page attaches a.frd as horizontal, b_v30.frd as
    // vertical and d.zma as impedance; c.zma is neither read nor converted, because a later
    // impedance would replace it anyway.
    for (AttachAs type : {AttachAs::ResponseH, AttachAs::ResponseV, AttachAs::Impedance}) {
        QStringList group;
        for (const QString& path : paths)
            if (dropType(path, vertical) == type)
                group << path;
        if (!group.isEmpty())
            attachChosen(type == AttachAs::Impedance ? QStringList{group.last()} : group, type);
    }
}

// Attaches the chosen files as responses of a plane or as the impedance. A file the
// readers refuse for its layout is converted into the project's folder when the converter
// reads it, the result attached in its place, and what was done is shown.
void DriverDialog::attachChosen(const QStringList& paths, AttachAs type)
{
    // Paths are sorted into these first and loaded after the loop, because converting one file can
    // yield files for the other plane or an impedance, whatever type was asked for.
    QStringList h;
    QStringList v;
    QString imp;
    const auto attach = [&](const QString& path, AttachAs as) {
        if (as == AttachAs::Impedance)
            imp = path; // one impedance per driver: the last one wins
        else
            (as == AttachAs::ResponseV ? v : h) << path;
    };
    QHash<QString, QString> refused; // path -> why the converter could not read it either
    QStringList reports;
    for (const QString& path : paths) {
        const Result<> read = readsAsMeasurement(path); // kept: `why` points into it
        const Problem* why = read.firstError();
        // Conversion is tried for a layout error alone. A readable file, or one that fails for
        // another reason, is attached as it is, and loading it notes what is wrong.
        if (!why || why->kind != Problem::Kind::FileLayout) {
            attach(path, type);
            continue;
        }
        const Result<ConversionReport> conversion = convertChosen(path, type);
        if (!conversion.ok()) {
            // Attached although neither the reader nor the converter could use it, so that it gets
            // a row in the table where the reasons can be shown.
            attach(path, type);
            refused.insert(path, conversion.errorReason());
            continue;
        }
        const ConversionReport& report = conversion.value;
        const QStringList written = relativeToWorkingDir(report.written);
        // Of curves named in the file, the one on axis (else the first) stands for the driver.
        const int only = report.namedCurves ? std::max(report.onAxis, 0) : -1;
        QString text = conversionText(conversion);
        // With three named curves and onAxis 1, `only` is 1 and just the second file is attached;
        // a negative onAxis becomes 0, the first file. Without named curves `only` is -1 and all
        // the files written are attached.
        for (int i = 0; i < written.size(); ++i) {
            if (only >= 0 && i != only)
                continue;
            const QString& w = written[i];
            // The name the converter gave the file, not `type`, decides where it goes: a part
            // after the last underscore that begins with the vertical plane's letter means
            // vertical, and the extension .zma means impedance.
            const QString base = QFileInfo(w).completeBaseName();
            const bool vertical =
                base.midRef(base.lastIndexOf(QLatin1Char('_')) + 1).startsWith(QLatin1Char(planeFileLetter(Plane::V)));
            if (w.endsWith(QLatin1String(".zma"), Qt::CaseInsensitive))
                attach(w, AttachAs::Impedance);
            else
                attach(w, vertical ? AttachAs::ResponseV : AttachAs::ResponseH);
            if (only >= 0 && written.size() > 1)
                text += tr("  attached: %1; the other curves are in the same folder for H-FR... or V-FR...\n").arg(w);
        }
        reports << text;
    }
    if (!h.isEmpty())
        loadResponses(h, Plane::H);
    if (!v.isEmpty())
        loadResponses(v, Plane::V);
    if (!imp.isEmpty())
        loadImpedance(imp);
    // Must follow the loading: loadResponses() and loadImpedance() first remove what m_problems
    // holds for a path and would drop this text. The converter's reason goes on a line of its own
    // below the reader's.
    for (auto it = refused.constBegin(); it != refused.constEnd(); ++it) {
        QString& shown = m_problems[it.key()];
        shown += (shown.isEmpty() ? QString() : QStringLiteral("\n")) + tr("not converted either: %1").arg(it.value());
    }
    completeAddition();
    // Shown last, when table and previews behind the box already hold the new files. Without a
    // conversion no box appears.
    if (!reports.isEmpty()) {
        QMessageBox box(QMessageBox::Information, tr("Convert"), reports.join(QLatin1Char('\n')).trimmed(),
                        QMessageBox::Ok, this);
        box.exec();
    }
}

// Converts a chosen file for attaching as `type` into the project's folder (the
// working directory while the project is untitled), taking the angle from its name. A result
// that would replace the file itself gets a name of its own.
Result<ConversionReport> DriverDialog::convertChosen(const QString& path, AttachAs type)
{
    ConvertOptions options;
    options.kind = type == AttachAs::Impedance ? DataKind::Impedance : DataKind::Response;
    options.angleFromName = type != AttachAs::Impedance;
    options.plane = type == AttachAs::ResponseV ? Plane::V : Plane::H;
    const QString outDir = m_projectDir.isEmpty() ? QDir::currentPath() : m_projectDir;
    // The planned names are needed before the real conversion, to find out whether one of them is
    // the input itself.
    const Result<ConversionReport> preview = previewConversion(path, options);
    if (!preview.ok())
        return preview;
    // Canonical paths resolve links and "..", so two spellings of one file compare equal. The
    // result is empty for a file that does not exist, so a planned name that is still free cannot
    // match. For /p/w.frd converted into /p with the planned name w.frd, both sides are /p/w.frd
    // and the stem becomes "w_converted".
    const QString input = QFileInfo(path).canonicalFilePath();
    for (const QString& name : preview.value.planned) {
        if (QFileInfo(QDir(outDir).filePath(name)).canonicalFilePath() == input)
            options.stem = QFileInfo(path).completeBaseName() + QStringLiteral("_converted");
    }
    return convertFile(path, outDir, options);
}

void DriverDialog::loadResponses(const QStringList& paths, Plane plane)
{
    // Messages from an earlier load of the same path go first; otherwise a file corrected on disk
    // and loaded again would keep its red row.
    for (const QString& p : paths) {
        m_problems.remove(p);
        m_notes.remove(p);
    }
    // The paths join the file list whatever the readers report, so that a file with problems still
    // gets its row.
    noteProblems(loadResponseFiles(*m_driver, paths, plane, ReadTarget{m_frStore, m_sim.grid(), m_sim.SPLref()}));
    (plane == Plane::H ? m_hFiles : m_vFiles) << paths;
}

void DriverDialog::loadImpedance(const QString& path)
{
    m_problems.remove(path);
    m_notes.remove(path);
    noteProblems(loadImpedanceFile(*m_driver, path, ReadTarget{m_impStore, m_sim.grid(), m_sim.SPLref()}));
    m_impFile = path;
}

void DriverDialog::noteProblems(const ProblemList& problems)
{
    // insert() replaces an earlier entry, so a file shows at most one problem and one note, the
    // last of each. They are kept apart because fillTable() colours them differently.
    for (const Problem& p : problems.problems)
        (p.severity == Problem::Severity::Note ? m_notes : m_problems).insert(p.file, p.text());
}

void DriverDialog::loadIRB()
{
    // The first import asks for the batch file. Once one is attached, the button opens the import
    // dialog again on the stored parameters; removing the ALL-IR row or all files resets the flag,
    // and the next click asks for a file again.
    if (!m_params.imported) {
        const QStringList paths = chooseDataFiles(QString::fromLatin1(BatchFilter), false);
        if (paths.isEmpty())
            return;
        m_params.batchFile = paths.first();
        m_params.color = m_driver->color;
        runImport();
        completeAddition();
    } else if (runImport()) {
        completeAddition();
    }
}

bool DriverDialog::runImport()
{
    // Always the driver's whole current name: its curves are found under it.
    m_params.driverName = m_driver->name8();
    ImportDialog dlg(this, m_params, m_sim);
    // On Cancel the stores and the imported flag stay as they were.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    m_params = dlg.params();
    ResponseStore& out = dlg.outStore();
    // The import leaves all its curves in one store; they are split by kind, the responses for
    // m_frStore and the impedance for m_impStore. They have to be copied here, before `dlg` and
    // its store go out of scope.
    copyCurves(out, m_frStore, m_params.driverName + '@', AngleBearingKinds);
    copyCurves(out, m_impStore, m_params.driverName + '@', CurveKind::MeasImpedance);
    m_params.imported = true;
    return true;
}

void DriverDialog::convertFiles()
{
    const QStringList inputs = chooseDataFiles(QString::fromLatin1(ExportFilter), true);
    if (inputs.isEmpty())
        return;
    const QString outDir = m_projectDir.isEmpty() ? QDir::currentPath() : m_projectDir;
    QSet<QString> claimed;
    QString text;
    QStringList hPaths, vPaths;
    QString impPath;
    for (const QString& in : inputs) {
        // A file without angle columns is at the angle its name holds, as a response file
        // loaded directly would be; a name without a number gives angle 0.
        ConvertOptions options;
        options.angleFromName = !angleFromPath(to8Bit(QFileInfo(in).fileName())).empty();
        const Result<ConversionReport> conversion = convertFile(in, outDir, options, &claimed);
        text += conversionText(conversion) + QLatin1Char('\n');
        for (const QString& written : relativeToWorkingDir(conversion.value.written)) {
            const QString base = QFileInfo(written).completeBaseName();
            if (written.endsWith(QLatin1String(".zma"), Qt::CaseInsensitive))
                impPath = written; // one impedance per driver: the last one wins, as with "Impedance..."
            else if (base.midRef(base.lastIndexOf(QLatin1Char('_')) + 1)
                         .startsWith(QLatin1Char(planeFileLetter(Plane::V))))
                vPaths << written;
            else
                hPaths << written;
        }
    }
    // Loading waits until all inputs are converted, so each plane is read in one call and the
    // refresh below runs once.
    if (!hPaths.isEmpty())
        loadResponses(hPaths, Plane::H);
    if (!vPaths.isEmpty())
        loadResponses(vPaths, Plane::V);
    if (!impPath.isEmpty())
        loadImpedance(impPath);
    // When no file was written, the driver is not marked as changed; the message box opens all the
    // same.
    if (!hPaths.isEmpty() || !vPaths.isEmpty() || !impPath.isEmpty())
        completeAddition();

    QMessageBox box(QMessageBox::Information, tr("Convert"), text.trimmed(), QMessageBox::Ok, this);
    box.exec();
}

// Ends an addition and must run after its curves, paths and messages are in place. Angle sets and
// display curves are brought up to date before the previews redraw from them, and the table comes
// last because it colours its rows from the messages. Setting m_dataChanged is what makes edit()
// hand the new data over.
void DriverDialog::completeAddition()
{
    m_dataChanged = true;
    rebuildAngleSets(m_frStore);
    updateDisplay(m_frStore, m_sim.SPLref());
    updateDisplay(m_impStore, m_sim.SPLref());
    updatePreviews();
    rescalePreviews();
    fillTable();
}

void DriverDialog::removeFileSel()
{
    if (!askYesNo(this, tr("Remove Files"), tr("Remove selected driver files?")))
        return;
    QTableWidget* t = ui->files;
    // The loop changes stores and lists but not the table, so the row numbers stay valid;
    // fillTable() rebuilds the rows afterwards.
    for (int row = 0; row < t->rowCount(); ++row) {
        const QTableWidgetItem* type = t->item(row, 1);
        const QTableWidgetItem* pathItem = t->item(row, 2);
        const QTableWidgetItem* id = t->item(row, 0);
        const bool selected =
            (id && id->isSelected()) || (type && type->isSelected()) || (pathItem && pathItem->isSelected());
        if (!type || !pathItem || !selected)
            continue;
        // The cell text is the key for the removal: it has to equal the entry in the file list
        // and, in local 8-bit form, the sourcePath of the curves.
        const QString path = pathItem->text();
        const std::string path8 = to8Bit(path);
        const QString kind = type->text();
        // One batch file can fill both stores, so both are searched. Clearing the flag takes the
        // row out of the table and lets loadIRB() ask for a file again.
        if (kind == QLatin1String("ALL-IR")) {
            eraseBySource(m_frStore, path8);
            eraseBySource(m_impStore, path8);
            m_params.imported = false;
        } else if (kind == QLatin1String("H-FR") || kind == QLatin1String("V-FR")) {
            eraseBySource(m_frStore, path8);
            (kind == QLatin1String("H-FR") ? m_hFiles : m_vFiles).removeAll(path);
        } else {
            eraseBySource(m_impStore, path8);
            m_impFile.clear();
        }
    }
    updatePreviews();
    fillTable();
    m_dataChanged = true;
}

void DriverDialog::removeFileAll()
{
    if (!askYesNo(this, tr("Remove All Files"), tr("Remove all driver files?")))
        return;
    // Just the flag is reset; the other import settings stay in m_params and are passed to the
    // next ImportDialog.
    m_params.imported = false;
    m_impFile.clear();
    m_hFiles.clear();
    m_vFiles.clear();
    ui->files->clearContents();
    m_frStore.clear();
    m_impStore.clear();
    m_problems.clear();
    m_notes.clear();
    updatePreviews();
    m_dataChanged = true;
}

void DriverDialog::selectColor()
{
    const QColor c = QColorDialog::getColor(m_color, this);
    // A cancelled colour dialog returns an invalid colour.
    if (!c.isValid())
        return;
    m_color = c;
    paintColorLabel();
    m_colorChanged = true;
}

DriverEdit DriverDialog::edit() const
{
    DriverEdit out;
    if (!m_driver)
        return out;
    // Left unset when nothing was loaded or removed, which lets the caller tell untouched data
    // from data emptied on purpose: after "Remove All" it is set and holds empty lists and maps.
    if (m_dataChanged) {
        const std::string pre = prefix();
        DriverEdit::Data changed;
        changed.params = m_params;
        changed.hFiles = m_hFiles;
        changed.vFiles = m_vFiles;
        changed.impFile = m_impFile;
        changed.measured = curvesOf(m_frStore, pre, AllKinds);
        changed.impedance = curvesOf(m_impStore, pre, AllKinds);
        out.data = std::move(changed);
    }
    out.polarity = ui->polarity->isChecked() ? '-' : '+';
    // Starts from the driver's present placement, into which the next call writes the fields.
    out.placement = m_driver->placement;
    m_placement->placement(out.placement); // OK waits until the fields can be used
    // The reverse of the switch in setDriver(); woofer needs no test, being what remains.
    out.symbol = ui->midrange->isChecked() ? 1 : ui->tweeter->isChecked() ? 2 : ui->waveguide->isChecked() ? 3 : 0;
    if (m_colorChanged)
        out.colour = m_color;
    return out;
}

void DriverDialog::updatePreviews()
{
    m_viewH->updateCurves(true);
    m_viewV->updateCurves(true);
    m_impView->updateCurves(true);
}

void DriverDialog::rescalePreviews()
{
    // A largest value of 92 gives a top of 102 and a range from 32 to 102. Both planes use the
    // same range, so their curves can be compared by eye. The impedance scale starts at 0 and ends
    // 5 above its largest value.
    const double top = largestMaximum(m_frStore, CurveKind::MeasH | CurveKind::MeasV, 100.0) + 10.0;
    m_viewH->setAmpRange(top - 70.0, top, true);
    m_viewV->setAmpRange(top - 70.0, top, true);
    m_impView->setAmpRange(0.0, largestMaximum(m_impStore, CurveKind::MeasImpedance, 100.0) + 5.0, true);
}

void DriverDialog::fillTable()
{
    QTableWidget* t = ui->files;
    // With sorting on, setItem() could move a row as soon as its sort column is filled, and the
    // remaining cells would land in another row.
    t->setSortingEnabled(false);
    t->clearContents();
    struct Row {
        const char* type;
        QString path;
    };
    // The rows come in a fixed order and are numbered from 0: two horizontal files, one vertical
    // and an impedance without an import give rows 0 and 1 as H-FR, 2 as V-FR and 3 as IMP.
    std::vector<Row> rows;
    if (m_params.imported)
        rows.push_back({"ALL-IR", m_params.batchFile});
    for (const QString& p : m_hFiles)
        rows.push_back({"H-FR", p});
    for (const QString& p : m_vFiles)
        rows.push_back({"V-FR", p});
    if (!m_impFile.isEmpty())
        rows.push_back({"IMP", m_impFile});
    // clearContents() keeps the number of rows, so rows left over from a longer list go here.
    t->setRowCount(int(rows.size()));

    // Not editable: removeFileSel() reads type and path back from the cells, so they must stay as
    // written here.
    const Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    for (int i = 0; i < int(rows.size()); ++i) {
        auto* id = new QTableWidgetItem(QString::number(i));
        auto* type = new QTableWidgetItem(QString::fromLatin1(rows[i].type));
        auto* path = new QTableWidgetItem(rows[i].path);
        id->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        type->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        const auto problem = m_problems.constFind(rows[i].path);
        const auto note = m_notes.constFind(rows[i].path);
        for (QTableWidgetItem* item : {id, type, path}) {
            item->setFlags(flags);
            // A problem outranks a note: the row turns red and the tooltip gives both texts, the
            // problem first. A note alone makes it dark yellow.
            if (problem != m_problems.constEnd()) {
                item->setForeground(Qt::red);
                item->setToolTip(note != m_notes.constEnd() ? *problem + QLatin1Char('\n') + *note : *problem);
            } else if (note != m_notes.constEnd()) {
                item->setForeground(Qt::darkYellow);
                item->setToolTip(*note);
            }
        }
        // The table takes ownership of the items and deletes them when they are cleared or
        // replaced.
        t->setItem(i, 0, id);
        t->setItem(i, 1, type);
        t->setItem(i, 2, path);
    }
    t->setSortingEnabled(true);
}

void DriverDialog::paintColorLabel()
{
    QPalette pal = ui->colorLabel->palette();
    pal.setColor(QPalette::Window, m_color);
    ui->colorLabel->setPalette(pal);
    // A label does not fill its background by default, so the palette colour would not show
    // without this.
    ui->colorLabel->setAutoFillBackground(true);
}

std::optional<DriverEdit> openDriverDialog(QWidget* parent, const DriverItem& driver, const Simulation& sim,
                                           const QString& projectDir)
{
    // One dialog is kept and refilled on each call. It belongs to the parent of the call that
    // created it; when that parent deletes it, the QPointer becomes null and the next call creates
    // a new one. The delete below relies on the same effect.
    static QPointer<DriverDialog> shared;
    if (shared && &shared->simulation() != &sim)
        delete shared; // its previews read another simulation's grid
    if (!shared)
        shared = new DriverDialog(parent, sim);
    shared->setDriver(driver, projectDir);
    // After Cancel the working copies simply stay in the dialog until the next setDriver()
    // replaces them.
    if (shared->exec() != QDialog::Accepted)
        return std::nullopt;
    return shared->edit();
}

} // namespace qb
