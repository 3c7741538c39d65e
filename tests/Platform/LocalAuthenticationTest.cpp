#include "Platform/LocalAuthentication.h"

#include "support/Wait.h"

#include <QCoroTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>

using namespace tandrel;
using tandrel::test::wait;

namespace {

TEST(LocalAuthentication, ThisMachineCannotAskAndAnswersNo)
{
    const LocalAuthentication platform;
    EXPECT_FALSE(platform.canEvaluate());
    EXPECT_FALSE(wait(platform.authenticate("let your AI agent use passwords saved in your Keychain")));
}

TEST(LocalAuthentication, AnInjectedAnswerIsGivenWithTheReasonAsked)
{
    EXPECT_TRUE(wait(LocalAuthentication::answering(true).authenticate("r")));
    EXPECT_FALSE(wait(LocalAuthentication::answering(false).authenticate("r")));

    QStringList reasons;
    const LocalAuthentication recording([&](const QString& reason) -> QCoro::Task<bool> {
        reasons << reason;
        co_return true;
    });
    EXPECT_TRUE(recording.canEvaluate());
    EXPECT_TRUE(wait(recording.authenticate("let this Mac approve actions")));
    EXPECT_EQ(reasons, QStringList { "let this Mac approve actions" });
}

TEST(LocalAuthentication, AFailingPromptCountsAsNo)
{
    const LocalAuthentication failing([](const QString&) -> QCoro::Task<bool> {
        throw std::runtime_error("the prompt broke");
        co_return true;
    });
    EXPECT_FALSE(wait(failing.authenticate("r")));
}

TEST(LocalAuthentication, AnAnswerThatComesLaterOutlivesTheObjectThatAsked)
{
    const QString expected = QStringLiteral("yes");
    auto authentication = std::make_unique<LocalAuthentication>([expected](const QString& reason) -> QCoro::Task<bool> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0)); // the person takes a moment
        co_return reason == expected;
    });
    auto answer = authentication->authenticate("yes");
    authentication.reset();
    EXPECT_TRUE(wait(std::move(answer)));
}

} // namespace
