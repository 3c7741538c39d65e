#pragma once

#include <QString>

namespace tandrel {

// Moves a file or folder to a new path that must not exist yet: whatever appears there between a
// check and the move is never overwritten. Failures throw FileSystemError.
class NoReplaceMove {
public:
    // An atomic rename that refuses an existing destination; where the file system can't refuse
    // (EINVAL) a file moves by link and unlink and a folder is refused; across file systems (EXDEV)
    // the item is copied, then the original removed.
    static void move(const QString& from, const QString& to);

    // The fallbacks, each safe on its own.
    static void byLink(const QString& from, const QString& to);
    static void byCopy(const QString& from, const QString& to);
};

} // namespace tandrel
