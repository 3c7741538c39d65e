#pragma once

#include <QString>

#include <mutex>
#include <set>

namespace tandrel {

// The origins where a script of the AI agent ever ran, kept across restarts in a private file: no
// saved password is filled there, since the script may have left code behind that reads it (a
// hooked setter, a listener, a service worker) where no mark in the page could be trusted to tell.
// Callable from any thread.
class ScriptedOrigins {
public:
    // Its name in the support folder.
    static const QString fileName;

    // Without a path the record lives in memory only.
    explicit ScriptedOrigins(QString path = {});

    // Records the origin (lower-cased) and writes the file before it returns; throws
    // PrivateFile::Error when the file can't be written, so the script must not run.
    void add(const QString& origin);
    // Whether a script ran on any origin of the host, whatever its scheme and port.
    bool holdsHost(const QString& host) const;

private:
    QString m_path;
    mutable std::mutex m_lock; // guards m_origins and the file
    std::set<QString> m_origins;
};

} // namespace tandrel
