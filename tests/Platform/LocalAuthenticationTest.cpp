/*
 * Checks the yes-or-no question put to the person at this machine: the default object cannot ask
 * and answers no, while an injected coroutine supplies the answer in the other tests. Each answer
 * is a task, which awaitTask runs to its end.
 */
#include "Platform/LocalAuthentication.h"

#include "support/Await.h"

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>

using namespace tandrel;

namespace {

TEST(LocalAuthentication, ThisMachineCannotAskAndAnswersNo)
{
    const LocalAuthentication platform;
    EXPECT_FALSE(platform.canEvaluate());
    EXPECT_FALSE(awaitTask(platform.authenticate("let your AI agent use passwords saved in your Keychain")));
}

TEST(LocalAuthentication, AnInjectedAnswerIsGivenWithTheReasonAsked)
{
    EXPECT_TRUE(awaitTask(LocalAuthentication::answering(true).authenticate("r")));
    EXPECT_FALSE(awaitTask(LocalAuthentication::answering(false).authenticate("r")));

    QStringList reasons;
    const LocalAuthentication recording([&](const QString& reason) -> QCoro::Task<bool> {
        reasons << reason;
        co_return true;
    });
    EXPECT_TRUE(recording.canEvaluate());
    EXPECT_TRUE(awaitTask(recording.authenticate("let this Mac approve actions")));
    EXPECT_EQ(reasons, QStringList { "let this Mac approve actions" });
}

TEST(LocalAuthentication, AFailingPromptCountsAsNo)
{
    const LocalAuthentication failing([](const QString&) -> QCoro::Task<bool> {
        // The unreachable co_return below makes this lambda a coroutine, so the exception travels
        // through the task instead of leaving the call at once.
        throw std::runtime_error("the prompt broke");
        co_return true;
    });
    EXPECT_FALSE(awaitTask(failing.authenticate("r")));
}

TEST(LocalAuthentication, AnAnswerThatComesLaterOutlivesTheObjectThatAsked)
{
    const QString expected = QStringLiteral("yes");
    // The captured text lives in the lambda, not in the coroutine's frame, so the lambda must stay
    // alive until the task ends.
    auto authentication = std::make_unique<LocalAuthentication>([expected](const QString& reason) -> QCoro::Task<bool> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0)); // the person takes a moment
        co_return reason == expected;
    });
    auto answer = authentication->authenticate("yes");
    // The object goes while the answer is still pending.
    authentication.reset();
    EXPECT_TRUE(awaitTask(std::move(answer)));
}

} // namespace
