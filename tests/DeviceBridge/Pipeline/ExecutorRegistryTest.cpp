/*
 * Checks how ExecutorRegistry finds the executor for a job kind and gathers the capabilities to
 * announce, and what an executor answers when it overrides none of the optional steps. Lookup and
 * announcing are separate: a replaced executor loses its kind but still announces.
 */
#include "DeviceBridge/Pipeline/ExecutorRegistry.h"

#include "support/Await.h"
#include "support/FakeExecutor.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace tandrel {
namespace {

TEST(ExecutorRegistryTest, EmptyRegistry)
{
    ExecutorRegistry registry;
    EXPECT_EQ(registry.executor(JobKind("shortcut.run")), nullptr);
    EXPECT_TRUE(registry.capabilities().isEmpty());
}

TEST(ExecutorRegistryTest, LaterRegistrationWinsAndEveryOneAnnounces)
{
    auto first = std::make_shared<FakeExecutor>(std::vector<JobKind> { JobKind("shortcut.run"), JobKind("shortcut.list") }, QStringList { "shortcuts", "shared" });
    auto second = std::make_shared<FakeExecutor>(std::vector<JobKind> { JobKind("shortcut.run") }, QStringList { "shared", "runner" });
    // Handles no kind, yet its capability must still be listed.
    auto silent = std::make_shared<FakeExecutor>(std::vector<JobKind> {}, QStringList { "silent" });
    ExecutorRegistry registry({ first, second, silent });
    registry.registerExecutor(first);

    EXPECT_EQ(registry.executor(JobKind("shortcut.run")), first) << "registered again, last";
    EXPECT_EQ(registry.executor(JobKind("shortcut.list")), first);
    EXPECT_EQ(registry.executor(JobKind("Shortcut.run")), nullptr) << "exact lookup";
    EXPECT_EQ(registry.executor(JobKind("shortcut")), nullptr) << "no prefix matching";
    // Each name appears once, at its first place, although first is registered twice and shared is
    // announced by two executors.
    EXPECT_EQ(registry.capabilities(), (QStringList { "shortcuts", "shared", "runner", "silent" }));

    // The registry must ask the executors anew on each call. Only runner disappears, because first
    // still announces shared.
    second->capabilityList.clear(); // its feature was switched off
    EXPECT_EQ(registry.capabilities(), (QStringList { "shortcuts", "shared", "silent" }));
}

TEST(ExecutorRegistryTest, ContractDefaults)
{
    // These defaults let a job through without extra confirmation, and without a key nothing can
    // be remembered for it.
    MinimalExecutor executor({ JobKind("home.scene") });
    const Job job = makeJob("j1", JobKind("home.scene"));
    EXPECT_NO_THROW(awaitTask(executor.precheck(job)));
    EXPECT_FALSE(awaitTask(executor.mustConfirm(job)));
    EXPECT_EQ(awaitTask(executor.describe(job)), QStringLiteral("Run a Home scene"));
    EXPECT_EQ(awaitTask(executor.alwaysAllowKey(job)), std::nullopt);
}

} // namespace
} // namespace tandrel
