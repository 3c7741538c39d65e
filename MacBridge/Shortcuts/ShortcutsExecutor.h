#pragma once

#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Model/Job.h"
#include "DeviceBridge/Model/JobKind.h"
#include "DeviceBridge/Pipeline/JobExecutor.h"
#include "MacBridge/Framework/MacDescribing.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace tandrel {

class MacActions;

// The Mac's shortcuts through the shortcuts tool: JobKind::shortcutList lists those on this Mac,
// JobKind::shortcutRun runs one by name, with an optional text on its standard input.
class ShortcutsExecutor : public JobExecutor, public MacDescribing {
public:
    static const QString program; // its name in the program table
    static constexpr double runLimit = 60; // seconds
    static constexpr double listLimit = 30;

    explicit ShortcutsExecutor(std::shared_ptr<const MacActions> actions);

    std::vector<JobKind> kinds() const override;
    QStringList capabilities() const override;
    QCoro::Task<JSONValue> run(const Job& job) override;
    QCoro::Task<QString> describe(const Job& job) override;
    // A shortcut the person always allows is remembered by its name.
    QCoro::Task<std::optional<QString>> alwaysAllowKey(const Job& job) override;
    QCoro::Task<ApprovalDetail> approvalDetail(const Job& job) override;

private:
    QCoro::Task<JSONValue> list() const;
    QCoro::Task<JSONValue> runShortcut(const Job& job) const;

    std::shared_ptr<const MacActions> m_actions;
};

} // namespace tandrel
