/*
 * Gives the UIControl tests a backend and a clock they can steer. Walks, live checks and actions
 * go through to a real AXBackend over the simulated desktop, while the front app and the idle time
 * come from functions a test can replace at any moment. FakeTime supplies the clock and the sleep,
 * so a poll loop runs at once, and a front or idle function that reads its time can change its
 * answer after a given number of sleeps.
 */
#pragma once

#include "MacKit/AppControl/AXBackend.h"
#include "MacKit/AppControl/UIControl.h"
#include "Platform/DesktopWorkspace.h"

#include <functional>
#include <memory>
#include <vector>

namespace tandrel::test {

// The Accessibility backend over a simulated desktop, with the front app and the person's idle time
// answered by the test, so that they can change between two polls; it counts what it was asked.
class ScriptedBackend : public UIBackend {
public:
    explicit ScriptedBackend(std::shared_ptr<DesktopWorkspace> desktop)
        : m_real(desktop, desktop)
    {
    }

    // By default no app is in front and the last input was an hour ago, so nothing has to wait for
    // the person.
    std::function<std::optional<UIApp>()> front = [] { return std::nullopt; };
    std::function<std::optional<double>()> idle = [] { return 3600.0; };
    int performed = 0;
    int frontAsked = 0;

    bool isTrusted() const override { return m_real.isTrusted(); }
    QCoro::Task<UIApp> findApp(QString name) override { return m_real.findApp(std::move(name)); }
    QCoro::Task<Walked> walk(UIApp app, int maxNodes, int maxDepth) override { return m_real.walk(std::move(app), maxNodes, maxDepth); }
    QCoro::Task<UIWalk> walkWindow(UIApp app, std::optional<QString> window, int maxNodes, int maxDepth) override
    {
        return m_real.walkWindow(std::move(app), std::move(window), maxNodes, maxDepth);
    }
    QCoro::Task<void> perform(UIAction action, UIHandle element, std::optional<QString> text) override
    {
        // Counted before the call goes on, so an action that then fails is counted too.
        ++performed;
        return m_real.perform(action, std::move(element), std::move(text));
    }
    QCoro::Task<bool> stillSafe(UIHandle element) override { return m_real.stillSafe(std::move(element)); }
    QCoro::Task<std::array<std::optional<QString>, 3>> liveTexts(UIHandle element) override { return m_real.liveTexts(std::move(element)); }
    QCoro::Task<std::optional<UIIdentity>> liveIdentity(UIHandle element) override { return m_real.liveIdentity(std::move(element)); }
    QCoro::Task<bool> isInWindow(UIHandle element, UIHandle window) override { return m_real.isInWindow(std::move(element), std::move(window)); }
    QCoro::Task<std::optional<UIApp>> frontmostApp() override
    {
        ++frontAsked;
        co_return front();
    }
    QCoro::Task<std::optional<double>> inputIdleSeconds() override { co_return idle(); }

private:
    AXBackend m_real;
};

// A clock the test moves and a sleep that moves it, recording every sleep.
struct FakeTime {
    double now = 0;
    std::vector<double> sleeps;

    UIControl::Clock clock()
    {
        // The function keeps a pointer to this object, which must stay in place as long as the
        // clock or the sleeper is in use.
        return [this] { return now; };
    }
    UIControl::Sleep sleeper()
    {
        return [this](double seconds) { return sleep(this, seconds); };
    }

private:
    // The values come in as parameters because a coroutine keeps copies of those in its own frame.
    // A coroutine lambda would reach its captures through the lambda object, which may be gone by
    // then.
    static QCoro::Task<void> sleep(FakeTime* time, double seconds)
    {
        time->sleeps.push_back(seconds);
        time->now += seconds;
        co_return;
    }
};

} // namespace tandrel::test
