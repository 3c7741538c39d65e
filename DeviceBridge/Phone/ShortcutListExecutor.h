#pragma once

#include "DeviceBridge/Pipeline/JobExecutor.h"

#include <QStringList>

namespace tandrel {

// The iPhone edition's shortcut listing: the system shows an app none of the person's shortcuts,
// so the answer is the names the person allowed. A new list takes a new executor.
class ShortcutListExecutor : public JobExecutor {
public:
    static const QString capability;

    explicit ShortcutListExecutor(QStringList names);

    std::vector<JobKind> kinds() const override;
    QStringList capabilities() const override;
    QCoro::Task<JSONValue> run(const Job& job) override;
    QCoro::Task<QString> describe(const Job& job) override;

    const QStringList& names() const { return m_names; }

private:
    QStringList m_names;
};

} // namespace tandrel
