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

// Flushes a folder's entries, so the names made, renamed or removed in it survive a power cut.
void syncFolder(const QString& folder);
// The same on an open folder; 0, or the errno of the failure.
int syncFolder(int folderFd);

// Makes a folder and its missing parents (`mode` less the umask), each new one flushed into its
// parent, up to the first one that existed.
void makeFolder(const QString& path, mode_t mode = 0777);

} // namespace DurableFile

} // namespace tandrel
