#pragma once

#include "DeviceBridge/Drive/DriveOps.h"
#include "DeviceBridge/Pipeline/JobExecutor.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace tandrel {

// The executor of the "drive." jobs: files inside the person's iCloud Drive folder, through
// DriveOps. Arguments are read in run, after the approval step; precheck only asks for the folder.
class DriveExecutor : public JobExecutor {
public:
    // The iCloud Drive folder, or none while there is none; asked again for every job.
    using RootFunction = std::function<std::optional<QString>()>;
    using Operation = std::function<QCoro::Task<JSONValue>()>;
    // Runs once around every operation and gives its result; it gets the root as the root
    // function gave it.
    using AccessFunction = std::function<QCoro::Task<JSONValue>(QString root, Operation operation)>;

    explicit DriveExecutor(RootFunction root, AccessFunction access = {});

    std::vector<JobKind> kinds() const override;
    QStringList capabilities() const override;
    QCoro::Task<JSONValue> run(const Job& job) override;
    QCoro::Task<void> precheck(const Job& job) override;
    QCoro::Task<bool> mustConfirm(const Job& job) override;
    QCoro::Task<QString> describe(const Job& job) override;
    QCoro::Task<std::optional<QString>> alwaysAllowKey(const Job& job) override;

    // Sees each location a job's file work resolves, on the thread that does the work.
    void setResolvedHook(DriveOps::ResolvedHook hook) { m_resolved = std::move(hook); }

private:
    RootFunction m_root;
    AccessFunction m_access;
    DriveOps::ResolvedHook m_resolved;
};

} // namespace tandrel
