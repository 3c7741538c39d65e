#include "DeviceBridge/Files/FolderReader.h"

#include "DeviceBridge/Files/FileSystemError.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tandrel {

FolderReader::FolderReader(int folder, const QString& path)
{
    const QString action = QStringLiteral("Couldn't read the folder");
    const int own = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0)
        throw FileSystemError(action, path, errno);
    m_dir = ::fdopendir(own);
    if (!m_dir) {
        const int error = errno;
        ::close(own);
        throw FileSystemError(action, path, error);
    }
    errno = 0;
    while (const dirent* entry = ::readdir(m_dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            m_names.push_back(name);
    }
    if (errno) {
        const int error = errno;
        ::closedir(m_dir);
        throw FileSystemError(action, path, error);
    }
}

FolderReader::~FolderReader()
{
    ::closedir(m_dir);
}

std::optional<struct stat> FolderReader::entry(const QByteArray& name) const
{
    struct stat item {};
    if (::fstatat(fd(), name.constData(), &item, 0) != 0)
        return std::nullopt;
    return item;
}

} // namespace tandrel
