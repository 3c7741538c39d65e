#include "DeviceBridge/Files/FileHandle.h"

#include <cerrno>
#include <unistd.h>

namespace tandrel {

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

FileHandle::~FileHandle()
{
    // The destructor keeps errno: callers read it after a failed call that dropped a handle.
    const int saved = errno;
    close();
    errno = saved;
}

int FileHandle::close()
{
    if (m_fd < 0)
        return 0;
    return ::close(std::exchange(m_fd, -1));
}

} // namespace tandrel
