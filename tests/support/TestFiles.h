// Whole-file reads and writes and folder copies for tests that set up projects on disk.
#pragma once

#include <QByteArray>
#include <QString>

namespace qb::test {

// The file's bytes, or empty when it cannot be read.
QByteArray readAll(const QString& path);
// Writes data as the whole file; false when any of it could not be written.
bool writeAll(const QString& path, const QByteArray& data);
// Copies the folder from with everything below it into to, creating to as needed.
void copyFolder(const QString& from, const QString& to);

} // namespace qb::test
