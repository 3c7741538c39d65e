#include "DeviceBridge/Pipeline/JobExecutor.h"

#include "DeviceBridge/Wording/ActionText.h"

namespace tandrel {

JobExecutor::~JobExecutor() = default;

QCoro::Task<void> JobExecutor::precheck(const Job&)
{
    co_return;
}

QCoro::Task<bool> JobExecutor::mustConfirm(const Job&)
{
    co_return false;
}

QCoro::Task<QString> JobExecutor::describe(const Job& job)
{
    co_return ActionText::generic(job);
}

QCoro::Task<std::optional<QString>> JobExecutor::alwaysAllowKey(const Job&)
{
    co_return std::nullopt;
}

} // namespace tandrel
