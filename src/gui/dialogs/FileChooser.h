#pragma once

#include <QString>

class QWidget;

namespace qb {

// Asks the user for the name of a file to open or to save to. A seam: tests answer without
// a dialog.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    // Both return an empty string when the user cancelled.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& filter) = 0;
    // A folder to write into; empty when cancelled (also by choosers that ask no folders).
    virtual QString directoryName(QWidget* parent, const QString& caption);
};

// The platform's file dialogs, starting in the current directory.
class PlatformFileChooser : public FileChooser {
public:
    QString openFileName(QWidget* parent, const QString& caption, const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& filter) override;
    QString directoryName(QWidget* parent, const QString& caption) override;
};

} // namespace qb
