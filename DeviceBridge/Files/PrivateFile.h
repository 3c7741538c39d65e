#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <stdexcept>

namespace tandrel {

// A file of the support folder that only its owner may read and write. It is replaced whole and
// durably: a temporary file with mode 0600, flushed to disk and renamed over the old one, so a crash
// leaves the old file or the new one. A file that exists but cannot be opened, read or decoded is set
// aside (renamed to its name and ".corrupt", still 0600) with one log line, so that the next write
// cannot destroy it unseen.
namespace PrivateFile {

class Error : public std::runtime_error {
public:
    Error(const QString& message, const QString& reason);
    // Why the file could not be written or read, as the system says it.
    const QString& reason() const { return m_reason; }

private:
    QString m_reason;
};

// Where a file that could not be read is kept.
QString setAsidePath(const QString& path);

// Renames a file that could not be read or decoded to its set-aside name, with one log line naming
// it as `what` and saying why. A file already set aside there is replaced. False when it could not
// be moved.
bool setAside(const QString& path, const QString& what, const QString& reason);

// Replaces the file with `content`; the folder must exist. Throws Error.
void write(const QString& path, const QByteArray& content);

// Hands the file's bytes to `decode`, which throws DecodingError when they are no good. False when
// there is no file. A file that cannot be opened, read or decoded is set aside, named as `what` in
// the log line ("the job ledger file"), and the call throws Error.
bool read(const QString& path, const QString& what, const std::function<void(QByteArrayView)>& decode);

} // namespace PrivateFile

} // namespace tandrel
