#pragma once

#include "DeviceBridge/Files/RootFolder.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace tandrel {

// Moves a file or folder to a new name that must not exist yet: whatever appears there between a
// check and the move is never overwritten. A failure changes nothing, and its FileSystemError
// says so ("Nothing was moved."). A move that succeeds has its folders flushed, so it outlasts a
// power cut.
class NoReplaceMove {
public:
    // Takes an item away whole, or throws and leaves it as it was.
    using Remover = std::function<void(const FolderItem& item)>;

    // An atomic rename that refuses an existing destination; where the file system can't refuse
    // (EINVAL) a file moves by link and unlink and a folder is refused; across file systems (EXDEV)
    // the item is copied, then the original removed.
    static void move(const FolderItem& from, const FolderItem& to);

    // The fallbacks, each safe on its own.
    static void byLink(const FolderItem& from, const FolderItem& to);
    // The copy takes its name only once it is whole; when the original can't be removed, the
    // copy goes again.
    static void byCopy(const FolderItem& from, const FolderItem& to, const Remover& remove = removeWhole);

    // Checks that the whole item can go, sets it aside under a hidden name, then deletes it.
    static void removeWhole(const FolderItem& item);

    // A short hidden name for an item being made beside others: ".tandrel-" and six random letters.
    static QByteArray temporaryName();

    // By paths as they are, for places no one else can change.
    static void move(const QString& from, const QString& to);
    static void byLink(const QString& from, const QString& to);
    static void byCopy(const QString& from, const QString& to);
};

} // namespace tandrel
