#include "DeviceBridge/Drive/NoReplaceMove.h"

#include "DeviceBridge/Files/FileHandle.h"
#include "DeviceBridge/Files/FileSystemError.h"
#include "DeviceBridge/Files/FolderReader.h"
#include "Platform/DurableFile.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tandrel {

namespace {

const QString moveAction = QStringLiteral("Couldn't move");
const QString removeAction = QStringLiteral("Couldn't remove");
const QString nothingMoved = QStringLiteral("Nothing was moved.");
const QString partlyRemoved = QStringLiteral("It is whole at its new place; what couldn't be removed is still at the old one.");

[[noreturn]] void fail(const QString& action, const QString& path, int errorNumber)
{
    throw FileSystemError(action, path, errorNumber);
}

QString below(const QString& path, const QByteArray& name)
{
    return path + u'/' + QFile::decodeName(name);
}

FileHandle openFolder(int folder, const QByteArray& name, int flags)
{
    return FileHandle(::openat(folder, name.constData(), flags | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

struct stat itemStat(int folder, const QByteArray& name, const QString& path, const QString& action)
{
    struct stat item {};
    if (::fstatat(folder, name.constData(), &item, AT_SYMLINK_NOFOLLOW) != 0)
        fail(action, path, errno);
    return item;
}

void keepTimes(int fd, const struct stat& source)
{
    const timespec times[2] = { source.st_atim, source.st_mtim };
    ::futimens(fd, times);
}

void copyFile(int fromFolder, const QByteArray& from, int toFolder, const QByteArray& to, const struct stat& source,
    const QString& path, bool* created)
{
    const FileHandle in(::openat(fromFolder, from.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!in)
        fail(moveAction, path, errno);
    const FileHandle out(::openat(toFolder, to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, source.st_mode & 07777));
    if (!out)
        fail(moveAction, path, errno);
    if (created)
        *created = true;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(in.fd(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            fail(moveAction, path, errno);
        if (got == 0)
            break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out.fd(), buffer + done, size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                fail(moveAction, path, errno);
            done += put;
        }
    }
    keepTimes(out.fd(), source);
    if (::fsync(out.fd()) != 0)
        fail(moveAction, path, errno);
}

void copyItem(int fromFolder, const QByteArray& from, int toFolder, const QByteArray& to, const QString& path, bool* created)
{
    const struct stat source = itemStat(fromFolder, from, path, moveAction);
    if (S_ISLNK(source.st_mode)) {
        QByteArray target(source.st_size > 0 ? source.st_size : 4096, '\0');
        const ssize_t length = ::readlinkat(fromFolder, from.constData(), target.data(), size_t(target.size()));
        if (length < 0)
            fail(moveAction, path, errno);
        target.truncate(length);
        if (::symlinkat(target.constData(), toFolder, to.constData()) != 0)
            fail(moveAction, path, errno);
        if (created)
            *created = true;
    } else if (S_ISDIR(source.st_mode)) {
        const FileHandle original = openFolder(fromFolder, from, O_RDONLY);
        if (!original)
            fail(moveAction, path, errno);
        // Private until the copy is complete, then the original's permissions.
        if (::mkdirat(toFolder, to.constData(), 0700) != 0)
            fail(moveAction, path, errno);
        if (created)
            *created = true;
        const FileHandle copy = openFolder(toFolder, to, O_RDONLY);
        if (!copy)
            fail(moveAction, path, errno);
        const FolderReader children(original.fd(), path);
        for (const QByteArray& name : children.names())
            copyItem(original.fd(), name, copy.fd(), name, below(path, name), nullptr);
        ::fchmod(copy.fd(), source.st_mode & 07777);
        keepTimes(copy.fd(), source);
        if (const int error = DurableFile::syncFolder(copy.fd()))
            fail(moveAction, path, error);
    } else if (S_ISREG(source.st_mode)) {
        copyFile(fromFolder, from, toFolder, to, source, path, created);
    } else {
        fail(moveAction, path, ENOTSUP);
    }
}

void removeTree(int folder, const QByteArray& name, const QString& path)
{
    const struct stat item = itemStat(folder, name, path, removeAction);
    if (S_ISDIR(item.st_mode)) {
        const FileHandle inner = openFolder(folder, name, O_RDONLY);
        if (!inner)
            fail(removeAction, path, errno);
        const FolderReader children(inner.fd(), path);
        for (const QByteArray& child : children.names())
            removeTree(inner.fd(), child, below(path, child));
        if (::unlinkat(folder, name.constData(), AT_REMOVEDIR) != 0)
            fail(removeAction, path, errno);
    } else if (::unlinkat(folder, name.constData(), 0) != 0) {
        fail(removeAction, path, errno);
    }
}

// Removing what this move made is the undoing of a failure that is already being reported.
void removeQuietly(int folder, const QByteArray& name, const QString& path)
{
    try {
        removeTree(folder, name, path);
    } catch (const FileSystemError&) {
    }
}

// Every folder that removing the item changes must take the change: its own folder, and each
// folder inside it. A read-only mount says so here, before anything is gone.
void checkRemovable(int folder, const QByteArray& name, const QString& path)
{
    if (::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) != 0)
        fail(removeAction, path, errno);
    const struct stat item = itemStat(folder, name, path, removeAction);
    if (!S_ISDIR(item.st_mode))
        return;
    const FileHandle inner = openFolder(folder, name, O_RDONLY);
    if (!inner)
        fail(removeAction, path, errno);
    if (::faccessat(inner.fd(), ".", W_OK | X_OK, AT_EACCESS) != 0)
        fail(removeAction, path, errno);
    const FolderReader children(inner.fd(), path);
    for (const QByteArray& child : children.names()) {
        struct stat entry {};
        if (::fstatat(inner.fd(), child.constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(entry.st_mode))
            checkRemovable(inner.fd(), child, below(path, child));
    }
}

// Runs one move and adds to any failure that nothing changed, which every way here makes true.
template <typename Move>
void nothingMovedOnFailure(Move&& move)
{
    try {
        move();
    } catch (const NoReplaceMove::PartlyRemoved&) {
        throw;
    } catch (const FileSystemError& error) {
        throw error.followedBy(nothingMoved);
    }
}

} // namespace

QByteArray NoReplaceMove::temporaryName()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name(".tandrel-");
    for (int i = 0; i < 6; ++i)
        name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return name;
}

void NoReplaceMove::move(const FolderItem& from, const FolderItem& to)
{
    const int error = DurableFile::renameNoReplace(from.folderFd(), from.name, to.folderFd(), to.name);
    if (error == 0)
        return;
    if (error == EXDEV)
        return byCopy(from, to);
    throw FileSystemError(moveAction, from.path, error, nothingMoved);
}

void NoReplaceMove::byLink(const FolderItem& from, const FolderItem& to)
{
    nothingMovedOnFailure([&] {
        if (::linkat(from.folderFd(), from.name.constData(), to.folderFd(), to.name.constData(), 0) != 0)
            fail(moveAction, from.path, errno);
        if (::unlinkat(from.folderFd(), from.name.constData(), 0) != 0) {
            const int error = errno;
            ::unlinkat(to.folderFd(), to.name.constData(), 0);
            fail(moveAction, from.path, error);
        }
        if (const int error = DurableFile::syncFolder(to.folderFd()))
            fail(moveAction, to.path, error);
        if (const int error = DurableFile::syncFolder(from.folderFd()))
            fail(moveAction, from.path, error);
    });
}

void NoReplaceMove::byCopy(const FolderItem& from, const FolderItem& to, const Remover& remove)
{
    nothingMovedOnFailure([&] {
        // Made under a hidden name, so a kill mid-copy leaves no part of the item under its name.
        QByteArray temporary;
        for (int attempt = 0;; ++attempt) {
            temporary = temporaryName();
            bool created = false;
            try {
                copyItem(from.folderFd(), from.name, to.folderFd(), temporary, from.path, &created);
                break;
            } catch (const FileSystemError& error) {
                if (created)
                    removeQuietly(to.folderFd(), temporary, to.path);
                if (created || error.errorNumber() != EEXIST || attempt == 100)
                    throw;
            }
        }
        if (const int error = DurableFile::renameNoReplace(to.folderFd(), temporary, to.folderFd(), to.name)) {
            removeQuietly(to.folderFd(), temporary, to.path);
            fail(moveAction, to.path, error);
        }
        try {
            remove(from);
        } catch (const PartlyRemoved&) {
            // Part of the original is gone already: the copy is the one whole item left.
            throw;
        } catch (const FileSystemError&) {
            removeQuietly(to.folderFd(), to.name, to.path);
            throw;
        }
    });
}

void NoReplaceMove::removeWhole(const FolderItem& item)
{
    checkRemovable(item.folderFd(), item.name, item.path);
    // Gone from its name in one step, so no one sees a folder half removed.
    QByteArray aside;
    for (int attempt = 0;; ++attempt) {
        aside = temporaryName();
        const int error = DurableFile::renameNoReplace(item.folderFd(), item.name, item.folderFd(), aside);
        if (error == 0)
            break;
        if (error != EEXIST || attempt == 100)
            fail(removeAction, item.path, error);
    }
    // Past the checks, an item may still refuse to go (one made unremovable meanwhile): the failure
    // is reported, and what is left takes its own name back rather than stay hidden.
    try {
        removeTree(item.folderFd(), aside, item.path);
    } catch (const FileSystemError& error) {
        DurableFile::renameNoReplace(item.folderFd(), aside, item.folderFd(), item.name);
        throw PartlyRemoved(removeAction, item.path, error.errorNumber(), partlyRemoved);
    }
}

void NoReplaceMove::move(const QString& from, const QString& to)
{
    move(FolderItem::at(from), FolderItem::at(to));
}

void NoReplaceMove::byLink(const QString& from, const QString& to)
{
    byLink(FolderItem::at(from), FolderItem::at(to));
}

void NoReplaceMove::byCopy(const QString& from, const QString& to)
{
    byCopy(FolderItem::at(from), FolderItem::at(to));
}

} // namespace tandrel
