#include "DeviceBridge/Drive/NoReplaceMove.h"

#include "DeviceBridge/Drive/FileSystemError.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace tandrel {

namespace {

const QString moveAction = QStringLiteral("Couldn't move");

[[noreturn]] void fail(const QString& action, const QByteArray& path, int errorNumber)
{
    throw FileSystemError(action, QFile::decodeName(path), errorNumber);
}

// Closes the descriptor on every path out of a copy.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

std::vector<QByteArray> childNames(const QByteArray& folder)
{
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        fail(QStringLiteral("Couldn't read the folder"), folder, errno);
    std::vector<QByteArray> names;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    const int error = errno;
    ::closedir(dir);
    if (error)
        fail(QStringLiteral("Couldn't read the folder"), folder, error);
    return names;
}

void keepTimes(int fd, const struct stat& source)
{
    const timespec times[2] = { source.st_atim, source.st_mtim };
    ::futimens(fd, times);
}

void copyFile(const QByteArray& from, const QByteArray& to, const struct stat& source, bool* created)
{
    Descriptor in { ::open(from.constData(), O_RDONLY | O_CLOEXEC) };
    if (in.fd < 0)
        fail(moveAction, from, errno);
    Descriptor out { ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, source.st_mode & 07777) };
    if (out.fd < 0)
        fail(moveAction, to, errno);
    if (created)
        *created = true;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(in.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            fail(moveAction, from, errno);
        if (got == 0)
            break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out.fd, buffer + done, size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                fail(moveAction, to, errno);
            done += put;
        }
    }
    keepTimes(out.fd, source);
    if (::fsync(out.fd) != 0)
        fail(moveAction, to, errno);
}

void copyItem(const QByteArray& from, const QByteArray& to, bool* created)
{
    struct stat source {};
    if (::lstat(from.constData(), &source) != 0)
        fail(moveAction, from, errno);
    if (S_ISLNK(source.st_mode)) {
        QByteArray target(source.st_size > 0 ? source.st_size : 4096, '\0');
        const ssize_t length = ::readlink(from.constData(), target.data(), size_t(target.size()));
        if (length < 0)
            fail(moveAction, from, errno);
        target.truncate(length);
        if (::symlink(target.constData(), to.constData()) != 0)
            fail(moveAction, to, errno);
        if (created)
            *created = true;
    } else if (S_ISDIR(source.st_mode)) {
        // Private until the copy is complete, then the original's permissions.
        if (::mkdir(to.constData(), 0700) != 0)
            fail(moveAction, to, errno);
        if (created)
            *created = true;
        for (const QByteArray& name : childNames(from))
            copyItem(from + '/' + name, to + '/' + name, nullptr);
        ::chmod(to.constData(), source.st_mode & 07777);
        Descriptor folder { ::open(to.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) };
        if (folder.fd >= 0)
            keepTimes(folder.fd, source);
    } else if (S_ISREG(source.st_mode)) {
        copyFile(from, to, source, created);
    } else {
        fail(moveAction, from, ENOTSUP);
    }
}

void removeItem(const QByteArray& path)
{
    struct stat item {};
    if (::lstat(path.constData(), &item) != 0)
        fail(QStringLiteral("Couldn't remove"), path, errno);
    if (S_ISDIR(item.st_mode)) {
        for (const QByteArray& name : childNames(path))
            removeItem(path + '/' + name);
        if (::rmdir(path.constData()) != 0)
            fail(QStringLiteral("Couldn't remove"), path, errno);
    } else if (::unlink(path.constData()) != 0) {
        fail(QStringLiteral("Couldn't remove"), path, errno);
    }
}

} // namespace

void NoReplaceMove::move(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray destination = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, destination.constData(), RENAME_NOREPLACE) == 0)
        return;
    const int error = errno;
    if (error == EXDEV)
        return byCopy(from, to);
    if (error == EINVAL || error == ENOSYS) {
        struct stat item {};
        if (::lstat(source.constData(), &item) == 0 && S_ISDIR(item.st_mode))
            fail(moveAction, source, error);
        return byLink(from, to);
    }
    fail(moveAction, source, error);
}

void NoReplaceMove::byLink(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray destination = QFile::encodeName(to);
    if (::link(source.constData(), destination.constData()) != 0)
        fail(moveAction, source, errno);
    if (::unlink(source.constData()) != 0) {
        const int error = errno;
        ::unlink(destination.constData());
        fail(moveAction, source, error);
    }
}

void NoReplaceMove::byCopy(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray destination = QFile::encodeName(to);
    bool created = false;
    try {
        copyItem(source, destination, &created);
    } catch (...) {
        // Only what this copy made goes: the destination did not exist before it.
        if (created) {
            try {
                removeItem(destination);
            } catch (...) {
            }
        }
        throw;
    }
    // The copy is whole; an original that can't be removed stays, so nothing is lost either way.
    removeItem(source);
}

} // namespace tandrel
