#pragma once

#include <QByteArray>
#include <QString>

#include <dirent.h>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace tandrel {

// The names in an open folder, read once, without "." and ".."; the folder stays open so its
// entries can be looked at by name.
class FolderReader {
public:
    // Reads through a handle of its own, so the given one stays as it was. Throws FileSystemError,
    // naming the folder by `path`.
    FolderReader(int folder, const QString& path);
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;
    ~FolderReader();

    const std::vector<QByteArray>& names() const { return m_names; }
    int fd() const { return ::dirfd(m_dir); }
    // An entry's attributes, a link followed to what it names; none when they can't be read.
    std::optional<struct stat> entry(const QByteArray& name) const;

private:
    DIR* m_dir = nullptr;
    std::vector<QByteArray> m_names;
};

} // namespace tandrel
