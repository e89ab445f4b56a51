#pragma once

#include <QByteArray>
#include <QString>

namespace qb {

// What a file name that is a symbolic link means when a file is written there: results in an
// output folder replace the link (a link planted there must not send them elsewhere), a
// project follows it to the file it names (the user's own link to a project of theirs).
enum class LinkPolicy { Replace, WriteTarget };

// A file written whole before it takes its name: the bytes go into a file of its own beside the
// target (".<name>.part-<process>"), which commit() renames over the target, so that a failed
// or interrupted write leaves the target as it was. Leftovers of writers that were killed before
// their rename (their process is gone) are removed when the next file of that name is written.
class PendingFile {
public:
    PendingFile() = default;
    ~PendingFile(); // discards what was not committed
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    PendingFile(PendingFile&& other) noexcept;
    PendingFile& operator=(PendingFile&& other) noexcept;

    // Writes bytes for path; sync waits until they are on the disk (a project, not each of a
    // few hundred exported curves). On failure the reason as "cannot write 'path' (the
    // system's reason)", and nothing is left behind.
    QString write(const QString& path, const QByteArray& bytes, LinkPolicy links = LinkPolicy::Replace,
                  bool sync = false);
    // Gives the written bytes the target's name; the reason when it cannot.
    QString commit();
    void discard();

private:
    QString m_target; // the name the file takes
    QString m_temporary; // where it is written meanwhile; empty when nothing is pending
};

// What tells whether a file changed since it was last seen: which file the name gives (a save
// that renames a new file over it makes another), its size and its time of change. Equal
// stamps of a file that does not exist: both `exists` false.
struct FileStamp {
    bool exists = false;
    unsigned long long inode = 0;
    long long size = 0;
    long long changedNs = 0;
    bool operator==(const FileStamp& o) const
    {
        return exists == o.exists && inode == o.inode && size == o.size && changedNs == o.changedNs;
    }
    bool operator!=(const FileStamp& o) const { return !(*this == o); }
};
FileStamp fileStamp(const QString& path);

// write() and commit() in one.
QString writeFileWhole(const QString& path, const QByteArray& bytes, LinkPolicy links = LinkPolicy::Replace,
                       bool sync = false);

} // namespace qb
