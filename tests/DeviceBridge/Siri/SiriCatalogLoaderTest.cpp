/*
 * Runs the catalogue loader over real HTTP requests against a local test service and checks both
 * the catalogue it returns and the read jobs it sends. A test fills `answers`, then `load`
 * publishes a device list and waits for the loader, whose jobs are answered by looking up their
 * key. The loader first reads the device list, then decides whether this device may ask others,
 * then sends one job after another. Since a job without an entry gets a 404, a test can make a
 * step fail just by leaving its answer out.
 */
#include "DeviceBridge/Siri/SiriCatalogLoader.h"

#include "CatalogIds.h"
#include "DeviceBridge/Cloud/MemoryTokenStore.h"
#include "DeviceBridge/Cloud/NetworkTransport.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "support/Await.h"
#include "support/TestService.h"

#include <gtest/gtest.h>

#include <map>

using namespace tandrel;
using namespace tandrel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

JSONValue json(const QByteArray& text)
{
    return JSONValue::parse(text);
}

// A listed device; `extra` adds keys such as "canApprove" or "capabilities".
QByteArray device(const char* id, const char* platform, bool hub, const QByteArray& extra = {})
{
    // The id doubles as the name. `extra` is pasted in as raw JSON members, without braces or a
    // leading comma, so it must be well formed by itself.
    return R"({"id":")"_ba + id + R"(","name":")" + id + R"(","platform":")" + platform + R"(","createdAt":1,"hub":)"
        + (hub ? "true" : "false") + (extra.isEmpty() ? QByteArray() : "," + extra) + "}";
}

// `self` is the id of the device that is asking; it need not be among the listed devices, which
// one test relies on.
QByteArray deviceList(const QByteArrayList& devices, const char* self = "me")
{
    return R"({"self":")"_ba + self + R"(","devices":[)" + devices.join(',') + "]}";
}

// What a read job is known by here: its kind, and for an app list "/" and its TV's name.
QString jobKey(const RecordedRequest& request)
{
    // Missing or non-string fields fall back to an empty string, so an odd body gives a key that
    // finds no answer instead of crashing the handler. An app list job for the TV "A" becomes
    // "appletv.apps/A".
    const JSONValue body = json(request.body);
    QString key = body[u"kind"_s].value_or(JSONValue()).stringValue().value_or(QString());
    if (const auto tv = body[u"args"_s].value_or(JSONValue())[u"device"_s])
        key += u'/' + tv->stringValue().value_or(QString());
    return key;
}

// `device` is the one reported as having done the job, which may differ from those listed.
// `result` is raw JSON, and when empty the key is left out altogether, which is not the same as a
// null result.
Reply answer(const char* status, const char* device = "mac", const QByteArray& result = {})
{
    QByteArray job = R"({"id":"j","kind":"k","status":")"_ba + status + R"(","device":")" + device + '"';
    if (!result.isEmpty())
        job += R"(,"result":)" + result;
    return Reply::json(200, R"({"job":)" + job + "}}");
}

// The service, answering each read job by its key; a job it has no answer for gets 404.
class SiriCatalogLoaderTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The map is searched when a request arrives, not now, so tests can add answers after the
        // set-up has run.
        service.on("POST", "/device/request", [this](const RecordedRequest& request) {
            const auto found = answers.find(jobKey(request));
            return found == answers.end() ? Reply::json(404, R"({"error":"no"})") : found->second;
        });
    }

    SiriCatalog load(const QByteArray& devices)
    {
        // Registering the route again replaces the earlier reply, which lets one test load several
        // device lists in turn. The 42 is the time the catalogue must carry as `updatedAt`.
        service.on("GET", "/device/devices", Reply::json(200, devices));
        return awaitTask(SiriCatalogLoader { DeviceAPI(service.url(), transport, tokens) }.load(42));
    }

    // The keys of the read jobs, in the order they were sent.
    QStringList sent() const
    {
        QStringList kinds;
        for (const RecordedRequest& request : service.requests("/device/request"))
            kinds.append(jobKey(request));
        return kinds;
    }

    TestService service;
    std::shared_ptr<NetworkTransport> transport = std::make_shared<NetworkTransport>();
    std::shared_ptr<MemoryTokenStore> tokens = std::make_shared<MemoryTokenStore>(QStringLiteral("device-token"));
    std::map<QString, Reply> answers;
};

} // namespace

TEST_F(SiriCatalogLoaderTest, AsksTheOthersOnlyWhenThisDeviceMayApprove)
{
    // It offers a single capability, so a load sends either one job or none.
    const QByteArray homeMac = device("mac", "macos", false, R"("capabilities":["home"])");
    // An explicit `canApprove` decides, even for a hub or an iPad. Without one, the iPhone that is
    // not a hub asks, while the iPhone hub and the iPad do not.
    const struct {
        const char* name;
        QByteArray self;
        bool asks;
    } cases[] {
        { "an iPhone hub without an answer", device("me", "ios", true), false },
        { "an iPhone without an answer", device("me", "ios", false), true },
        { "an iPad without an answer", device("me", "ipados", false), false },
        { "a Mac that may not approve", device("me", "macos", false, R"("canApprove":false)"), false },
        { "an iPhone that may not approve", device("me", "ios", false, R"("canApprove":false)"), false },
        { "an iPad that may approve", device("me", "ipados", false, R"("canApprove":true)"), true },
        { "an iPhone hub that may approve", device("me", "ios", true, R"("canApprove":true)"), true },
    };
    answers[u"home.list"_s] = answer("done", "mac", R"([{"rooms":[{"id":"r","name":"Hall"}]}])");
    for (const auto& c : cases) {
        // The service keeps its requests across loads, so each case compares against the count
        // before it.
        const std::size_t before = service.requests("/device/request").size();
        const SiriCatalog catalog = load(deviceList({ c.self, homeMac }));
        EXPECT_EQ(service.requests("/device/request").size() - before, c.asks ? 1u : 0u) << c.name;
        const QStringList expected = c.asks ? QStringList { u"device:me"_s, u"device:mac"_s, u"room:r"_s }
                                            : QStringList { u"device:me"_s, u"device:mac"_s };
        EXPECT_EQ(ids(catalog.items()), expected) << c.name;
        EXPECT_EQ(catalog.updatedAt(), 42) << c.name;
    }

    const SiriCatalog unlisted = load(deviceList({ homeMac }, "me"));
    EXPECT_EQ(ids(unlisted.items()), QStringList { u"device:mac"_s }) << "this device not listed: only the devices";
    // Three of the cases above ask, and the load without this device adds no job.
    EXPECT_EQ(service.requests("/device/request").size(), 3u);
}

TEST_F(SiriCatalogLoaderTest, WithoutTheDeviceListTheCatalogueIsEmpty)
{
    // This test calls the loader directly because `load` would register a successful reply. The
    // empty catalogue still carries the time it was given.
    service.on("GET", "/device/devices", Reply::json(500, R"({"error":"down"})"));
    const SiriCatalog failed = awaitTask(SiriCatalogLoader { DeviceAPI(service.url(), transport, tokens) }.load(7));
    EXPECT_EQ(failed, SiriCatalog({}, 7));

    // The reply is valid JSON but has no `self`, which is treated like a failed request: an empty
    // catalogue and no jobs.
    const SiriCatalog unreadable = load(R"({"devices":[]})");
    EXPECT_EQ(unreadable, SiriCatalog({}, 42));
    EXPECT_TRUE(service.requests("/device/request").empty());
}

TEST_F(SiriCatalogLoaderTest, SendsEachReadOnceInOrderWithTheExactBody)
{
    // Both hubs offer all four capabilities, so a loader that asked per device would send each job
    // twice.
    const QByteArray everything = R"("capabilities":["speakers","home","appletv","mac.scripts"])";
    answers[u"music.speakers"_s] = answer("done", "pad", R"(["Kitchen"])");
    answers[u"home.list"_s] = answer("done", "hub2", R"({"homes":[{"scenes":[{"id":"s","name":"Night"}]}]})");
    // Five TVs, one more than the number of app lists that are asked for. None of those lists has
    // an answer, so they also show that 404s do not hold up the script job.
    answers[u"appletv.list"_s] = answer("done", "mac", R"({"devices":[{"name":"A"},{"name":"B"},{"name":"C"},{"name":"D"},{"name":"E"}]})");
    answers[u"mac.script.list"_s] = answer("done", "mac", R"(["Backup"])");
    const SiriCatalog catalog = load(deviceList({ device("me", "ios", false), device("hub1", "macos", true, everything),
                                                  device("hub2", "macos", true, everything) }));

    EXPECT_EQ(sent(), (QStringList { u"music.speakers"_s, u"home.list"_s, u"appletv.list"_s, u"appletv.apps/A"_s,
                                     u"appletv.apps/B"_s, u"appletv.apps/C"_s, u"appletv.apps/D"_s, u"mac.script.list"_s }))
        << "one job a capability, however many devices offer it, and at most four app lists";
    const std::vector<RecordedRequest> requests = service.requests("/device/request");
    // Three lists, four app lists and the scripts make eight; index 3 is therefore the app list of
    // TV "A".
    ASSERT_EQ(requests.size(), 8u);
    EXPECT_EQ(json(requests[0].body), json(R"({"kind":"music.speakers","args":{},"approved":false,"wait":10000,"quiet":true})"));
    EXPECT_EQ(json(requests[3].body),
              json(R"({"kind":"appletv.apps","args":{"device":"A"},"approved":false,"wait":10000,"quiet":true})"));
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer device-token");

    ASSERT_NE(catalog.item(u"scene:s"_s), nullptr);
    EXPECT_EQ(catalog.item(u"scene:s"_s)->on(), u"hub2"_s) << "the device that answered";
    // "pad" is not in the device list at all, so the name can only have come from the job's
    // answer.
    EXPECT_EQ(catalog.item(u"speaker:kitchen"_s)->on(), u"pad"_s);
    EXPECT_EQ(catalog.item(u"script:backup"_s)->on(), u"mac"_s);
    EXPECT_EQ(catalog.items(CatalogKind::tv).size(), 5u);
}

TEST_F(SiriCatalogLoaderTest, AStepWithoutADoneAnswerAddsNothingAndTheNextGoesOut)
{
    const QByteArray everything = R"("capabilities":["speakers","home","appletv","mac.scripts"])";
    // The failed and the delivered job both carry a usable result, so a loader that ignored the
    // status would add a speaker and a TV here.
    answers[u"music.speakers"_s] = answer("failed", "mac", R"(["Kitchen"])");
    answers[u"home.list"_s] = Reply::json(500, R"({"error":"broken"})");
    answers[u"appletv.list"_s] = answer("delivered", "mac", R"(["A"])");
    answers[u"mac.script.list"_s] = answer("done", "mac", R"(["Backup"])");
    const SiriCatalog catalog = load(deviceList({ device("me", "ios", false), device("mac", "macos", false, everything) }));

    // No app list is sent, since the TV list that would name the TVs was not accepted.
    EXPECT_EQ(sent(), (QStringList { u"music.speakers"_s, u"home.list"_s, u"appletv.list"_s, u"mac.script.list"_s }));
    EXPECT_EQ(ids(catalog.items()), (QStringList { u"device:me"_s, u"device:mac"_s, u"script:backup"_s }));
}

TEST_F(SiriCatalogLoaderTest, AsksForTheAppsOfTheFirstFourPairedTVs)
{
    // Only a literal false for `paired` rules a TV out; a missing key or the string "no" does not.
    // TV2 is dropped before counting, so the four places go to TV1, TV3, TV4 and TV5, and TV6 is
    // not asked.
    answers[u"appletv.list"_s] = answer("done", "mac", R"([{"name":"TV1"},{"name":"TV2","paired":false},
        {"name":"TV3","paired":true},{"name":"TV4"},{"name":"TV5","paired":"no"},{"name":"TV6"}])");
    answers[u"appletv.apps/TV1"_s] = answer("done", "mac", R"([{"id":"one","name":"One"}])");
    answers[u"appletv.apps/TV3"_s] = answer("done", "mac");
    answers[u"appletv.apps/TV5"_s] = answer("done", "mac", R"({"apps":[{"name":"Five"}]})");
    const SiriCatalog catalog = load(
        deviceList({ device("me", "ios", false), device("mac", "macos", false, R"("capabilities":["appletv"])") }));

    EXPECT_EQ(sent(), (QStringList { u"appletv.list"_s, u"appletv.apps/TV1"_s, u"appletv.apps/TV3"_s, u"appletv.apps/TV4"_s,
                                     u"appletv.apps/TV5"_s }))
        << "TV4's failed app list moves on to TV5";
    // TV5's app has no id, so its name stands in with its case kept, while the TV's part of the id
    // is lower-cased.
    EXPECT_EQ(ids(catalog.items(CatalogKind::tvApp)), (QStringList { u"tv_app:tv1/one"_s, u"tv_app:tv5/Five"_s }))
        << "an answer without a result adds no pair";
    EXPECT_EQ(catalog.items(CatalogKind::tv).size(), 6u) << "the TV list itself keeps every TV";
}
