/*
 * Keeps a journal of the names and file data that were changed but not yet flushed, which is what
 * a power cut could lose. Wrapped calls add to it while it is armed; a successful sync of a file
 * clears its data, and one of a folder clears the names in it. The constructor empties and arms
 * the journal, lostOf() looks a path up in it, and the destructor disarms it. The whole process
 * shares one journal, so two PowerCuts must not overlap: the second would empty the first's
 * record, and whichever ended first would stop the recording for both.
 */
#include "support/PowerCut.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/uio.h>
#include <tuple>
#include <unistd.h>

// The calls below stand in front of the C library's for the whole test program: each records what it
// leaves unflushed while a PowerCut lives, then does the real call.

namespace {

using Inode = std::pair<dev_t, ino_t>;
using Entry = std::tuple<dev_t, ino_t, std::string>;

// Files and folders are known by device and inode, not by path, so unflushed data is still found
// after the file is renamed.
struct Journal {
    std::mutex lock;
    // Read without the lock: a signal handler's write must never wait on it.
    std::atomic<bool> armed = false;
    std::set<Entry> names; // folder and name whose change is not yet flushed
    std::set<Inode> data; // files whose data is not yet flushed
};

Journal& journal()
{
    static Journal* one = new Journal; // outlives every static that writes at exit
    return *one;
}

// The errno the next sync is to fail with, or 0 for none. It works whether or not the journal is
// armed.
std::atomic<int> failingSync { 0 };

template <typename Function>
Function real(const char* name)
{
    // RTLD_NEXT finds the next definition after this one, the C library's. Calling the function by
    // its plain name would enter the wrapper again without end.
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// A static inside each wrapper, so the lookup happens once, on the first call. decltype takes the
// pointer's type from the declared function.
#define REAL(name) static const auto real_##name = real<decltype(&::name)>(#name)

bool armed()
{
    return journal().armed;
}

// The folder an *at call's path names its last piece in, and that piece.
bool folderOf(int dirfd, const char* path, Inode& folder, std::string& name)
{
    // "/a/b/" gives the parent "/a" and the name "b", "/b" gives "/" and "b", and a bare "b" gives
    // "." and "b", with "." meaning the folder dirfd stands for.
    std::string whole(path);
    while (whole.size() > 1 && whole.back() == '/')
        whole.pop_back();
    const size_t slash = whole.rfind('/');
    std::string parent = slash == std::string::npos ? std::string(".") : whole.substr(0, slash);
    if (parent.empty())
        parent = "/";
    name = slash == std::string::npos ? whole : whole.substr(slash + 1);
    struct stat status {};
    // Follows symbolic links, so a folder reached through a link is recorded as the real folder,
    // the one a sync of it will report.
    if (::fstatat(dirfd, parent.c_str(), &status, 0) != 0)
        return false;
    folder = { status.st_dev, status.st_ino };
    return true;
}

void nameChanged(int dirfd, const char* path)
{
    if (!armed())
        return;
    Inode folder;
    std::string name;
    if (!folderOf(dirfd, path, folder, name))
        return;
    Journal& j = journal();
    std::lock_guard guard(j.lock);
    j.names.insert({ folder.first, folder.second, name });
}

void dataChanged(int fd)
{
    if (!armed())
        return;
    struct stat status {};
    // Pipes, sockets and terminals have no data on disk to lose, so only regular files are
    // recorded.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return;
    Journal& j = journal();
    std::lock_guard guard(j.lock);
    j.data.insert({ status.st_dev, status.st_ino });
}

void flushed(int fd)
{
    if (!armed())
        return;
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return;
    Journal& j = journal();
    std::lock_guard guard(j.lock);
    // Syncing a folder settles the names directly in it, and syncing a file settles only its data.
    // A new file therefore needs both syncs before lostOf() stops reporting it.
    if (S_ISDIR(status.st_mode))
        std::erase_if(j.names, [&](const Entry& entry) { return std::get<0>(entry) == status.st_dev && std::get<1>(entry) == status.st_ino; });
    else
        j.data.erase({ status.st_dev, status.st_ino });
}

// A create the call may make: recorded when the name did not exist before.
bool creates(int dirfd, const char* path, int flags)
{
    if (!(flags & O_CREAT) || !armed())
        return false;
    struct stat status {};
    // The link itself is looked at, not its target, so a symbolic link that leads nowhere still
    // counts as an existing name.
    return ::fstatat(dirfd, path, &status, AT_SYMLINK_NOFOLLOW) != 0;
}

int opened(int dirfd, const char* path, int flags, int fd)
{
    // O_CREAT is still set here only if the name is new, since the wrappers strip it otherwise.
    // Truncation counts as a data change even if nothing is written afterwards.
    if (fd >= 0 && (flags & O_CREAT))
        nameChanged(dirfd, path);
    if (fd >= 0 && (flags & O_TRUNC))
        dataChanged(fd);
    return fd;
}

int synced(int fd, int result)
{
    // A sync that failed has settled nothing, so its entries stay in the journal.
    if (result == 0)
        flushed(fd);
    return result;
}

bool failThisSync()
{
    // Taken and cleared in one step, so one request fails one sync even when two threads sync at
    // once.
    int error = failingSync.exchange(0);
    if (error == 0)
        return false;
    errno = error;
    return true;
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...)
{
    REAL(open);
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list list;
        va_start(list, flags);
        mode = mode_t(va_arg(list, int));
        va_end(list);
    }
    // Asked before the open, because afterwards the name exists either way.
    const bool made = creates(AT_FDCWD, path, flags);
    // The stripped flags go only to the journal; the real call gets the caller's own.
    return opened(AT_FDCWD, path, made ? flags : flags & ~O_CREAT, real_open(path, flags, mode));
}

// A symbol of its own beside open, and code may be bound to either, so both are wrapped.
int open64(const char* path, int flags, ...)
{
    REAL(open64);
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list list;
        va_start(list, flags);
        mode = mode_t(va_arg(list, int));
        va_end(list);
    }
    const bool made = creates(AT_FDCWD, path, flags);
    return opened(AT_FDCWD, path, made ? flags : flags & ~O_CREAT, real_open64(path, flags, mode));
}

int openat(int dirfd, const char* path, int flags, ...)
{
    REAL(openat);
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list list;
        va_start(list, flags);
        mode = mode_t(va_arg(list, int));
        va_end(list);
    }
    // A relative path is looked up from dirfd, as the real call does.
    const bool made = creates(dirfd, path, flags);
    return opened(dirfd, path, made ? flags : flags & ~O_CREAT, real_openat(dirfd, path, flags, mode));
}

int openat64(int dirfd, const char* path, int flags, ...)
{
    REAL(openat64);
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list list;
        va_start(list, flags);
        mode = mode_t(va_arg(list, int));
        va_end(list);
    }
    const bool made = creates(dirfd, path, flags);
    return opened(dirfd, path, made ? flags : flags & ~O_CREAT, real_openat64(dirfd, path, flags, mode));
}

int mkdir(const char* path, mode_t mode)
{
    REAL(mkdir);
    const int result = real_mkdir(path, mode);
    // A mkdir that failed has changed no name. The new folder's own name is recorded in its
    // parent, so it is the parent that must be synced.
    if (result == 0)
        nameChanged(AT_FDCWD, path);
    return result;
}

int mkdirat(int dirfd, const char* path, mode_t mode)
{
    REAL(mkdirat);
    const int result = real_mkdirat(dirfd, path, mode);
    if (result == 0)
        nameChanged(dirfd, path);
    return result;
}

int rename(const char* from, const char* to)
{
    REAL(rename);
    const int result = real_rename(from, to);
    // Two names change: the old one goes and the new one appears. If they are in different
    // folders, each folder needs its own sync. The file's data is not touched, so data unflushed
    // before the rename is still unflushed after it.
    if (result == 0) {
        nameChanged(AT_FDCWD, from);
        nameChanged(AT_FDCWD, to);
    }
    return result;
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    REAL(renameat);
    const int result = real_renameat(fromFolder, from, toFolder, to);
    if (result == 0) {
        nameChanged(fromFolder, from);
        nameChanged(toFolder, to);
    }
    return result;
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags)
{
    REAL(renameat2);
    const int result = real_renameat2(fromFolder, from, toFolder, to, flags);
    if (result == 0) {
        nameChanged(fromFolder, from);
        nameChanged(toFolder, to);
    }
    return result;
}

int link(const char* from, const char* to)
{
    REAL(link);
    const int result = real_link(from, to);
    // Only the new name is a change; the one linked from stays as it was.
    if (result == 0)
        nameChanged(AT_FDCWD, to);
    return result;
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    REAL(linkat);
    const int result = real_linkat(fromFolder, from, toFolder, to, flags);
    if (result == 0)
        nameChanged(toFolder, to);
    return result;
}

int unlink(const char* path)
{
    REAL(unlink);
    // A removal is a name change too: until the folder is synced, the name could be back after a
    // power cut.
    if (armed())
        nameChanged(AT_FDCWD, path);
    return real_unlink(path);
}

int unlinkat(int dirfd, const char* path, int flags)
{
    REAL(unlinkat);
    if (armed())
        nameChanged(dirfd, path);
    return real_unlinkat(dirfd, path, flags);
}

ssize_t write(int fd, const void* buffer, size_t size)
{
    REAL(write);
    const ssize_t result = real_write(fd, buffer, size);
    // A partial write counts like a full one. After a failed write nothing more is called, so the
    // caller sees its errno unchanged.
    if (result > 0)
        dataChanged(fd);
    return result;
}

ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset)
{
    REAL(pwrite);
    const ssize_t result = real_pwrite(fd, buffer, size, offset);
    if (result > 0)
        dataChanged(fd);
    return result;
}

ssize_t pwrite64(int fd, const void* buffer, size_t size, off64_t offset)
{
    REAL(pwrite64);
    const ssize_t result = real_pwrite64(fd, buffer, size, offset);
    if (result > 0)
        dataChanged(fd);
    return result;
}

ssize_t writev(int fd, const struct iovec* vectors, int count)
{
    REAL(writev);
    const ssize_t result = real_writev(fd, vectors, count);
    if (result > 0)
        dataChanged(fd);
    return result;
}

int ftruncate(int fd, off_t length)
{
    REAL(ftruncate);
    const int result = real_ftruncate(fd, length);
    // A new length, shorter or longer, must be flushed like written bytes.
    if (result == 0)
        dataChanged(fd);
    return result;
}

int ftruncate64(int fd, off64_t length)
{
    REAL(ftruncate64);
    const int result = real_ftruncate64(fd, length);
    if (result == 0)
        dataChanged(fd);
    return result;
}

int fsync(int fd)
{
    REAL(fsync);
    // The real call is skipped, so what the file or folder had unflushed stays in the journal.
    if (failThisSync())
        return -1;
    return synced(fd, real_fsync(fd));
}

int fdatasync(int fd)
{
    REAL(fdatasync);
    // Takes the same pending failure as fsync: whichever is called first uses it up.
    if (failThisSync())
        return -1;
    return synced(fd, real_fdatasync(fd));
}

} // extern "C"

namespace tandrel::test {

PowerCut::PowerCut()
{
    Journal& j = journal();
    std::lock_guard guard(j.lock);
    // Emptied before arming, so whatever was changed before this point counts as already flushed.
    j.names.clear();
    j.data.clear();
    j.armed = true;
}

PowerCut::~PowerCut()
{
    Journal& j = journal();
    std::lock_guard guard(j.lock);
    j.armed = false;
}

QStringList PowerCut::lostOf(const QString& path) const
{
    QStringList lost;
    Journal& j = journal();
    std::lock_guard guard(j.lock);
    QString way = QDir::cleanPath(path);
    struct stat item {};
    // Data is looked up only for the path itself, and only if it is a regular file that exists
    // now.
    if (::stat(QFile::encodeName(way).constData(), &item) == 0 && S_ISREG(item.st_mode) && j.data.contains({ item.st_dev, item.st_ino }))
        lost << QStringLiteral("the data of ") + way;
    // Each folder on the way up is checked as well, since a file is lost if the name of any folder
    // above it is. For "/a/b" that means "b" in "/a", then "a" in "/". The walk ends only at "/",
    // so the path must be absolute.
    for (; way != u"/"; way = QFileInfo(way).path()) {
        const QString folder = QFileInfo(way).path();
        struct stat status {};
        // A folder that cannot be looked up is passed over, and the walk goes on with its parent.
        if (::stat(QFile::encodeName(folder).constData(), &status) != 0)
            continue;
        if (j.names.contains({ status.st_dev, status.st_ino, QFile::encodeName(QFileInfo(way).fileName()).toStdString() }))
            lost << QStringLiteral("the name ") + way;
    }
    return lost;
}

void PowerCut::failNextSync(int error)
{
    // A second call before any sync replaces the first error, and 0 takes the request back.
    failingSync = error;
}

} // namespace tandrel::test
