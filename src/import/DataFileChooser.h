#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace qb {

// The file dialogs of the import dialogs. A seam: tests answer without a dialog.
// All return the paths as chosen (absolute); empty when the user cancelled.
class DataFileChooser {
public:
    virtual ~DataFileChooser() = default;
    virtual QStringList openFileNames(QWidget* parent, const QString& caption, const QString& filter) = 0;
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& filter) = 0;
};

// The platform's file dialogs, starting in the current directory.
class PlatformDataFileChooser : public DataFileChooser {
public:
    QStringList openFileNames(QWidget* parent, const QString& caption, const QString& filter) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& filter) override;
};

// The chooser the import dialogs use: the platform one unless a test installed another.
DataFileChooser& dataFileChooser();
// Installs chooser (not owned) for the following dialogs; nullptr restores the platform one.
void setDataFileChooser(DataFileChooser* chooser);

// Paths relative to the process's current working directory, as drivers and projects keep them.
QStringList relativeToWorkingDir(const QStringList& paths);

} // namespace qb
