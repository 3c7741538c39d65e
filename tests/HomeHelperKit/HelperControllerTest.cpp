/*
 * Drives HelperController through pairing, starting, stopping and losing its pairing, against a
 * test service and fakes for the host and the link runner. Links go in through handle(), and the
 * results are read from the service's requests, the calls the fakes recorded, the token, the
 * settings and the statuses an observer heard. Pairing has a fixed order: a hello makes a nonce
 * and opens the ready link, then a pair link uses that nonce up within 60 seconds. Within a test
 * the fakes and the service keep their records across controllers, while make() clears the
 * statuses.
 */
#include "HomeHelperKit/HelperController.h"

#include "DeviceBridge/Cloud/MemoryTokenStore.h"
#include "DeviceBridge/Cloud/NetworkTransport.h"
#include "DeviceBridge/Model/JSONValue.h"
#include "HomeHelperKit/DefaultsHelperSettings.h"
#include "HomeHelperKit/MacAppLink.h"
#include "Platform/MemoryDefaults.h"
#include "support/Await.h"
#include "support/TestService.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace tandrel;
using namespace tandrel::test;

namespace {

using Status = HelperController::Status;

// Fixed, so the ready link and the pairing request can be compared exactly. With "=" appended, the
// controller has to reject it.
const QString nonce = QStringLiteral("Ab-_0123456789abcdefghijklmnopqrstuvwxyzABC");
// Carries the same token that paired() starts from, so hub requests look alike whether the pairing
// is new or old.
const QByteArray pairAnswer
    = R"json({"device":{"id":"h1","name":"Studio (Home)","platform":"macos","createdAt":1,"hub":false},"token":"helper-token"})json";

// Keeps a list for each kind of call, not just the last value, so an extra or repeated call fails
// a comparison.
class FakeHost : public HelperHost {
public:
    // The white space around the name has to be gone from the pairing request, which sends "Studio
    // (Home)".
    QString deviceName() const override { return QStringLiteral("  Studio \n"); }
    void setLoginItem(bool on) override
    {
        // Recorded before the throw, so a failed attempt shows up in the list too.
        loginItems.push_back(on);
        if (loginItemFails)
            throw std::runtime_error("no autostart folder");
    }
    void setRunning(bool running) override { runs.push_back(running); }
    void open(const QUrl& url) override { opened.push_back(url); }

    bool loginItemFails = false;
    std::vector<bool> loginItems;
    std::vector<bool> runs;
    std::vector<QUrl> opened;
};

// Finishes at once and opens no connection. The counts tell a test whether the controller started
// or stopped the link.
class FakeLinkRunner : public HelperLinkRunner {
public:
    QCoro::Task<void> start() override
    {
        ++starts;
        co_return;
    }
    QCoro::Task<void> stop() override
    {
        ++stops;
        co_return;
    }
    int starts = 0;
    int stops = 0;
};

class HelperControllerTest : public testing::Test {
protected:
    // Both calls succeed by default. A test that needs a refusal sets another answer for the same
    // path before it acts.
    HelperControllerTest()
    {
        service.on("POST", "/device/pair", Reply::json(200, pairAnswer));
        service.on("POST", "/device/hub", Reply::json(200, R"({"hub":true})"));
    }

    // A controller over the test service, with the token and the settings it starts from.
    HelperController& make(std::optional<QString> token, bool confirmed, bool runsHome)
    {
        // The token store is new for each controller, while the settings, the host and the link
        // runner carry over from the one before.
        tokens = std::make_shared<MemoryTokenStore>(std::move(token));
        settings->setConfirmed(confirmed);
        settings->setRunsHome(runsHome);
        // The nonce and clock callbacks read the fixture's members when called, so a test can
        // change madeNonce or now after the controller is built.
        controller = std::make_unique<HelperController>(
            DeviceAPI(service.url(), std::make_shared<NetworkTransport>(), tokens), host, settings, link,
            [this] { return madeNonce; }, [this] { return now; });
        controller->observe([this](const Status& status) { statuses.push_back(status); });
        // observe() reports the current status at once. Dropping that first report leaves just
        // what the test's own steps cause.
        statuses.clear();
        return *controller;
    }

    // A stored token alone does not make a pairing; the confirmed flag has to be set with it.
    HelperController& paired(bool runsHome = false) { return make(QStringLiteral("helper-token"), true, runsHome); }
    HelperController& unpaired() { return make(std::nullopt, false, false); }

    // Waits for the task to finish, so checks made right after it see the final state.
    void handle(const HelperLink& link) { awaitTask(controller->handle(link)); }

    // The hand-off up to the pair link: hello at `helloAt`, the pair link at `pairAt` (seconds).
    void handOff(double helloAt, double pairAt)
    {
        // The controller's clock counts milliseconds, so 100 seconds becomes 100000.
        now = helloAt * 1000;
        handle(HelperLink::hello());
        now = pairAt * 1000;
        handle(HelperLink::pair("7KQ4-MZ2P"));
    }

    // Covers the whole test in the order received, not just the newest controller's requests.
    QList<QByteArray> hubBodies() const
    {
        QList<QByteArray> bodies;
        for (const RecordedRequest& request : service.requests("/device/hub"))
            bodies << request.body;
        return bodies;
    }

    TestService service;
    std::shared_ptr<MemoryTokenStore> tokens;
    std::shared_ptr<MemoryDefaults> defaults = std::make_shared<MemoryDefaults>();
    // Built from defaults, which therefore has to stay declared above it.
    std::shared_ptr<DefaultsHelperSettings> settings = std::make_shared<DefaultsHelperSettings>(defaults);
    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
    std::shared_ptr<FakeLinkRunner> link = std::make_shared<FakeLinkRunner>();
    // What the nonce callback returns. An empty value means that no nonce could be made.
    std::optional<QString> madeNonce = nonce;
    double now = 1'000'000;
    std::unique_ptr<HelperController> controller;
    std::vector<Status> statuses;
};

TEST_F(HelperControllerTest, StartsFromTheTokenAndTheSettingsWithoutCallingAnything)
{
    struct Case {
        const char* name;
        std::optional<QString> token;
        bool confirmed;
        bool runsHome;
        Status status;
    };
    // The wish to run counts only with a pairing: the first two rows have it on and still begin as
    // not paired, one for want of a token and the other for want of confirmation.
    const Case cases[] = {
        { "no token", std::nullopt, true, true, Status::notPaired() },
        { "a token never confirmed", "helper-token", false, true, Status::notPaired() },
        { "paired and running", "helper-token", true, true, Status::running() },
        { "paired and off", "helper-token", true, false, Status::off() },
    };
    for (const Case& c : cases) {
        tokens = std::make_shared<MemoryTokenStore>(c.token);
        settings->setConfirmed(c.confirmed);
        settings->setRunsHome(c.runsHome);
        // Built directly and not through make(), which would register its own observer and throw
        // away the first report that is checked here.
        HelperController made(DeviceAPI(service.url(), std::make_shared<NetworkTransport>(), tokens), host, settings,
            link, [] { return nonce; }, [] { return 0.0; });
        EXPECT_EQ(made.status(), c.status) << c.name;
        // The observer hears the status at once.
        std::vector<Status> heard;
        made.observe([&heard](const Status& status) { heard.push_back(status); });
        EXPECT_EQ(heard, std::vector<Status> { c.status }) << c.name;
    }
    EXPECT_TRUE(service.requests().empty());
    // A status of running at construction does not mean the link was started; that is left to
    // launched().
    EXPECT_EQ(link->starts, 0);
}

TEST_F(HelperControllerTest, LaunchDropsAnUnconfirmedTokenAndResumesWhatRan)
{
    make(QStringLiteral("helper-token"), false, true);
    awaitTask(controller->launched());
    EXPECT_EQ(tokens->load(), std::nullopt);
    EXPECT_EQ(statuses, std::vector<Status> { Status::notPaired() });

    paired(false);
    awaitTask(controller->launched());
    EXPECT_EQ(statuses, std::vector<Status> { Status::off() });
    // The link runner is shared, so this zero covers the unconfirmed launch above as well.
    EXPECT_EQ(link->starts, 0);

    paired(true);
    awaitTask(controller->launched());
    EXPECT_EQ(statuses, std::vector<Status> { Status::running() });
    EXPECT_EQ(link->starts, 1);
    // One entry in each list means that the two earlier launches told the host nothing.
    EXPECT_EQ(host->runs, std::vector<bool> { true });
    EXPECT_EQ(host->loginItems, std::vector<bool> { true });
    // Resuming calls the service for nothing.
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(HelperControllerTest, HelloOpensTheReadyLinkWithAFreshNonce)
{
    // The token has no confirmation, as if an earlier pairing had not been completed.
    make(QStringLiteral("stale-token"), false, false);
    handle(HelperLink::hello());
    EXPECT_EQ(host->opened, std::vector<QUrl> { MacAppLink::ready(nonce).url() });
    EXPECT_TRUE(statuses.empty());
    // A token that was never confirmed is not kept for the pairing to come.
    EXPECT_EQ(tokens->load(), std::nullopt);
}

TEST_F(HelperControllerTest, HelloWithoutAUsableNonceFails)
{
    // Either no nonce is made or one with a character that is not accepted. Both have to fail
    // before a link is opened.
    for (const std::optional<QString>& made : { std::optional<QString>(), std::optional<QString>(nonce + "=") }) {
        unpaired();
        madeNonce = made;
        handle(HelperLink::hello());
        EXPECT_EQ(statuses, std::vector<Status> { Status::failed(HelperController::insecureText) });
        EXPECT_TRUE(host->opened.empty());
    }
}

TEST_F(HelperControllerTest, AFreshPairLinkPairsWithTheNonceAndTurnsHomeOn)
{
    unpaired();
    // Exactly 60 seconds apart, the oldest nonce still accepted. The next test shows 61 being
    // refused.
    handOff(100, 160);

    const auto pairs = service.requests("/device/pair");
    ASSERT_EQ(pairs.size(), 1u);
    const JSONValue body = JSONValue::parse(pairs.front().body);
    EXPECT_EQ(body["code"], JSONValue("7KQ4-MZ2P"));
    EXPECT_EQ(body["name"], JSONValue("Studio (Home)"));
    EXPECT_EQ(body["platform"], JSONValue("macos"));
    EXPECT_EQ(body["nonce"], JSONValue(nonce));
    EXPECT_EQ(hubBodies(), QList<QByteArray> { R"({"on":true})" });
    // This helper began without a token, so the hub request has to follow the pairing answer that
    // brings it.
    EXPECT_EQ(service.requests("/device/hub").front().header("Authorization"), "Bearer helper-token");
    EXPECT_EQ(tokens->load(), "helper-token");
    EXPECT_TRUE(settings->confirmed());
    EXPECT_TRUE(settings->runsHome());
    EXPECT_EQ(link->starts, 1);
    // The whole run reports one status, with none for the steps in between.
    EXPECT_EQ(statuses, std::vector<Status> { Status::running() });

    // The nonce served that link: another finds none, and changes nothing for a paired helper.
    handle(HelperLink::pair("7KQ4-MZ2P"));
    EXPECT_EQ(service.requests("/device/pair").size(), 1u);
    EXPECT_EQ(statuses.size(), 1u);
}

TEST_F(HelperControllerTest, APairLinkWithoutAFreshNonceIsRefused)
{
    struct Case {
        const char* name;
        double helloAt;
        double pairAt;
    };
    // The first row is one second past the limit. In the second the nonce's age comes out as 150 -
    // 200 = -50 seconds, which a check for "at most 60" alone would let through.
    const Case cases[] = {
        { "61 seconds after hello", 100, 161 },
        { "hello after the pair link, the clock having gone back", 200, 150 },
    };
    for (const Case& c : cases) {
        unpaired();
        handOff(c.helloAt, c.pairAt);
        EXPECT_EQ(statuses, std::vector<Status> { Status::failed(HelperController::fromTheSwitchText) }) << c.name;
    }
    unpaired();
    handle(HelperLink::pair("7KQ4-MZ2P"));
    EXPECT_EQ(statuses, std::vector<Status> { Status::failed(HelperController::fromTheSwitchText) }) << "no hello";

    // A paired helper ignores it.
    paired();
    // The nonce is just as stale here, but a helper that is already paired shows no failure and
    // asks the service for nothing.
    handOff(100, 161);
    EXPECT_TRUE(statuses.empty());
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(HelperControllerTest, AFreshNonceOnAPairedHelperGoesStraightToHubMode)
{
    paired();
    // The nonce is fresh but a pairing exists, so the code is not sent. The link then serves as a
    // request to turn hub mode on.
    handOff(100, 160);
    EXPECT_TRUE(service.requests("/device/pair").empty());
    EXPECT_EQ(hubBodies(), QList<QByteArray> { R"({"on":true})" });
    EXPECT_EQ(statuses, std::vector<Status> { Status::running() });
}

TEST_F(HelperControllerTest, FailuresOfPairingAndHubModeAreShown)
{
    // The service's own error text has to reach the status word for word.
    service.on("POST", "/device/pair", Reply::json(400, R"({"error":"That code has expired."})"));
    unpaired();
    handOff(100, 110);
    EXPECT_EQ(statuses, std::vector<Status> { Status::failed("That code has expired.") });
    EXPECT_FALSE(settings->confirmed());

    service.on("POST", "/device/hub", Reply::json(500, R"({"error":"Hub mode is resting."})"));
    paired();
    handle(HelperLink::start());
    EXPECT_EQ(statuses, std::vector<Status> { Status::failed("Hub mode is resting.") });
    // Still off after the refusal, so the next launch has nothing to resume.
    EXPECT_FALSE(settings->runsHome());
    EXPECT_EQ(link->starts, 0);
}

TEST_F(HelperControllerTest, HubModeRefusedAsNotPairedForgetsThePairing)
{
    // A 401 is treated apart from the 500 in the test above. Its text is not shown; the token, the
    // confirmation and the wish to run are dropped, and the status becomes not paired.
    service.on("POST", "/device/hub", Reply::json(401, R"({"error":"Unauthorized"})"));
    paired(true);
    handle(HelperLink::start());
    EXPECT_EQ(tokens->load(), std::nullopt);
    EXPECT_FALSE(settings->confirmed());
    EXPECT_FALSE(settings->runsHome());
    EXPECT_EQ(statuses, std::vector<Status> { Status::notPaired() });
}

TEST_F(HelperControllerTest, APairingTheServiceNoLongerKnowsStopsHomeAndLeavesItNotPaired)
{
    paired(true);
    // Gets the link running first, so the stop counted below ends something that was started.
    awaitTask(controller->launched());
    ASSERT_EQ(statuses, std::vector<Status> { Status::running() });
    // Emptied so that the lists checked below hold just what pairingLost() causes.
    statuses.clear();
    host->runs.clear();
    host->loginItems.clear();

    awaitTask(controller->pairingLost());
    EXPECT_EQ(tokens->load(), std::nullopt);
    EXPECT_FALSE(settings->confirmed());
    EXPECT_FALSE(settings->runsHome());
    EXPECT_EQ(link->stops, 1);
    EXPECT_EQ(host->runs, std::vector<bool> { false });
    EXPECT_EQ(host->loginItems, std::vector<bool> { false });
    EXPECT_EQ(statuses, std::vector<Status> { Status::notPaired() });
    EXPECT_EQ(controller->status(), Status::notPaired());
    EXPECT_TRUE(service.requests().empty()) << "nothing is asked of a service that refused the token";
}

TEST_F(HelperControllerTest, AFailingLoginItemStillRunsButSaysSo)
{
    // Makes the change of the login item throw. The link still has to start and the host still has
    // to hear that it runs; the failure shows in the status alone.
    host->loginItemFails = true;
    paired();
    handle(HelperLink::start());
    EXPECT_EQ(link->starts, 1);
    EXPECT_EQ(host->runs, std::vector<bool> { true });
    EXPECT_EQ(statuses, std::vector<Status> { Status::failed(HelperController::loginItemText) });
}

TEST_F(HelperControllerTest, StartNeedsAPairing)
{
    // The token is present but not confirmed, so a check for a token alone would wrongly go on to
    // call the service.
    make(QStringLiteral("helper-token"), false, false);
    handle(HelperLink::start());
    EXPECT_EQ(statuses, std::vector<Status> { Status::notPaired() });
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(HelperControllerTest, StopTurnsHubModeAndTheLinkOff)
{
    // launched() is not called, so the link was not started by this controller. Stop still has to
    // go through each step.
    paired(true);
    handle(HelperLink::stop());
    EXPECT_EQ(hubBodies(), QList<QByteArray> { R"({"on":false})" });
    EXPECT_FALSE(settings->runsHome());
    EXPECT_EQ(link->stops, 1);
    EXPECT_EQ(host->runs, std::vector<bool> { false });
    EXPECT_EQ(host->loginItems, std::vector<bool> { false });
    EXPECT_EQ(statuses, std::vector<Status> { Status::off() });

    // The service's refusal and a login item that cannot go change nothing of that.
    service.on("POST", "/device/hub", Reply::json(500, "{}"));
    host->loginItemFails = true;
    // A new controller with the same service and fakes, so the requests counted at the end include
    // the first stop.
    paired(true);
    handle(HelperLink::stop());
    EXPECT_EQ(statuses, std::vector<Status> { Status::off() });

    unpaired();
    handle(HelperLink::stop());
    // One from each paired stop above. Stopping while not paired sends no third request.
    EXPECT_EQ(hubBodies().size(), 2);
    EXPECT_EQ(statuses, std::vector<Status> { Status::notPaired() });
}

TEST_F(HelperControllerTest, ShowDoesNothing)
{
    paired();
    handle(HelperLink::show());
    EXPECT_TRUE(statuses.empty());
    EXPECT_TRUE(host->opened.empty());
}

TEST(HelperControllerName, IsTheMacsNameTrimmedAndCut)
{
    // A name that is blank once trimmed becomes "Mac", and the suffix is added as usual.
    EXPECT_EQ(HelperController::deviceName("   "), "Mac (Home)");
    EXPECT_EQ(HelperController::deviceName("\n Studio\t"), "Studio (Home)");
    const QString sixty = QString(60, 'a');
    // The limit of 48 applies to the name alone. The suffix and its space add seven more, 55 in
    // all.
    EXPECT_EQ(HelperController::deviceName(sixty), QString(48, 'a') + " (Home)");
    // Characters as a person counts them: a letter with its accent is one.
    const QString accented = QString(50, 'e').replace(0, 1, QStringLiteral("e\u0301"));
    // The first letter takes two code units, so 48 characters are 49 units. A cut at 48 units
    // would lose one letter.
    EXPECT_EQ(HelperController::deviceName(accented), accented.left(49) + " (Home)");
}

} // namespace
