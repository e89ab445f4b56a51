#pragma once

#include "IrImportParams.h"

#include <QDialog>
#include <memory>
#include <vector>

namespace Ui {
class FormatDialog;
}

namespace qb {

// Edits the column format of an IR-batch file: a type and a value per column. Works on a copy;
// the caller reads format() and separator() after acceptance.
class FormatDialog : public QDialog {
    Q_OBJECT

public:
    FormatDialog(QWidget* parent, const std::vector<FormatEntry>& format, int separator);
    ~FormatDialog() override;

    const std::vector<FormatEntry>& format() const { return m_format; }
    int separator() const { return m_separator; }

public Q_SLOTS:
    void add();
    void remove();
    void open();
    void save();
    void clear();
    void cellChanged(int row, int column);
    void cmbChanged(int index);

private:
    void fillTable();
    void setValueCell(int row, const FormatEntry& e);
    // Rewrites every entry from the table: the combo's index and the value cell's text.
    void syncFromTable();

    std::unique_ptr<Ui::FormatDialog> ui;
    std::vector<FormatEntry> m_format;
    int m_separator;
};

} // namespace qb
