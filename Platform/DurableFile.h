#pragma once

#include <QByteArrayView>
#include <QString>

#include <stdexcept>
#include <sys/types.h>

namespace tandrel {

// Stored files replaced whole and durably. The content goes to a temporary file in the same folder,
// every write checked, is flushed to disk, renamed over the old file, and the folder is flushed so the
// new name survives a power cut. Any failure removes the temporary file, leaves the old one as it was
// and throws: a full disk never empties a store, and nothing reports success it did not have.
namespace DurableFile {

class Error : public std::runtime_error {
public:
    Error(const QString& path, int errorNumber, const QString& action = QStringLiteral("cannot write"));

    const QString& path() const { return m_path; }
    int errorNumber() const { return m_errorNumber; }
    // Why, as the system says it ("No space left on device").
    QString reason() const;

private:
    QString m_path;
    int m_errorNumber;
};

// Replaces the file at `path` with `content`, giving it `mode`; its folder must exist.
void replace(const QString& path, QByteArrayView content, mode_t mode = 0600);
// The same for a name that must be new: whatever appears there first is never overwritten, and the
// call throws Error with EEXIST.
void create(const QString& path, QByteArrayView content, mode_t mode = 0600);

// A rename that never replaces, the folders flushed once it is done; 0, or the errno of the
// failure. Where the file system can't refuse an existing name in a rename (EINVAL), a file moves by
// link and unlink; a folder is refused.
int renameNoReplace(int fromFolder, const QByteArray& from, int toFolder, const QByteArray& to);

// The name an item takes beside others of its name: "a.txt" as the first, then "a 2.txt", "a 3.txt", ...
QString numberedName(const QString& name, int number);
// Moves the file at `path` into `folder` under its own name or, when that is taken, the first free
// numbered one, through renameNoReplace: nothing there is ever replaced. Gives the new path; a failure
// throws Error.
QString moveToFreeName(const QString& path, const QString& folder);

// Flushes a folder's entries, so the names made, renamed or removed in it survive a power cut.
void syncFolder(const QString& folder);
// The same on an open folder; 0, or the errno of the failure.
int syncFolder(int folderFd);

// Where a stored file that could not be read is kept: its name and ".corrupt".
QString setAsidePath(const QString& path);
// Moves a stored file that could not be read or decoded out of the way of the next write, to its
// set-aside name (private, replacing one set aside before), with one line on standard error naming it
// as `what` and saying why. False when it could not be moved.
bool setAside(const QString& path, const QString& what, const QString& reason);

// Makes a folder and its missing parents (`mode` less the umask), each new one flushed into its
// parent, up to the first one that existed.
void makeFolder(const QString& path, mode_t mode = 0777);

} // namespace DurableFile

} // namespace tandrel
