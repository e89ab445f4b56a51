/*
 * Opens a file for reading only after checking that it is a regular file within the size limit.
 * openInputDescriptor() does the opening and all checks and hands a plain descriptor to its
 * caller, who must close it; openInputFile() wraps that descriptor in a QFile, which then owns it.
 */
#include "InputFile.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

int openInputDescriptor(const QString& path, QString& problem, qint64 maxBytes)
{
    // Opened without waiting, so that a FIFO with no writer cannot hold the program up; it is
    // refused next, like anything that is not a regular file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problem = QStringLiteral("cannot be opened (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return -1;
    }
    // The check looks at the open descriptor, not the path, so it holds for the very file that is
    // read even if the name is given to another meanwhile.
    struct stat st { };
    if (::fstat(fd, &st) != 0) {
        problem = QStringLiteral("cannot be opened (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    } else if (S_ISDIR(st.st_mode)) {
        problem = QStringLiteral("is a folder");
    } else if (!S_ISREG(st.st_mode)) {
        problem = QStringLiteral("is not a regular file (a FIFO, a device or a socket)");
    } else if (st.st_size > maxBytes) {
        // Rounds up, so that a file one byte over 256 MB is reported as 257 MB and not as 256.
        const auto mb = [](qint64 bytes) { return (bytes + 1024 * 1024 - 1) / (1024 * 1024); };
        problem = QStringLiteral("is %1 MB; files of at most %2 MB are read").arg(mb(st.st_size)).arg(mb(maxBytes));
    } else {
        // Non-blocking mode was wanted for the opening alone; the other status flags stay as they
        // are.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags != -1 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != -1) {
            problem.clear();
            return fd;
        }
        problem = QStringLiteral("cannot be opened (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    ::close(fd);
    return -1;
}

QString openInputFile(QFile& file, const QString& path, qint64 maxBytes)
{
    QString problem;
    const int fd = openInputDescriptor(path, problem, maxBytes);
    if (fd < 0)
        return problem;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return QStringLiteral("cannot be opened (%1)").arg(file.errorString());
    }
    return QString();
}

} // namespace qb
