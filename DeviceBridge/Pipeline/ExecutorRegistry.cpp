/*
 * Keeps executors in two views under one lock: a hash by kind for lookup, and a list in
 * registration order for announcements. Executors are called while the lock is held, so their
 * kinds and capabilities must not call back into the registry.
 */
#include "DeviceBridge/Pipeline/ExecutorRegistry.h"

#include <QSet>

namespace tandrel {

ExecutorRegistry::ExecutorRegistry(std::vector<std::shared_ptr<JobExecutor>> executors)
{
    for (auto& executor : executors)
        registerExecutor(std::move(executor));
}

void ExecutorRegistry::registerExecutor(std::shared_ptr<JobExecutor> executor)
{
    std::lock_guard guard(m_lock);
    m_ordered.push_back(executor);
    // A later executor takes over the kind here, while the earlier one stays in m_ordered and
    // still contributes capabilities.
    for (const JobKind& kind : executor->kinds())
        m_byKind.insert(kind, executor);
}

std::shared_ptr<JobExecutor> ExecutorRegistry::executor(const JobKind& kind) const
{
    std::lock_guard guard(m_lock);
    // Null when no executor handles the kind.
    return m_byKind.value(kind);
}

QStringList ExecutorRegistry::capabilities() const
{
    std::lock_guard guard(m_lock);
    QStringList names;
    QSet<QString> seen;
    for (const auto& executor : m_ordered) {
        for (const QString& name : executor->capabilities()) {
            if (!seen.contains(name)) {
                seen.insert(name);
                names.append(name);
            }
        }
    }
    return names;
}

std::vector<JobKind> ExecutorRegistry::kinds() const
{
    std::lock_guard guard(m_lock);
    const QList<JobKind> kinds = m_byKind.keys();
    return { kinds.begin(), kinds.end() };
}

} // namespace tandrel
