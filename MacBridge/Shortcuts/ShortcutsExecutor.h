#pragma once

#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Model/Job.h"
#include "DeviceBridge/Model/JobKind.h"
#include "MacBridge/Framework/MacDescribing.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace tandrel {

class MacActions;

// The Mac's shortcuts through the shortcuts tool: "shortcut.list" lists those on this Mac,
// "shortcut.run" runs one by name, with an optional text on its standard input.
class ShortcutsExecutor : public MacDescribing {
public:
    static const QString program; // its name in the program table
    static constexpr double runLimit = 60; // seconds
    static constexpr double listLimit = 30;

    explicit ShortcutsExecutor(std::shared_ptr<const MacActions> actions);

    std::vector<JobKind> kinds() const;
    QStringList capabilities() const;
    QCoro::Task<JSONValue> run(Job job) const;
    QCoro::Task<void> precheck(Job job) const;
    QCoro::Task<bool> mustConfirm(Job job) const;
    QCoro::Task<QString> describe(Job job) const;
    QCoro::Task<std::optional<QString>> alwaysAllowKey(Job job) const;
    QCoro::Task<ApprovalDetail> approvalDetail(Job job) const override;

private:
    QCoro::Task<JSONValue> list() const;
    QCoro::Task<JSONValue> runShortcut(Job job) const;
    QString path() const;

    std::shared_ptr<const MacActions> m_actions;
};

} // namespace tandrel
