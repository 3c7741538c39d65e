#pragma once

#include "MacKit/Safari/PasswordForms.h"

#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>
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
    // Records a fill whose page declared `binding`; `secret` is the password, kept to clean reads
    // until the mark is dropped. Without an origin only the document itself is guarded.
    void mark(const std::optional<QString>& origin, const QString& binding, const QByteArray& secret);
    // The bindings of every mark, or of the marks on an origin (in any letter case).
    QStringList bindings(const std::optional<QString>& origin = std::nullopt) const;
    // Forgets marks whose documents are gone.
    void drop(const QStringList& bindings);
    // The text with every password of a mark replaced by "[password]".
    QString cleaned(const QString& text) const;

    // A JavaScript expression whose value is a text of one "1" or "0" a binding, in order: whether
    // the document declares it. It only uses `typeof`, which no page can redefine.
    static QString presence(const QStringList& bindings);
    // A JavaScript expression that is true when the document declares any of the bindings.
    static QString anyPresent(const QStringList& bindings);

private:
    struct Mark {
        QString origin; // lower-case; empty when unknown
        QString binding;
        std::optional<PasswordMatcher> password;
    };

    mutable std::mutex m_lock; // guards m_marks and m_count
    std::vector<Mark> m_marks;
    quint64 m_count = 0;
};

} // namespace tandrel
