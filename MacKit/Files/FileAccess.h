#pragma once

#include "DeviceBridge/Files/ReadableFile.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tandrel {

// The folders the person shared with Tandrel: which folders may be shared, and where a path the AI
// agent gives really leads. Paths are compared in canonical form, after symbolic links.
class FileAccess {
public:
    struct Resolved {
        QString path; // canonical, inside `folder`
        QString folder; // the shared folder that holds it
        bool operator==(const Resolved&) const = default;
    };
    // The shared folders, canonical; asked on every resolve, so a folder no longer shared is out at once.
    using Folders = std::function<QStringList()>;

    static const QStringList systemFolders;
    // This machine's own system roots, refused with the same sentence unless they hold the home folder.
    static const QStringList localSystemFolders;
    static const QString iCloudDrive;

    FileAccess(Folders folders, const QString& home);

    // The folders shared now.
    QStringList folders() const { return m_folders(); }

    // Throws ActionError for a path outside the shared folders (after symbolic links and ".." are
    // followed), or one that leads to keys, passwords or the Library folder inside a shared folder.
    Resolved resolve(const QString& path) const;
    // Opens a resolved item for reading through a handle on its shared folder, so a link swapped
    // into the path since resolve can't lead outside; only a plain file is opened, and the answer
    // says what else was there. Throws ActionError for a path that now leads outside,
    // FileSystemError when the file can't be opened. Both calls block on the file system: a
    // caller on the event loop's thread runs them on a worker.
    ReadableFile openForReading(const Resolved& resolved) const;

    // Standardised, symbolic links resolved as far as the path exists, no trailing "/".
    static QString canonical(const QString& path);
    // None when the folder may be shared, else the reason for the person.
    static std::optional<QString> grantRefusal(const QString& folder, const QString& home);

private:
    Folders m_folders;
    QString m_home;
};

} // namespace tandrel
