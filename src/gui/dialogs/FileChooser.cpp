/*
 * Forwards to Qt's static QFileDialog functions, which block until the user has answered; the base
 * class's directoryName() has a body so that a chooser without folders need not override it.
 */
#include "FileChooser.h"

#include <QFileDialog>

namespace qb {

QString PlatformFileChooser::openFileName(QWidget* parent, const QString& caption, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

QString PlatformFileChooser::saveFileName(QWidget* parent, const QString& caption, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, QString(), filter);
}

QString PlatformFileChooser::directoryName(QWidget* parent, const QString& caption)
{
    return QFileDialog::getExistingDirectory(parent, caption, QString());
}

QString FileChooser::directoryName(QWidget*, const QString&) { return QString(); }

} // namespace qb
