#pragma once

#include "MacKit/Safari/PasswordForms.h"

#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace tandrel {

// Documents in Safari that just received a saved password. Each fill declares a constant of a
// fresh name at the top level of the page it fills: the page's own code can neither remove nor
// change such a declaration, and only a new document lacks it, so "this tab still shows that
// document" is a test no page can fake. While a document holds one, no script of the AI agent runs
// in it or on its site, and what Safari control reads from any page is cleaned of the password.
// Callable from any thread.
class FilledTabs {
public:
    // A fresh name to declare in the page before it is filled.
    QString newBinding();
    // Records a fill whose page declared `binding`, on a page of one of the origins; `secret` is the
    // password, kept to clean reads until the mark is dropped.
    void mark(const QStringList& origins, const QString& binding, const QByteArray& secret);
    // The bindings of every mark, or of the marks on an origin (in any letter case).
    QStringList bindings(const std::optional<QString>& origin = std::nullopt) const;
    // Forgets marks whose documents are gone.
    void drop(const QStringList& bindings);
    // The text with every password of a mark replaced by "[password]".
    QString cleaned(const QString& text) const;

    // Fills and agent scripts never overlap: a script built before a fill's mark existed could still
    // run in the page after the password went in. A section is held for the whole of one; it is
    // empty (not entered) while one of the other kind is held.
    class Section {
    public:
        Section() = default;
        Section(Section&& other) noexcept : m_owner(std::exchange(other.m_owner, nullptr)), m_fill(other.m_fill) { }
        Section& operator=(Section&&) = delete;
        ~Section();
        explicit operator bool() const { return m_owner != nullptr; }

    private:
        friend class FilledTabs;
        Section(FilledTabs* owner, bool fill) : m_owner(owner), m_fill(fill) { }
        FilledTabs* m_owner = nullptr;
        bool m_fill = false;
    };
    Section enterFill();
    Section enterScript();

    // A JavaScript expression whose value is a text of one "1" or "0" a binding, in order: whether
    // the document declares it. It only uses `typeof`, which no page can redefine.
    static QString presence(const QStringList& bindings);
    // A JavaScript expression that is true when the document declares any of the bindings.
    static QString anyPresent(const QStringList& bindings);

private:
    struct Mark {
        QStringList origins; // lower-case
        QString binding;
        std::optional<PasswordMatcher> password;
    };

    Section enter(bool fill);

    mutable std::mutex m_lock; // guards m_marks, m_count and the sections
    std::vector<Mark> m_marks;
    quint64 m_count = 0;
    int m_fills = 0;
    int m_scripts = 0;
};

} // namespace tandrel
