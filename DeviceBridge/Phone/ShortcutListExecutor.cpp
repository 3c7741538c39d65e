/*
 * Answers a shortcut-list job from the names given at construction, without asking the system for
 * anything.
 */
#include "DeviceBridge/Phone/ShortcutListExecutor.h"

#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Phone/ShortcutListAnswer.h"

namespace tandrel {

const QString ShortcutListExecutor::capability = QStringLiteral("shortcuts");

ShortcutListExecutor::ShortcutListExecutor(QStringList names)
    : m_names(std::move(names))
{
}

std::vector<JobKind> ShortcutListExecutor::kinds() const
{
    return { JobKind::shortcutList };
}

QStringList ShortcutListExecutor::capabilities() const
{
    return { capability };
}

QCoro::Task<JSONValue> ShortcutListExecutor::run(const Job& job)
{
    // In a coroutine this exception is stored in the task and reaches the caller when it awaits
    // the result, not at the call to run.
    if (job.kind != JobKind::shortcutList)
        throw ExecutorError(QStringLiteral("Not a Shortcuts list action."), ErrorCode::failed);
    co_return ShortcutListAnswer::answer(m_names);
}

QCoro::Task<QString> ShortcutListExecutor::describe(const Job&)
{
    co_return QStringLiteral("List the shortcuts you allow");
}

} // namespace tandrel
