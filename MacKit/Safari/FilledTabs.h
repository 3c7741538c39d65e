#pragma once

#include <QString>

#include <functional>
#include <map>
#include <mutex>
#include <optional>

namespace tandrel {

// Tabs and sites that just received a saved password: while a mark is fresh no script of the AI
// agent runs there, so it cannot read the password back out of the page. Callable from any thread.
class FilledTabs {
public:
    using Clock = std::function<double()>; // seconds; callable from any thread

    static constexpr double lifetime = 600;

    explicit FilledTabs(Clock now);

    // Marks the tab, and the site when an origin is given; marking again refreshes the date.
    void mark(qint64 window, qint64 tab, const std::optional<QString>& origin);
    // Whether the tab, or the site of the origin in any letter case, was marked less than
    // `lifetime` ago. Drops the marks that have run out; a mark dated in the future stays fresh.
    bool isFresh(qint64 window, qint64 tab, const std::optional<QString>& origin);

private:
    static QString tabKey(qint64 window, qint64 tab);
    static QString siteKey(const QString& origin);

    Clock m_now;
    std::mutex m_lock; // guards m_marks
    std::map<QString, double> m_marks;
};

} // namespace tandrel
