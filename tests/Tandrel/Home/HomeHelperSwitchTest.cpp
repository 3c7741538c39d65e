#include "Tandrel/Home/HomeHelperSwitch.h"

#include "DeviceBridge/Async/OneShot.h"
#include "DeviceBridge/Cloud/MemoryTokenStore.h"
#include "DeviceBridge/Cloud/NetworkTransport.h"
#include "HomeHelperKit/HelperLink.h"
#include "HomeHelperKit/HelperNonce.h"
#include "HomeHelperKit/MacAppLink.h"
#include "Platform/MemoryDefaults.h"
#include "Platform/MemoryUrlOpener.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/Bridge/BridgeGlue.h"
#include "support/Await.h"
#include "support/TestService.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace tandrel;
using namespace tandrel::test;
using namespace std::chrono_literals;

namespace {

using Row = AppleHomeRow::State;
using std::chrono::milliseconds;

const QString nonce = QStringLiteral("Ab-_0123456789abcdefghijklmnopqrstuvwxyzABC");
const QUrl getPage(QStringLiteral("https://get.example.com/home"));

// A clock the test moves: each sleep waits until the clock reaches its end.
class ManualClock {
public:
    HomeHelperSwitch::Timing timing()
    {
        return { [this] { return now; },
            [this](milliseconds duration) -> QCoro::Task<void> {
                OneShot<bool> wake;
                m_sleeping.push_back({ now + duration, wake });
                co_await wake;
            } };
    }

    // Moves the clock on, waking each sleep at its end in turn, and lets what it woke run.
    void advance(milliseconds by)
    {
        const milliseconds until = now + by;
        settle();
        while (true) {
            const auto next = std::min_element(m_sleeping.begin(), m_sleeping.end(),
                [](const auto& a, const auto& b) { return a.first < b.first; });
            if (next == m_sleeping.end() || next->first > until)
                break;
            now = next->first;
            OneShot<bool> wake = next->second;
            m_sleeping.erase(next);
            wake.resume(true);
            settle();
            if (onWake)
                onWake();
        }
        now = until;
    }
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    milliseconds now { 5'000'000 };
    std::function<void()> onWake;

private:
    std::vector<std::pair<milliseconds, OneShot<bool>>> m_sleeping;
};

class HomeHelperSwitchTest : public testing::Test {
protected:
    HomeHelperSwitchTest() { service.on("POST", "/device/pair-code", Reply::json(200, R"({"code":"hq7k2m4p"})")); }
    // Every sleep still waiting is woken, so no wait outlives the test.
    void TearDown() override
    {
        clock.onWake = {};
        clock.advance(24h);
    }

    HomeHelperSwitch& make(std::optional<QUrl> page = std::nullopt)
    {
        homeSwitch = std::make_unique<HomeHelperSwitch>(opener, defaults, std::move(page), clock.timing());
        return *homeSwitch;
    }
    void install(bool ours = true)
    {
        opener->setApplication("tandrelhome", ours ? HelperLink::desktopEntry() : QStringLiteral("stranger.desktop"));
    }
    // A bridge to the test service; paired when it holds a token.
    BridgeGlue& bridge(bool paired = true)
    {
        BridgeGlue::Parts parts;
        parts.config = BrandConfig { "Tandrel", service.url(), std::nullopt };
        parts.transport = std::make_shared<NetworkTransport>();
        parts.deviceTokens = std::make_shared<MemoryTokenStore>(paired ? std::optional<QString>("mac-token") : std::nullopt);
        parts.appName = "Tandrel";
        m_bridge = std::make_unique<BridgeGlue>(std::move(parts), log);
        return *m_bridge;
    }

    void turn(bool on) { awaitTask(homeSwitch->setOn(on, *log)); }
    void answer(const QUrl& url, bool paired = true) { awaitTask(homeSwitch->handleLink(url, bridge(paired), *log)); }
    void answerReady() { answer(MacAppLink::ready(nonce).url()); }

    QStringList logged() const
    {
        QStringList lines;
        for (const auto& entry : log->entries())
            lines.prepend(ActivityLog::toWire(entry.kind) + ": " + entry.text);
        return lines;
    }
    std::vector<std::pair<QUrl, UrlOpener::Mode>> opened() const { return opener->opened(); }
    static std::pair<QUrl, UrlOpener::Mode> background(const HelperLink& link)
    {
        return { link.url(), UrlOpener::Mode::background };
    }

    QTemporaryDir folder;
    TestService service;
    ManualClock clock;
    std::shared_ptr<MemoryUrlOpener> opener = std::make_shared<MemoryUrlOpener>();
    std::shared_ptr<MemoryDefaults> defaults = std::make_shared<MemoryDefaults>();
    std::shared_ptr<ActivityLog> log = std::make_shared<ActivityLog>(folder.path());
    std::unique_ptr<HomeHelperSwitch> homeSwitch;
    std::unique_ptr<BridgeGlue> m_bridge;
};

TEST_F(HomeHelperSwitchTest, StartsFromTheSavedChoice)
{
    EXPECT_FALSE(make().isOn());
    EXPECT_EQ(homeSwitch->rowState(), Row::off());
    defaults->setValue("home.helper.on", true);
    EXPECT_TRUE(make().isOn());
    EXPECT_EQ(homeSwitch->rowState(), Row::on());
}

TEST_F(HomeHelperSwitchTest, WithoutTheHelperOrAPageItIsNotAvailable)
{
    make();
    EXPECT_FALSE(homeSwitch->isAvailable());
    install(false);
    EXPECT_FALSE(homeSwitch->isAvailable()) << "another program's entry is not the helper";
    EXPECT_TRUE(make(getPage).isAvailable());
    make();
    turn(true);
    EXPECT_EQ(homeSwitch->lastError(), HomeHelperSwitch::unavailableText);
    EXPECT_FALSE(homeSwitch->working());
    EXPECT_TRUE(logged().isEmpty());
    EXPECT_TRUE(opened().empty());
    defaults->setValue("home.helper.on", true);
    EXPECT_TRUE(make().isAvailable());
}

TEST_F(HomeHelperSwitchTest, TurningOnSaysHelloAndIsSettingUpUntilAnAnswer)
{
    install();
    make();
    turn(true);
    EXPECT_EQ(opened(), (std::vector { background(HelperLink::hello()) }));
    EXPECT_EQ(homeSwitch->rowState(), Row::settingUp());
    EXPECT_EQ(logged(), QStringList { "setting: Apple Home: setting up" });
    EXPECT_EQ(homeSwitch->askedAt(), clock.now);
}

TEST_F(HomeHelperSwitchTest, TurningOffStopsTheHelper)
{
    install();
    defaults->setValue("home.helper.on", true);
    make();
    turn(false);
    EXPECT_EQ(opened(), (std::vector { background(HelperLink::stop()) }));
    EXPECT_EQ(defaults->boolValue("home.helper.on"), false);
    EXPECT_EQ(homeSwitch->rowState(), Row::off());
    EXPECT_EQ(logged(), QStringList { "setting: Apple Home: off" });
}

TEST_F(HomeHelperSwitchTest, AStrangersEntryForTheSchemeGetsNoLink)
{
    install(false);
    make(getPage);
    auto started = homeSwitch->setOn(true, *log);
    clock.advance(10s);
    turn(false);
    clock.advance(3s);
    awaitTask(std::move(started));
    // Only the get page: no hello, no stop to the stranger.
    EXPECT_EQ(opened(), (std::vector { std::pair { getPage, UrlOpener::Mode::ordinary } }));
}

TEST_F(HomeHelperSwitchTest, WithAGetPageItWaitsForTheHelperThenHandsOff)
{
    make(getPage);
    auto started = homeSwitch->setOn(true, *log);
    EXPECT_EQ(logged(), QStringList { "setting: Apple Home: getting it ready" });
    EXPECT_EQ(opened(), (std::vector { std::pair { getPage, UrlOpener::Mode::ordinary } }));
    int checks = 0;
    clock.onWake = [&] {
        if (++checks == 4)
            install();
    };
    clock.advance(30s);
    EXPECT_EQ(opened().back(), background(HelperLink::hello()));
    EXPECT_EQ(logged().back(), "setting: Apple Home: setting up");
    EXPECT_TRUE(homeSwitch->working());
    awaitTask(std::move(started));
}

TEST_F(HomeHelperSwitchTest, TheHelperNotAddedWithinTenMinutesIsSaid)
{
    make(getPage);
    auto started = homeSwitch->setOn(true, *log);
    clock.advance(599s);
    EXPECT_TRUE(homeSwitch->working());
    clock.advance(2s);
    awaitTask(std::move(started));
    EXPECT_FALSE(homeSwitch->working());
    EXPECT_EQ(homeSwitch->lastError(), HomeHelperSwitch::notAddedText);
    EXPECT_EQ(logged(), QStringList { "setting: Apple Home: getting it ready" });
}

TEST_F(HomeHelperSwitchTest, TurningOffDuringTheWaitEndsItWithoutAnError)
{
    make(getPage);
    auto started = homeSwitch->setOn(true, *log);
    clock.advance(9s);
    turn(false);
    clock.advance(3s);
    awaitTask(std::move(started));
    EXPECT_EQ(homeSwitch->lastError(), std::nullopt);
    EXPECT_FALSE(homeSwitch->working());
    // The wait stopped at its next check: no further sleeps wake anything.
    install();
    clock.advance(600s);
    EXPECT_EQ(opened().size(), 1u) << "only the get page; the helper was never told anything";
}

TEST_F(HomeHelperSwitchTest, TheWatchdogEndsAHandOffNobodyAnswered)
{
    install();
    make();
    turn(true);
    clock.advance(59s);
    EXPECT_TRUE(homeSwitch->working());
    clock.advance(1s);
    EXPECT_FALSE(homeSwitch->working());
    EXPECT_EQ(homeSwitch->lastError(), HomeHelperSwitch::didNotStartText);
    EXPECT_EQ(homeSwitch->askedAt(), std::nullopt);
    EXPECT_EQ(logged().back(), "failed: Apple Home: didn't start");

    // Once a link was taken it does nothing.
    log->clear();
    turn(true);
    clock.advance(10s);
    answer(MacAppLink::running().url());
    clock.advance(60s);
    EXPECT_EQ(homeSwitch->rowState(), Row::on());
    EXPECT_EQ(logged(), (QStringList { "setting: Apple Home: setting up", "setting: Apple Home: on" }));
}

TEST_F(HomeHelperSwitchTest, TheReadyLinkCountsWithinAMinuteOfHelloAndOnce)
{
    struct Case {
        const char* name;
        std::chrono::seconds after;
        bool taken;
    };
    const Case cases[] = { { "after 59 seconds", 59s, true }, { "after 60 seconds", 60s, true }, { "after 61 seconds", 61s, false } };
    for (const Case& c : cases) {
        opener = std::make_shared<MemoryUrlOpener>();
        install();
        make();
        log->clear();
        turn(true);
        clock.now += c.after; // the watchdog is not woken: only the link's time counts here
        answerReady();
        if (c.taken) {
            EXPECT_EQ(opened().back(), background(HelperLink::pair("HQ7K-2M4P"))) << c.name;
            EXPECT_EQ(homeSwitch->rowState(), Row::on()) << c.name;
            EXPECT_EQ(logged().back(), "pairing: Apple Home: on") << c.name;
        } else {
            EXPECT_EQ(logged().back(), "declined: Apple Home: a link arrived that wasn't asked for, so it was ignored")
                << c.name;
        }
    }
    // A second answer to the same hello.
    answerReady();
    EXPECT_EQ(logged().back(), "declined: Apple Home: a link arrived that wasn't asked for, so it was ignored");
    const auto codes = service.requests("/device/pair-code");
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.front().body, "{\"nonceHash\":\"" + HelperNonce::hash(nonce).toLatin1() + "\"}");
}

TEST_F(HomeHelperSwitchTest, ARunningLinkSwitchesOnWithoutAPairCode)
{
    install();
    make();
    turn(true);
    answer(MacAppLink::running().url());
    EXPECT_TRUE(homeSwitch->isOn());
    EXPECT_EQ(defaults->boolValue("home.helper.on"), true);
    EXPECT_FALSE(homeSwitch->working());
    EXPECT_EQ(logged().back(), "setting: Apple Home: on");
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(HomeHelperSwitchTest, OtherLinksAreLeftAlone)
{
    install();
    make();
    turn(true);
    answer(QUrl("tandrelmac://connect?code=7KQ4-MZ2P"));
    answer(QUrl("https://example.com/"));
    EXPECT_EQ(logged(), QStringList { "setting: Apple Home: setting up" });
    EXPECT_TRUE(homeSwitch->askedAt());
}

TEST_F(HomeHelperSwitchTest, APairCodeFailureIsShownCleanAndLeavesTheSwitch)
{
    struct Case {
        const char* name;
        Reply reply;
        bool paired;
        QString shown;
    };
    const Case cases[] = {
        { "not paired", Reply::json(200, "{}"), false, "Connect this Mac first, then turn this on." },
        { "the service's words", Reply::json(503, R"({"error":"  Busy right now.\n"})"), true, "Busy right now." },
        { "words naming the helper", Reply::json(503, R"({"error":"The helper is not allowed."})"), true,
            AppleHomeRow::setupFallback },
    };
    for (const Case& c : cases) {
        service.on("POST", "/device/pair-code", c.reply);
        install();
        make();
        turn(true);
        log->clear();
        answer(MacAppLink::ready(nonce).url(), c.paired);
        EXPECT_EQ(homeSwitch->lastError(), c.shown) << c.name;
        EXPECT_FALSE(homeSwitch->isOn()) << c.name;
        EXPECT_FALSE(homeSwitch->working()) << c.name;
        EXPECT_EQ(logged(), QStringList { "failed: Apple Home: setting up failed" }) << c.name;
    }
}

TEST_F(HomeHelperSwitchTest, APairLinkThatDidNotOpenIsNoSuccess)
{
    install();
    make();
    turn(true);
    opener->failOpening(HelperLink::pair("HQ7K-2M4P").url());
    log->clear();
    answerReady();
    EXPECT_EQ(homeSwitch->lastError(), AppleHomeRow::setupFallback);
    EXPECT_FALSE(homeSwitch->isOn());
    EXPECT_FALSE(homeSwitch->working());
    EXPECT_EQ(logged(), QStringList { "failed: Apple Home: setting up failed" });
}

} // namespace
