#pragma once

#include "MacKit/Scripts/SavedScript.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace tandrel {

// The person's saved scripts, kept in "scripts.json" in the support folder: private to this user
// and written whole and durably on every change. Safe to use from any thread.
class ScriptLibrary {
public:
    class LibraryError : public std::runtime_error {
    public:
        enum class Case { notFound, badInput, duplicate };
        LibraryError(Case which, const QString& message);
        static LibraryError duplicate(const QString& name);

        Case which() const { return m_case; }
        const QString& message() const { return m_message; }

    private:
        Case m_case;
        QString m_message;
    };

    using Clock = std::function<QDateTime()>;
    static const QString fileName;

    // Reads the library from the folder. A file that cannot be read as a library is set aside
    // (".corrupt" added to its name) rather than overwritten by the next save.
    explicit ScriptLibrary(const QString& folder, Clock clock = {});

    QString path() const { return m_path; }

    // Sorted by name, ignoring letter case, in the person's locale.
    QList<SavedScript> all() const;
    // Stamps `updatedAt`. With the name the script had before editing, replaces that script in place
    // (its always-allow decision lapses when the source or the language changed); otherwise adds it,
    // without an always-allow decision. Refuses a name that another script has, ignoring letter
    // case. Write errors are thrown as ActionError and leave the library as it was.
    void save(SavedScript script, const std::optional<QString>& previousName = std::nullopt);
    // Removes every script of exactly this name; a name that is not there is no error.
    void remove(const QString& name);
    // Allowing records the digest of the current source; not allowing clears it.
    void setAlwaysAllow(bool allow, const QString& name);

private:
    void load();
    void write(const QList<SavedScript>& scripts) const;

    QString m_folder;
    QString m_path;
    Clock m_clock;
    mutable std::mutex m_lock;
    QList<SavedScript> m_scripts;
};

} // namespace tandrel
