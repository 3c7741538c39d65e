#include "Platform/DurableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tandrel::DurableFile {

namespace {

// Closes on every path out, keeping the first error a caller has not seen.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) { }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int fd() const { return m_fd; }
    // close's own result: the last error of a write on some file systems shows only there.
    int close() { return ::close(std::exchange(m_fd, -1)) == 0 ? 0 : errno; }

private:
    int m_fd;
};

int openFolder(const QString& folder)
{
    return ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The file a link at the path stands for is the one replaced, so a store kept elsewhere through a
// link stays there.
QString replacedPath(const QString& path)
{
    const QFileInfo info(path);
    return info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
}

// Hidden and beside the file, so the rename stays inside one file system and a crash leaves no part
// of the file under its name.
QByteArray temporaryName(const QByteArray& name)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray temporary = '.' + name.left(200) + '.';
    for (int i = 0; i < 6; ++i)
        temporary += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return temporary;
}

int writeAll(int fd, QByteArrayView content)
{
    for (qsizetype done = 0; done < content.size();) {
        const ssize_t put = ::write(fd, content.data() + done, size_t(content.size() - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return errno;
        if (put == 0)
            return ENOSPC;
        done += put;
    }
    return 0;
}

// Writes the temporary file whole and on disk; 0, or the errno of the first failure.
int fill(int fd, QByteArrayView content, mode_t mode)
{
    if (::fchmod(fd, mode) != 0)
        return errno;
    if (const int error = writeAll(fd, content))
        return error;
    return ::fsync(fd) == 0 ? 0 : errno;
}

} // namespace

Error::Error(const QString& path, int errorNumber, const QString& action)
    : std::runtime_error(QStringLiteral("%1 %2: %3").arg(action, path, QString::fromLocal8Bit(std::strerror(errorNumber))).toStdString())
    , m_path(path)
    , m_errorNumber(errorNumber)
{
}

QString Error::reason() const
{
    return QString::fromLocal8Bit(std::strerror(m_errorNumber));
}

namespace {

enum class Existing { replace, keep };

void put(const QString& path, QByteArrayView content, mode_t mode, Existing existing)
{
    const QFileInfo target(replacedPath(path));
    const Descriptor folder(openFolder(target.path()));
    if (folder.fd() < 0)
        throw Error(path, errno);
    const QByteArray name = QFile::encodeName(target.fileName());
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temporary = temporaryName(name);
        fd = ::openat(folder.fd(), temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && (errno != EEXIST || attempt == 100))
            throw Error(path, errno);
    }
    Descriptor file(fd);
    int error = fill(file.fd(), content, mode);
    if (const int closed = file.close(); error == 0)
        error = closed;
    if (error == 0 && existing == Existing::keep) {
        error = renameNoReplace(folder.fd(), temporary, folder.fd(), name);
        if (error == 0)
            return;
    } else if (error == 0 && ::renameat(folder.fd(), temporary.constData(), folder.fd(), name.constData()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlinkat(folder.fd(), temporary.constData(), 0);
        throw Error(path, error);
    }
    if (::fsync(folder.fd()) != 0)
        throw Error(path, errno);
}

} // namespace

void replace(const QString& path, QByteArrayView content, mode_t mode)
{
    put(path, content, mode, Existing::replace);
}

void create(const QString& path, QByteArrayView content, mode_t mode)
{
    put(path, content, mode, Existing::keep);
}

int renameNoReplace(int fromFolder, const QByteArray& from, int toFolder, const QByteArray& to)
{
    if (::renameat2(fromFolder, from.constData(), toFolder, to.constData(), RENAME_NOREPLACE) != 0) {
        const int error = errno;
        if (error != EINVAL && error != ENOSYS)
            return error;
        struct stat item {};
        if (::fstatat(fromFolder, from.constData(), &item, AT_SYMLINK_NOFOLLOW) != 0)
            return errno;
        if (S_ISDIR(item.st_mode))
            return error;
        if (::linkat(fromFolder, from.constData(), toFolder, to.constData(), 0) != 0)
            return errno;
        if (::unlinkat(fromFolder, from.constData(), 0) != 0) {
            const int unlinkError = errno;
            ::unlinkat(toFolder, to.constData(), 0);
            return unlinkError;
        }
    }
    // The new name first: a cut between the two flushes leaves the item under both names, never none.
    if (const int error = syncFolder(toFolder))
        return error;
    return fromFolder == toFolder ? 0 : syncFolder(fromFolder);
}

QString numberedName(const QString& name, int number)
{
    if (number <= 1)
        return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0)
        return QStringLiteral("%1 %2").arg(name, QString::number(number));
    return QStringLiteral("%1 %2%3").arg(name.left(dot), QString::number(number), name.mid(dot));
}

QString moveToFreeName(const QString& path, const QString& folder)
{
    const QString action = QStringLiteral("cannot move");
    const QFileInfo item(path);
    const Descriptor from(openFolder(item.path()));
    if (from.fd() < 0)
        throw Error(path, errno, action);
    const Descriptor to(openFolder(folder));
    if (to.fd() < 0)
        throw Error(folder, errno, action);
    const QByteArray source = QFile::encodeName(item.fileName());
    for (int number = 1; number <= 10'000; ++number) {
        const QString name = numberedName(item.fileName(), number);
        const int error = renameNoReplace(from.fd(), source, to.fd(), QFile::encodeName(name));
        if (error == 0)
            return QDir(folder).filePath(name);
        if (error != EEXIST)
            throw Error(path, error, action);
    }
    throw Error(path, EEXIST, action);
}

// Opened again for reading, since a folder held only as a place (O_PATH) cannot be flushed.
int syncFolder(int folderFd)
{
    const Descriptor readable(::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (readable.fd() < 0)
        return errno;
    return ::fsync(readable.fd()) == 0 ? 0 : errno;
}

void syncFolder(const QString& folder)
{
    const Descriptor opened(openFolder(folder));
    if (opened.fd() < 0)
        throw Error(folder, errno);
    if (::fsync(opened.fd()) != 0)
        throw Error(folder, errno);
}

QString setAsidePath(const QString& path)
{
    return path + QStringLiteral(".corrupt");
}

// Renamed, not copied: a file this process may not open cannot be copied, but it can be moved out
// of the way of the next write.
bool setAside(const QString& path, const QString& what, const QString& reason)
{
    const QString aside = setAsidePath(path);
    QFile::remove(aside);
    if (QFile::rename(path, aside)) {
        QFile::setPermissions(aside, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        qWarning("Tandrel: %s %s could not be read (%s); it was set aside as %s.", qUtf8Printable(what),
            qUtf8Printable(path), qUtf8Printable(reason), qUtf8Printable(aside));
        return true;
    }
    qWarning("Tandrel: %s %s could not be read (%s), nor set aside.", qUtf8Printable(what), qUtf8Printable(path),
        qUtf8Printable(reason));
    return false;
}

void makeFolder(const QString& path, mode_t mode)
{
    QStringList missing;
    for (QFileInfo folder(QFileInfo(path).absoluteFilePath()); !folder.exists(); folder = QFileInfo(folder.path())) {
        if (folder.isRoot())
            break;
        missing.prepend(folder.absoluteFilePath());
    }
    for (const QString& folder : missing) {
        if (::mkdir(QFile::encodeName(folder).constData(), mode) != 0 && errno != EEXIST)
            throw Error(folder, errno, QStringLiteral("cannot make"));
        syncFolder(QFileInfo(folder).path());
    }
    if (!QFileInfo(path).isDir())
        throw Error(path, ENOTDIR, QStringLiteral("cannot make"));
}

} // namespace tandrel::DurableFile
