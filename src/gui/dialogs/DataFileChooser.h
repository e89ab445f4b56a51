#pragma once

#include "FileChooser.h"

#include <QStringList>

namespace qb {

// The file dialogs of the import dialogs: the project's single-file ones and a multi-selection
// one. A seam: tests answer without a dialog.
class DataFileChooser : public FileChooser {
public:
    // The paths as chosen; empty when the user cancelled.
    virtual QStringList openFileNames(QWidget* parent, const QString& caption, const QString& filter) = 0;
};

// The platform's file dialogs, starting where the last data file was chosen (see
// PlatformFileChooser).
class PlatformDataFileChooser : public DataFileChooser {
public:
    QStringList openFileNames(QWidget* parent, const QString& caption, const QString& filter) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& filter) override;

private:
    PlatformFileChooser m_single{QStringLiteral("data")};
};

// The chooser the import dialogs use: the platform one unless a test installed another.
DataFileChooser& dataFileChooser();
// Installs chooser (not owned) for the following dialogs; nullptr restores the platform one.
void setDataFileChooser(DataFileChooser* chooser);

// Paths relative to the process's current working directory, as drivers and projects keep them.
QStringList relativeToWorkingDir(const QStringList& paths);

} // namespace qb
