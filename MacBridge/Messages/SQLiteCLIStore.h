#pragma once

#include "MacBridge/Messages/ChatStore.h"

#include <QString>
#include <QtGlobal>

#include <memory>

namespace tandrel {

class MacActions;

// The Messages history through the SQLite shell: every statement opens the database read-only in
// a process of its own, and nothing is held open between statements.
class SQLiteCLIStore : public ChatStore {
public:
    static const QString program; // its name in the program table
    static constexpr double timeLimit = 20; // seconds
    // The last-message list alone carries up to 1000 rows with the hexadecimal text of each body, far
    // past the runner's usual cap on any history of a few hundred conversations.
    static constexpr qsizetype outputCap = 16 * 1024 * 1024;

    static const QString notInTimeText;
    static const QString fullDiskAccessText;
    static const QString unreadableText;
    static const QString strangeAnswerText;

    SQLiteCLIStore(QString path, std::shared_ptr<const MacActions> actions);

    // Fails with ExecutorError (failed) saying why: too slow, not allowed, not readable, an answer
    // that is not JSON rows.
    QCoro::Task<std::vector<JSONObject>> rows(QString statement) override;

    const QString& path() const { return m_path; }

private:
    QString m_path;
    std::shared_ptr<const MacActions> m_actions;
};

} // namespace tandrel
