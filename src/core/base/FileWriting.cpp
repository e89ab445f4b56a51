/*
 * Replaces a file by writing its bytes to a part file in the same folder and renaming that over
 * the target; it also takes stamps for noticing that a file changed. write() settles the target,
 * clears leftovers of dead processes and fills the part file, and commit() must follow it to make
 * the result visible. A non-empty m_temporary means the object owns a part file, which discard(),
 * the moves and the destructor go by. Functions that can fail return the reason as text, and an
 * empty string means success.
 */
#include "FileWriting.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <utility>

namespace qb {

namespace {

QString systemReason() { return QString::fromLocal8Bit(std::strerror(errno)); }

QString cannotWrite(const QString& path, const QString& why)
{
    return QStringLiteral("cannot write '%1' (%2)").arg(QDir::toNativeSeparators(path), why);
}

// The start of the names of target's part files: the target's own name, cut (with a hash of
// it) where the part's name would not fit a file name.
QString partPrefix(const QFileInfo& target)
{
    QString name = target.fileName();
    // The length is measured in encoded bytes, since that is what a file system limits. The hash
    // digits keep apart long names that begin with the same 150 characters.
    if (QFile::encodeName(name).size() > 180)
        name = name.left(150) + QLatin1Char('~')
            + QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
    return QLatin1Char('.') + name + QStringLiteral(".part-");
}

// Removes the part files of target whose writing process is gone.
void removeLeftovers(const QFileInfo& target)
{
    const QString prefix = partPrefix(target);
    const QDir dir = target.absoluteDir();
    const QStringList parts =
        dir.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : parts) {
        bool ok = false;
        // The process number stands between the prefix and the next dash: ".a.txt.part-4711-0"
        // gives 4711. Zero and negative numbers must be skipped because kill() would take them for
        // process groups.
        const long long pid = name.mid(prefix.size()).section(QLatin1Char('-'), 0, 0).toLongLong(&ok);
        if (!ok || pid <= 0 || pid > 0x7fffffff)
            continue;
        // Signal 0 sends nothing and only tests whether the process exists. EPERM means it does,
        // under another user, so ESRCH alone proves the writer gone.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue; // still running, or not ours to judge
        QFile::remove(dir.filePath(name));
    }
}

} // namespace

PendingFile::~PendingFile() { discard(); }

PendingFile::PendingFile(PendingFile&& other) noexcept
    : m_target(std::move(other.m_target))
    , m_temporary(std::exchange(other.m_temporary, QString()))
{ }

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept
{
    // A self-move would otherwise discard the object's own part file.
    if (this != &other) {
        discard();
        m_target = std::move(other.m_target);
        // The source is left with an empty name, so its destructor cannot unlink the file that now
        // belongs here.
        m_temporary = std::exchange(other.m_temporary, QString());
    }
    return *this;
}

void PendingFile::discard()
{
    if (!m_temporary.isEmpty())
        ::unlink(QFile::encodeName(m_temporary).constData());
    m_temporary.clear();
}

QString PendingFile::write(const QString& path, const QByteArray& bytes, LinkPolicy links, bool sync)
{
    discard();
    QFileInfo target(path);
    // The canonical path of a dangling link is empty; such a link is then replaced itself.
    if (links == LinkPolicy::WriteTarget && target.isSymLink() && !target.canonicalFilePath().isEmpty())
        target = QFileInfo(target.canonicalFilePath());
    m_target = target.absoluteFilePath();
    // The rename could not replace a folder: say so before anything is written.
    struct stat there { };
    // lstat() does not follow links, so a link to a folder passes: rename() can replace the link.
    if (::lstat(QFile::encodeName(m_target).constData(), &there) == 0 && S_ISDIR(there.st_mode))
        return cannotWrite(path, QString::fromLocal8Bit(std::strerror(EISDIR)));
    removeLeftovers(target);

    // The process number keeps names of different processes apart, the serial those of several
    // writes or threads in this one.
    static std::atomic<unsigned> serial{0};
    const QString temporary = target.absoluteDir().filePath(
        partPrefix(target) + QStringLiteral("%1-%2").arg(::getpid()).arg(serial.fetch_add(1)));
    // A mode of its own for a file that replaces another: the other's.
    struct stat old { };
    const bool replacing = ::stat(QFile::encodeName(m_target).constData(), &old) == 0 && S_ISREG(old.st_mode);
    // O_EXCL makes the open fail if the name is already there, so no existing file is written
    // into.
    const int fd =
        ::open(QFile::encodeName(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return cannotWrite(path, systemReason());
    // Recorded only once the open succeeded, so discard() never unlinks a file this object did not
    // create.
    m_temporary = temporary;
    QString why;
    // The mode given to open() is cut by the umask, so the old permissions have to be set
    // explicitly.
    if (replacing && ::fchmod(fd, old.st_mode & 07777) != 0)
        why = systemReason();
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    // write() may accept fewer bytes than asked: if 4 of 10 go out, data moves on by 4 and left
    // becomes 6.
    while (why.isEmpty() && left > 0) {
        const ssize_t got = ::write(fd, data, static_cast<std::size_t>(left));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            why = systemReason();
            break;
        }
        data += got;
        left -= got;
    }
    if (why.isEmpty() && sync && ::fsync(fd) != 0)
        why = systemReason();
    // Closing can report a write error that was delayed until now. An earlier reason is kept, as
    // it came first.
    if (::close(fd) != 0 && why.isEmpty())
        why = systemReason();
    if (!why.isEmpty()) {
        discard();
        return cannotWrite(path, why);
    }
    return QString();
}

QString PendingFile::commit()
{
    if (m_temporary.isEmpty())
        return QString();
    // rename() replaces a link at the target's name itself, never the file it points to.
    if (::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_target).constData()) != 0) {
        // Read before discard(), whose unlink() may change errno.
        const QString why = systemReason();
        discard();
        return cannotWrite(m_target, why);
    }
    m_temporary.clear();
    return QString();
}

FileStamp fileStamp(const QString& path)
{
    FileStamp s;
    struct stat st { };
    // Any failure of stat(), not just a missing file, gives the default stamp.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.inode = st.st_ino;
    s.size = st.st_size;
    // Whole nanoseconds in one number: 2 s and 5 ns give 2000000005.
    s.changedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return s;
}

QString writeFileWhole(const QString& path, const QByteArray& bytes, LinkPolicy links, bool sync)
{
    PendingFile file;
    QString why = file.write(path, bytes, links, sync);
    if (why.isEmpty())
        why = file.commit();
    return why;
}

} // namespace qb
