#pragma once

#include "DeviceBridge/Files/RootFolder.h"

#include <QString>

namespace tandrel {

// The desktop's Trash as the freedesktop.org Trash standard lays it out: the item goes into
// "files", and "info" records its old path and the time, so a file manager can put it back.
class DesktopTrash {
public:
    // $XDG_DATA_HOME/Trash, or ~/.local/share/Trash when that is not set.
    static QString homeTrash();

    explicit DesktopTrash(QString folder = homeTrash());
    QString folder() const { return m_folder; }

    // Gives the item's path inside the Trash; an item of the same name already there is kept, and a
    // name too long to carry the info file's ending is shortened. Either the item and its info are
    // both there, or the item stays where it was. Failures throw FileSystemError.
    QString moveToTrash(const FolderItem& item) const;
    QString moveToTrash(const QString& path) const;

private:
    QString m_folder;
};

} // namespace tandrel
