/*
 * Reaches items below one open folder while following no link on the way. RootFolder::open checks
 * the path's pieces and hands the lookup to the kernel; once the kernel reports that it has no
 * such call, a process-wide flag sends later lookups to walk, which opens one piece at a time.
 * stat and item open the parent through open, then use the last name relative to it. A link or a
 * step outside surfaces as Escape, apart from ordinary errors. FolderItem's static functions take
 * plain paths and do follow links.
 */
#include "DeviceBridge/Files/RootFolder.h"

#include "DeviceBridge/Files/FileSystemError.h"

#include <QFile>
#include <QStringList>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <stdexcept>
#include <sys/syscall.h>
#include <unistd.h>

namespace tandrel {

namespace {

// Set once the kernel has said it has no openat2; every lookup then walks.
std::atomic<bool> kernelLacksLookup { false };

// Empty pieces are dropped: "a//b/" gives "a" and "b", and "" gives an empty list, which walk and
// stat take as the folder itself. A ".." must throw here because O_NOFOLLOW would not keep walk
// from climbing out through it. A name such as "..a" passes.
QStringList piecesOf(const QString& below)
{
    const QStringList pieces = below.split(u'/', Qt::SkipEmptyParts);
    for (const QString& piece : pieces) {
        if (piece == u"." || piece == u"..")
            throw RootFolder::Escape();
    }
    return pieces;
}

// A failed look counts as no link, so the caller goes on with its own first error. The call can
// overwrite errno, which is why walk saves it before asking.
bool isLink(int folder, const QByteArray& name)
{
    struct stat item {};
    return ::fstatat(folder, name.constData(), &item, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(item.st_mode);
}

// -1 with errno ENOSYS where the kernel has no openat2.
int kernelOpen(int root, const QString& below, int flags, mode_t mode)
{
    open_how how {};
    how.flags = quint64(flags | O_CLOEXEC);
    // A mode with neither is refused; O_TMPFILE carries O_DIRECTORY's bit, so it is tested whole.
    how.mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode : 0;
    // No link at all: the path was checked with its links resolved.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    // openat2 fails on an empty path, so the folder itself is asked for as ".".
    const QByteArray name = below.isEmpty() ? QByteArray(".") : QFile::encodeName(below);
    for (;;) {
        const long fd = ::syscall(SYS_openat2, root, name.constData(), &how, sizeof how);
        if (fd >= 0)
            return int(fd);
        // EAGAIN: a rename raced the confined lookup, which then can't vouch for its result.
        if (errno == EINTR || errno == EAGAIN)
            continue;
        // ELOOP means a link was met, EXDEV a step out of the folder. Other errors, such as
        // ENOENT, go back through errno.
        if (errno == ELOOP || errno == EXDEV)
            throw RootFolder::Escape();
        return -1;
    }
}

} // namespace

RootFolder::Escape::Escape()
    : std::runtime_error("The path changed while it was used.")
{
}

// O_PATH gives a handle that serves as a base for the *at calls without needing read permission on
// the folder.
std::shared_ptr<const FileHandle> FolderItem::openFolder(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw FileSystemError(QStringLiteral("Couldn't open the folder"), path, errno);
    return std::make_shared<const FileHandle>(fd);
}

FolderItem FolderItem::at(const QString& path)
{
    // "/a/b.txt" gives folder "/a" and name "b.txt"; "/b.txt" has its slash at 0 and gives "/";
    // "b.txt" has none and gives "." with the whole path as its name.
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
    return { openFolder(folder), QFile::encodeName(path.mid(slash + 1)), path };
}

RootFolder::RootFolder(const QString& path, Lookup lookup)
    : m_path(path)
    , m_handle(::open(QFile::encodeName(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC))
    , m_lookup(lookup)
{
    if (!m_handle)
        throw FileSystemError(QStringLiteral("Couldn't open the folder"), path, errno);
}

FileHandle RootFolder::open(const QString& below, int flags, mode_t mode) const
{
    // Called only for its throw: the kernel would accept "a/../b", which stays beneath the folder,
    // but both lookups must refuse the same pieces.
    piecesOf(below);
    if (m_lookup == Lookup::kernel && !kernelLacksLookup.load(std::memory_order_relaxed)) {
        const int fd = kernelOpen(m_handle.fd(), below, flags, mode);
        // Only ENOSYS leads on to the walk; a missing file or a denied permission is already the
        // answer.
        if (fd >= 0 || errno != ENOSYS)
            return FileHandle(fd);
        kernelLacksLookup.store(true, std::memory_order_relaxed);
    }
    return FileHandle(walk(below, flags, mode));
}

// For "a/b/c.txt" this opens the root, "a" in it and "b" in that, each as a bare folder handle,
// then "c.txt" with the caller's flags. O_NOFOLLOW guards just the last name of a path, so each
// openat gets a single piece.
int RootFolder::walk(const QString& below, int flags, mode_t mode) const
{
    const QStringList pieces = piecesOf(below);
    if (pieces.isEmpty())
        return ::openat(m_handle.fd(), ".", flags | O_CLOEXEC, mode);
    // The descent replaces this handle at each step, so it starts from a second one and leaves
    // m_handle alone.
    FileHandle folder(::openat(m_handle.fd(), ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder)
        return -1;
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        const QByteArray name = QFile::encodeName(pieces[i]);
        FileHandle next(::openat(folder.fd(), name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next) {
            // A plain file and a link both fail with ENOTDIR here; only the link is an Escape.
            const int error = errno;
            if (error == ENOTDIR && isLink(folder.fd(), name))
                throw Escape();
            errno = error;
            return -1;
        }
        folder = std::move(next);
    }
    const QByteArray last = QFile::encodeName(pieces.last());
    FileHandle item(::openat(folder.fd(), last.constData(), flags | O_NOFOLLOW | O_CLOEXEC, mode));
    // A link met last fails as ELOOP, or as ENOTDIR when a folder was asked for.
    if (!item && (errno == ELOOP || errno == ENOTDIR)) {
        const int error = errno;
        if (isLink(folder.fd(), last))
            throw Escape();
        errno = error;
    }
    // With O_PATH and O_NOFOLLOW a link opens as itself.
    struct stat opened {};
    if (item && (flags & O_PATH) && ::fstat(item.fd(), &opened) == 0 && S_ISLNK(opened.st_mode))
        throw Escape();
    return item.release();
}

std::optional<struct stat> RootFolder::stat(const QString& below) const
{
    struct stat item {};
    const QStringList pieces = piecesOf(below);
    if (pieces.isEmpty())
        return ::fstat(m_handle.fd(), &item) == 0 ? std::optional(item) : std::nullopt;
    // An item directly inside is looked at through the folder's own handle, with no second open.
    FileHandle parent;
    // For "a/b/c.txt" the folder "a/b" is opened and "c.txt" is looked at from there, so the item
    // itself is never opened.
    if (pieces.size() > 1) {
        parent = open(pieces.mid(0, pieces.size() - 1).join(u'/'), O_PATH | O_DIRECTORY);
        if (!parent)
            return std::nullopt;
    }
    const int folder = parent ? parent.fd() : m_handle.fd();
    if (::fstatat(folder, QFile::encodeName(pieces.last()).constData(), &item, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    if (S_ISLNK(item.st_mode))
        throw Escape();
    return item;
}

// Only the parent has to exist; the item is not looked at, so the result can name one still to be
// created. Below "/srv/x", "a//b.txt" gives parent "a", name "b.txt" and path "/srv/x/a/b.txt".
// The new folder handle is the result's own and doesn't depend on this RootFolder staying alive.
FolderItem RootFolder::item(const QString& below) const
{
    const QStringList pieces = piecesOf(below);
    if (pieces.isEmpty())
        throw std::invalid_argument("The folder itself is no item inside it.");
    const QString parent = pieces.mid(0, pieces.size() - 1).join(u'/');
    FileHandle folder = open(parent, O_PATH | O_DIRECTORY);
    const QString path = m_path + u'/' + pieces.join(u'/');
    if (!folder)
        throw FileSystemError(QStringLiteral("Couldn't open the folder"), parent.isEmpty() ? m_path : m_path + u'/' + parent, errno);
    return { std::make_shared<const FileHandle>(std::move(folder)), QFile::encodeName(pieces.last()), path };
}

} // namespace tandrel
