/*
 * Lets the user edit a list of column entries in a table, load it from a file and save it to one.
 * The entries in m_format are what counts and the table is a view of them: edits in cells and
 * combos are read back by syncFromTable, and fillTable rebuilds the table after the list has
 * changed. A step that adds, removes or saves entries therefore syncs first. The separator is only
 * carried through for the caller.
 */
#include "FormatDialog.h"

#include "InputFile.h"

#include "ui_FormatDialog.h"

#include "DataFileChooser.h"
#include "FormatFile.h"

#include <QComboBox>
#include <QFile>
#include <QMessageBox>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QTableWidgetItem>
#include <algorithm>

namespace qb {

namespace {

const char* const FormatFilter = "IR-Batch Format (*.fmt);;All Files (*)";

// Types whose value can be edited; the others get a blank, locked cell, which syncFromTable reads
// back as 0.
bool hasValue(int type) { return type == ColHorizontal || type == ColVertical || type == ColImpCalLoad; }

} // namespace

FormatDialog::FormatDialog(QWidget* parent, const std::vector<FormatEntry>& format, int separator)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FormatDialog>())
    , m_format(format)
    , m_separator(separator)
{
    ui->setupUi(this);
    // Row i stands for m_format[i] throughout, which sorting would break.
    ui->table->setSortingEnabled(false);
    ui->table->setColumnWidth(0, 60);
    ui->table->setColumnWidth(1, 120);
    fillTable();
    connect(ui->table, &QTableWidget::cellChanged, this, &FormatDialog::cellChanged);
    connect(ui->btnAdd, &QPushButton::clicked, this, &FormatDialog::add);
    connect(ui->btnRemove, &QPushButton::clicked, this, &FormatDialog::remove);
    connect(ui->btnNew, &QPushButton::clicked, this, &FormatDialog::clear);
    connect(ui->btnOpen, &QPushButton::clicked, this, &FormatDialog::open);
    connect(ui->btnSave, &QPushButton::clicked, this, &FormatDialog::save);
}

FormatDialog::~FormatDialog() = default;

void FormatDialog::fillTable()
{
    QTableWidget* t = ui->table;
    // Without the block, setting the first cell of row 0 would run syncFromTable while the value
    // cells are still missing, and so overwrite the stored values with 0.
    const QSignalBlocker quiet(t);
    t->clearContents();
    t->setRowCount(int(m_format.size()));
    for (int i = 0; i < int(m_format.size()); ++i) {
        const FormatEntry& e = m_format[std::size_t(i)];
        t->setRowHeight(i, 20);
        auto* idx = new QTableWidgetItem(QString::number(i));
        idx->setTextAlignment(Qt::AlignCenter);
        idx->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        t->setItem(i, 0, idx);

        auto* typeItem = new QTableWidgetItem;
        typeItem->setTextAlignment(Qt::AlignCenter);
        typeItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        t->setItem(i, 1, typeItem);
        auto* combo = new QComboBox;
        // The combo index is used as the type number, here and in syncFromTable, so the items have
        // to stay in numeric order.
        for (int type = ColNone; type <= ColImpMeasLoad; ++type)
            combo->addItem(columnTypeText(type));
        combo->setCurrentIndex(e.type);
        t->setCellWidget(i, 1, combo);
        // Connected after the current index is set: the blocker above covers the table's signals,
        // not those of the combo.
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &FormatDialog::cmbChanged);

        setValueCell(i, e);
    }
}

void FormatDialog::setValueCell(int row, const FormatEntry& e)
{
    auto* value = new QTableWidgetItem;
    if (hasValue(e.type)) {
        value->setText(QString::number(e.value, 'g', 3));
        value->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable);
    } else {
        value->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    ui->table->setItem(row, 2, value);
}

void FormatDialog::syncFromTable()
{
    QTableWidget* t = ui->table;
    // Bounded by both sizes, as the table and the list may differ in length until fillTable has
    // run.
    for (int i = 0; i < t->rowCount() && i < int(m_format.size()); ++i) {
        FormatEntry& e = m_format[std::size_t(i)];
        if (const auto* combo = qobject_cast<QComboBox*>(t->cellWidget(i, 1)))
            e.type = combo->currentIndex();
        const QTableWidgetItem* value = t->item(i, 2);
        e.value = value ? value->text().toDouble() : 0.0;
    }
}

void FormatDialog::cellChanged(int, int) { syncFromTable(); }

void FormatDialog::cmbChanged(int) { syncFromTable(); }

void FormatDialog::add()
{
    // Takes over what the table shows before fillTable discards its cells.
    syncFromTable();
    m_format.push_back(FormatEntry{});
    fillTable();
}

void FormatDialog::remove()
{
    const QModelIndexList selected = ui->table->selectionModel()->selectedRows();
    std::vector<int> rows;
    for (const QModelIndex& index : selected)
        rows.push_back(index.row());
    if (rows.empty()) {
        // A selected cell counts for its row: the combo cells leave no row selection.
        for (const QTableWidgetItem* item : ui->table->selectedItems())
            rows.push_back(item->row());
    }
    if (rows.empty())
        return;
    syncFromTable();
    // Selected cells can name a row more than once and in any order. Rows 3, 1, 1 become 1, 3 and
    // are erased as 3, then 1: going backwards keeps the remaining indexes right, and a second
    // erase at 1 would take the entry that had been row 2.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (*it < int(m_format.size()))
            m_format.erase(m_format.begin() + *it);
    }
    fillTable();
}

void FormatDialog::clear()
{
    // Starts again from the default columns, not from an empty list, and drops the present entries
    // without asking.
    m_format = defaultFormat();
    fillTable();
}

void FormatDialog::open()
{
    const QString path = dataFileChooser().openFileName(this, tr("Open Format"), QString::fromLatin1(FormatFilter));
    if (path.isEmpty())
        return;
    QFile file;
    // A format file is a few lines: anything large is not one.
    constexpr qint64 MaxFormatBytes = 1024 * 1024;
    // One text carries the reason from either step, opening or parsing; empty means that both
    // worked. Parsing fills a local list, so a refused file leaves m_format as it was.
    QString why = openInputFile(file, path, MaxFormatBytes);
    std::vector<FormatEntry> read;
    if (why.isEmpty())
        parseFormatFile(file.readAll(), read, &why);
    if (!why.isEmpty()) {
        QMessageBox::warning(this, tr("Open Format"), tr("%1 is not a format file: %2").arg(path, why));
        return;
    }
    m_format = std::move(read);
    fillTable();
}

void FormatDialog::save()
{
    const QString path = dataFileChooser().saveFileName(this, tr("Save Format As"), QString::fromLatin1(FormatFilter));
    if (path.isEmpty())
        return;
    syncFromTable();
    QSaveFile file(path);
    // QSaveFile replaces the target only in commit(), so a failed write leaves an existing file
    // intact.
    if (!file.open(QIODevice::WriteOnly) || file.write(formatFileText(m_format)) < 0 || !file.commit())
        QMessageBox::warning(this, tr("Save Format As"), tr("Could not write %1: %2").arg(path, file.errorString()));
}

} // namespace qb
