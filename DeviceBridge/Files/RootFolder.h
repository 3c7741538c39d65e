#pragma once

#include "DeviceBridge/Files/FileHandle.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>

namespace tandrel {

// An item named inside a folder that is held open. What is done to it goes through the folder's
// handle, so a link put into the folder's path later can't send it anywhere else.
struct FolderItem {
    std::shared_ptr<const FileHandle> folder;
    QByteArray name;
    QString path; // names the item in messages and records

    int folderFd() const { return folder->fd(); }
    // The item by its path as it is, for places no one else can change (the Trash, tests).
    static FolderItem at(const QString& path);
    // A folder by its path as it is; throws FileSystemError when it can't be opened.
    static std::shared_ptr<const FileHandle> openFolder(const QString& path);
};

// A handle on a folder that everything below it is reached through. Paths given to it are below
// the folder, already checked and with every link resolved, so a link met on the way means the
// path changed since the check: the lookup refuses it, as it refuses any step out of the folder.
// The kernel does the lookup (openat2, confined beneath the folder); where it can't, the lookup
// walks one piece at a time, following no link.
class RootFolder {
public:
    // The path changed under a check: it now leads through a link or out of the folder.
    class Escape : public std::runtime_error {
    public:
        Escape();
    };

    enum class Lookup { kernel, walk };

    // Throws FileSystemError when the folder can't be opened.
    explicit RootFolder(const QString& path, Lookup lookup = Lookup::kernel);

    QString path() const { return m_path; }
    int fd() const { return m_handle.fd(); }

    // Opens the item at a path below the folder ("" is the folder itself). On failure the handle is
    // empty and errno tells why; a path that changed throws Escape.
    FileHandle open(const QString& below, int flags, mode_t mode = 0) const;
    // The item's attributes, its last link not followed; none when there is nothing to read.
    std::optional<struct stat> stat(const QString& below) const;
    // The item in its folder; throws FileSystemError when the folder can't be opened.
    FolderItem item(const QString& below) const;

private:
    int walk(const QString& below, int flags, mode_t mode) const;

    QString m_path;
    FileHandle m_handle;
    Lookup m_lookup;
};

} // namespace tandrel
