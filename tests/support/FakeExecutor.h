#pragma once

#include "DeviceBridge/Pipeline/JobExecutor.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>

namespace tandrel {

// An executor whose every answer the test sets, and which counts what it was asked.
class FakeExecutor : public JobExecutor {
public:
    explicit FakeExecutor(std::vector<JobKind> kinds = {}, QStringList capabilities = {})
        : kindList(std::move(kinds))
        , capabilityList(std::move(capabilities))
    {
    }

    std::vector<JobKind> kindList;
    QStringList capabilityList;
    JSONValue result = JSONValue("done");
    std::exception_ptr runError;
    std::exception_ptr precheckError;
    bool confirm = false;
    std::optional<QString> description;
    std::optional<QString> key;
    // Called at the start of run, before the result; may suspend (a gate the test opens).
    std::function<QCoro::Task<void>(const Job&)> beforeRun;

    int runs = 0;
    int prechecks = 0;

    std::vector<JobKind> kinds() const override { return kindList; }
    QStringList capabilities() const override { return capabilityList; }

    QCoro::Task<JSONValue> run(const Job& job) override
    {
        ++runs;
        if (beforeRun)
            co_await beforeRun(job);
        if (runError)
            std::rethrow_exception(runError);
        co_return JSONValue(result); // a copy: QCoro 0.8 moves from an lvalue given to co_return
    }
    QCoro::Task<void> precheck(const Job& job) override
    {
        ++prechecks;
        if (precheckError)
            std::rethrow_exception(precheckError);
        co_await JobExecutor::precheck(job);
    }
    QCoro::Task<bool> mustConfirm(const Job&) override { co_return confirm; }
    QCoro::Task<QString> describe(const Job& job) override
    {
        if (description)
            co_return QString(*description);
        co_return co_await JobExecutor::describe(job);
    }
    QCoro::Task<std::optional<QString>> alwaysAllowKey(const Job&) override { co_return std::optional<QString>(key); }
};

// Supplies only what every executor must: the rest is the contract's defaults.
class MinimalExecutor : public JobExecutor {
public:
    explicit MinimalExecutor(std::vector<JobKind> kinds, QStringList capabilities = {})
        : m_kinds(std::move(kinds))
        , m_capabilities(std::move(capabilities))
    {
    }
    std::vector<JobKind> kinds() const override { return m_kinds; }
    QStringList capabilities() const override { return m_capabilities; }
    QCoro::Task<JSONValue> run(const Job&) override { co_return JSONValue(true); }

private:
    std::vector<JobKind> m_kinds;
    QStringList m_capabilities;
};

// A job that expires far in the future unless told otherwise.
inline Job makeJob(const QString& id, const JobKind& kind, JSONObject args = {}, bool needsConfirm = false,
                   double expiresAt = 4'000'000'000'000)
{
    Job job;
    job.id = id;
    job.kind = kind;
    job.args = std::move(args);
    job.needsConfirm = needsConfirm;
    job.expiresAt = expiresAt;
    return job;
}

} // namespace tandrel
