#pragma once

#include <QString>
#include <QStringList>

namespace tandrel::test {

// A file system that loses, in a power cut, whatever was never flushed: a file's data until its
// fsync, a name made, renamed or removed in a folder until that folder's fsync. While one lives it
// records, through the file calls of this program (its own and the libraries'), the work each fsync
// has not yet made durable; everything on disk before it counts as durable. It cuts nothing: it says
// what a cut at the moment asked would lose.
class PowerCut {
public:
    PowerCut();
    ~PowerCut();
    PowerCut(const PowerCut&) = delete;
    PowerCut& operator=(const PowerCut&) = delete;

    // What a cut now would lose of the file or folder at `path` (absolute): each name on its way
    // not yet flushed into its folder, and its data not yet flushed. Empty when it would survive.
    QStringList lostOf(const QString& path) const;

    // Makes the next fsync (or fdatasync) of a file or folder fail with `error`, once.
    static void failNextSync(int error);
};

} // namespace tandrel::test
