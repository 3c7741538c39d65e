#pragma once

#include "DeviceBridge/Files/FileHandle.h"
#include "DeviceBridge/Files/RootFolder.h"

#include <QByteArray>
#include <QString>

namespace tandrel {

// An item below a folder, opened for reading only when it is a plain file. Nothing waits on a
// pipe: the open doesn't block and a pipe is never read. An item is looked at before it is opened,
// since opening some devices acts on them, and what was opened is looked at again, so an item
// swapped in between is caught too. Reads then go through the handle that was checked.
class ReadableFile {
public:
    enum class Kind { file, folder, special, missing };

    // The end of the sentence that refuses a pipe, socket or device, after the item's name.
    static const QString specialEnding;

    // Blocks on the file system. A link on the way throws RootFolder::Escape, as the folder's own
    // lookups do; a failure other than a missing item throws FileSystemError.
    static ReadableFile open(const RootFolder& folder, const QString& below);
    // The same for a path whose links are followed first: for paths no one else could change.
    static ReadableFile open(const QString& path);

    Kind kind() const { return m_kind; }
    bool isFile() const { return m_kind == Kind::file; }
    // The size when it was opened.
    qint64 size() const { return m_size; }
    const FileHandle& handle() const { return m_handle; }

    // At most `most` bytes from `offset`, fewer only at the end; throws FileSystemError.
    QByteArray read(qint64 offset, qint64 most) const;

private:
    ReadableFile(Kind kind, QString path)
        : m_kind(kind)
        , m_path(std::move(path))
    {
    }

    Kind m_kind;
    QString m_path; // names the item in errors
    FileHandle m_handle; // open exactly for a file
    qint64 m_size = 0;
};

} // namespace tandrel
