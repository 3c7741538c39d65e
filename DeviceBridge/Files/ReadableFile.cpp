#include "DeviceBridge/Files/ReadableFile.h"

#include "DeviceBridge/Files/FileSystemError.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tandrel {

const QString ReadableFile::specialEnding
    = QStringLiteral(" is a pipe, socket or device, not a file, so Tandrel doesn't read it.");

namespace {

ReadableFile::Kind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return ReadableFile::Kind::file;
    return S_ISDIR(mode) ? ReadableFile::Kind::folder : ReadableFile::Kind::special;
}

} // namespace

ReadableFile ReadableFile::open(const RootFolder& folder, const QString& below)
{
    const QString path = below.isEmpty() ? folder.path() : QDir(folder.path()).filePath(below);
    const std::optional<struct stat> item = folder.stat(below);
    if (!item)
        return ReadableFile(Kind::missing, path);
    if (kindOf(item->st_mode) != Kind::file)
        return ReadableFile(kindOf(item->st_mode), path);

    ReadableFile opened(Kind::file, path);
    opened.m_handle = folder.open(below, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (!opened.m_handle) {
        if (errno == ENOENT)
            return ReadableFile(Kind::missing, path);
        // What a socket answers an open with.
        if (errno == ENXIO)
            return ReadableFile(Kind::special, path);
        throw FileSystemError(QStringLiteral("Couldn't open"), path, errno);
    }
    struct stat status { };
    if (::fstat(opened.m_handle.fd(), &status) != 0)
        throw FileSystemError(QStringLiteral("Couldn't open"), path, errno);
    if (kindOf(status.st_mode) != Kind::file)
        return ReadableFile(kindOf(status.st_mode), path);
    opened.m_size = status.st_size;
    return opened;
}

ReadableFile ReadableFile::open(const QString& path)
{
    // Links are followed first, to the item they name: the path was given by no one who could
    // swap one in.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QFileInfo item(canonical.isEmpty() ? path : canonical);
    return open(RootFolder(item.path()), item.fileName());
}

QByteArray ReadableFile::read(qint64 offset, qint64 most) const
{
    if (most <= 0)
        return QByteArray();
    // Room for what the file held when opened and a byte more, so a bound of many megabytes costs
    // nothing for a small file; a file that grew since gets more as it comes.
    QByteArray bytes(std::min(most, std::max<qint64>(m_size - offset, 0) + 1), Qt::Uninitialized);
    qint64 got = 0;
    while (got < most) {
        if (got == bytes.size())
            bytes.resize(std::min(most, 2 * bytes.size()));
        const ssize_t count
            = ::pread(m_handle.fd(), bytes.data() + got, size_t(bytes.size() - got), off_t(offset + got));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw FileSystemError(QStringLiteral("Couldn't read"), m_path, errno);
        if (count == 0)
            break;
        got += count;
    }
    bytes.truncate(got);
    return bytes;
}

} // namespace tandrel
