#pragma once

#include <QString>
#include <QtGlobal>
#include <cstddef>

class QFile;

namespace qb {

// What any one file read by the programs may be: at most MaxInputBytes long (full-resolution
// exports run to tens of megabytes), with lines of at most MaxLineBytes.
constexpr qint64 MaxInputBytes = qint64(256) * 1024 * 1024;
constexpr std::size_t MaxLineBytes = std::size_t(16) * 1024 * 1024;

// Opens path into file for reading when it is a regular file of at most maxBytes; else why
// not, as a phrase ("cannot be opened (No such file or directory)", "is a folder", "is not a
// regular file (a FIFO, a device or a socket)", "is 1024 MB; files of at most 256 MB are
// read"), and the file stays closed. A FIFO or a device is never waited on: it is refused
// before anything is read from it.
QString openInputFile(QFile& file, const QString& path, qint64 maxBytes = MaxInputBytes);

// The same for a C stream: the descriptor of the opened file (for fdopen), or -1 with problem
// set.
int openInputDescriptor(const QString& path, QString& problem, qint64 maxBytes = MaxInputBytes);

} // namespace qb
