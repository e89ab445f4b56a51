#pragma once

#include <QString>

#include <functional>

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

// The platform's file dialogs. Each starts in the folder a dialog of its kind last chose in (kept
// in the settings, so across sessions too), else in the open project's folder, else in the
// folder of the project opened last, else in the working directory. Folders are asked for as
// the kind "results".
class PlatformFileChooser : public FileChooser {
public:
    // kind: "projects" or "data"; projectFolder gives the open project's folder (empty while
    // untitled).
    explicit PlatformFileChooser(QString kind = QStringLiteral("projects"),
                                 std::function<QString()> projectFolder = nullptr);
    QString openFileName(QWidget* parent, const QString& caption, const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& filter) override;
    QString directoryName(QWidget* parent, const QString& caption) override;
    // Where a dialog of the kind starts now.
    QString startFolder(const QString& kind) const;

    // Remembers the folder of chosen (a file, or a folder itself) for the kind; nothing when
    // empty (cancelled).
    static void remember(const QString& kind, const QString& chosen, bool isFolder);

private:
    QString m_kind;
    std::function<QString()> m_projectFolder;
};

} // namespace qb
