#include "Platform/LocalAuthentication.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <coroutine>
#include <optional>
#include <stdexcept>

using namespace tandrel;

namespace {

// Runs a task that must finish without the event loop, as every answer here is given at once.
bool finished(QCoro::Task<bool> task)
{
    std::optional<bool> answer;
    auto waiter = [&]() -> QCoro::Task<> { answer = co_await task; }();
    EXPECT_TRUE(answer.has_value());
    return answer.value_or(false);
}

TEST(LocalAuthentication, ThisMachineCannotAskAndAnswersNo)
{
    const LocalAuthentication platform;
    EXPECT_FALSE(platform.canEvaluate());
    EXPECT_FALSE(finished(platform.authenticate("let your AI agent use passwords saved in your Keychain")));
}

TEST(LocalAuthentication, AnInjectedAnswerIsGivenWithTheReasonAsked)
{
    EXPECT_TRUE(finished(LocalAuthentication::answering(true).authenticate("r")));
    EXPECT_FALSE(finished(LocalAuthentication::answering(false).authenticate("r")));

    QStringList reasons;
    const LocalAuthentication recording([&](const QString& reason) -> QCoro::Task<bool> {
        reasons << reason;
        co_return true;
    });
    EXPECT_TRUE(recording.canEvaluate());
    EXPECT_TRUE(finished(recording.authenticate("let this Mac approve actions")));
    EXPECT_EQ(reasons, QStringList { "let this Mac approve actions" });
}

TEST(LocalAuthentication, AFailingPromptCountsAsNo)
{
    const LocalAuthentication failing([](const QString&) -> QCoro::Task<bool> {
        throw std::runtime_error("the prompt broke");
        co_return true;
    });
    EXPECT_FALSE(finished(failing.authenticate("r")));
}

} // namespace
