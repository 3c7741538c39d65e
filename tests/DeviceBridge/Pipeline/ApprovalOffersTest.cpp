/*
 * Runs a JobRunner against a fake executor, poster and sink and a hand-set clock, and checks the
 * offers it holds. Offers come in one at a time through handle or as a whole list through
 * replaceOffers, and go out through a Decision message or a successful decideOffered. The observer
 * set in SetUp records the ids at every report, so the tests can check both the list and how often
 * it was announced. The last test needs no runner: it checks the texts an ApprovalRequest derives
 * from its own fields.
 */
#include "DeviceBridge/Model/ActionDigest.h"
#include "DeviceBridge/Model/BridgeError.h"
#include "DeviceBridge/Pipeline/JobRunner.h"
#include "DeviceBridge/Pipeline/MemoryAlwaysAllowStore.h"
#include "support/Await.h"
#include "support/FakeExecutor.h"
#include "support/PipelineFakes.h"

#include <gtest/gtest.h>

namespace tandrel {
namespace {

// The runner's list of approvals offered to this device for other devices' jobs.
class ApprovalOffersTest : public testing::Test {
protected:
    // The runner reads this through its clock lambda, so with 100 here an offer must expire later
    // than 100 to be kept.
    double now = 100;
    std::shared_ptr<FakeExecutor> executor = std::make_shared<FakeExecutor>(std::vector<JobKind> { JobKind("test.act") });
    std::shared_ptr<FakePoster> poster = std::make_shared<FakePoster>();
    std::shared_ptr<FakeSink> sink = std::make_shared<FakeSink>();
    std::shared_ptr<MemoryAlwaysAllowStore> store = std::make_shared<MemoryAlwaysAllowStore>();
    // Declared after the members it is built from, because members are initialised in declaration
    // order. The policy has its own clock fixed at 0, so moving now affects the runner alone.
    JobRunner runner {
        std::make_shared<ExecutorRegistry>(std::vector<std::shared_ptr<JobExecutor>> { executor }),
        std::make_shared<ApprovalPolicy>(store, ApprovalPolicy::Rules {}, [] { return 0.0; }),
        store, std::make_shared<JobLedger>(), std::make_shared<FakeApprover>(), sink, poster, [this] { return now; },
    };
    // One entry per report: the size counts the reports, and back() is the latest list.
    std::vector<std::vector<QString>> reports;

    void SetUp() override
    {
        // Registering must not report by itself, since the first test counts exactly three reports
        // after three kept offers.
        runner.observe([this](const std::vector<PendingApproval>& offers) {
            std::vector<QString> ids;
            for (const auto& offer : offers)
                ids.push_back(offer.id());
            reports.push_back(ids);
        }, {});
    }

    static PendingApproval offer(const QString& id, double expiresAt, const JobKind& kind = JobKind("test.act"))
    {
        Job job = makeJob(id, kind, { { "n", 1 } }, true, expiresAt);
        // The digest is taken from this very job, so the two agree until a test alters one.
        // Building an offer twice from the same values gives equal ones, which lets tests compare
        // with a rebuilt offer.
        return { job, ActionDigest::compute(job) };
    }
    void offerMessage(const PendingApproval& pending) { awaitTask(runner.handle(InboundMessage { pending })); }
    std::vector<QString> ids() const
    {
        std::vector<QString> list;
        for (const auto& offer : runner.offers())
            list.push_back(offer.id());
        return list;
    }
};

TEST_F(ApprovalOffersTest, KeptInExpiryOrderAndExpiredOnesDropped)
{
    offerMessage(offer("c", 300));
    offerMessage(offer("a", 100)); // expires at the clock's reading: not kept
    offerMessage(offer("a", 150));
    offerMessage(offer("b", 200));
    EXPECT_EQ(ids(), (std::vector<QString> { "a", "b", "c" }));
    EXPECT_EQ(reports.size(), 3u) << "no report for the expired one";

    // The new expiry also moves the offer: 120 now sorts before 150 and 200, so c goes from last
    // to first.
    offerMessage(offer("c", 120)); // replaces the earlier offer for the same job
    EXPECT_EQ(ids(), (std::vector<QString> { "c", "a", "b" }));

    awaitTask(runner.handle(InboundMessage { InboundMessage::Decision { "a", std::nullopt } }));
    // Reports so far are three for the kept offers, one for the replacement and one for removing
    // a; this unknown id makes the sixth.
    awaitTask(runner.handle(InboundMessage { InboundMessage::Decision { "unknown", std::nullopt } }));
    EXPECT_EQ(reports.back(), (std::vector<QString> { "c", "b" })) << "reported also when nothing was removed";
    EXPECT_EQ(reports.size(), 6u);
}

TEST_F(ApprovalOffersTest, ReplacingAllOffers)
{
    PendingApproval first = offer("x", 500);
    PendingApproval second = offer("x", 900);
    // The offer expiring at 100 is dropped here as well. Either x would sort after y at 400, so
    // the order alone cannot tell which was kept; the comparison with first does.
    runner.replaceOffers({ offer("y", 400), first, second, offer("old", 100) });
    EXPECT_EQ(ids(), (std::vector<QString> { "y", "x" }));
    EXPECT_EQ(runner.offers()[1], first) << "the first of a repeated id stays";

    runner.replaceOffers({});
    EXPECT_TRUE(runner.offers().empty());
    EXPECT_EQ(reports.back(), std::vector<QString> {});
}

TEST_F(ApprovalOffersTest, DecidingAnOffer)
{
    PendingApproval stale = offer("s", 500);
    stale.job.args["n"] = 2; // the shown action is not the one the digest names
    runner.replaceOffers({ stale, offer("ok", 600) });
    // Caught by hand because the whole error is compared, not just its type.
    try {
        awaitTask(runner.decideOffered(stale, ApprovalChoice::approve));
        ADD_FAILURE() << "a stale offer was decided";
    } catch (const BridgeError& error) {
        EXPECT_EQ(error, BridgeError::http(409, "The action shown is not the action waiting. Refresh and look again.", QString("stale_action")));
    }
    // The digest check has to come before the poster is called, or a decision on an action the
    // user did not see would go out.
    EXPECT_TRUE(poster->decisions.empty()) << "nothing is sent";

    // Stays set until cleared below, so that the same decision can be tried again and succeed.
    poster->failure = std::make_exception_ptr(BridgeError::http(403, "Not an approver.", QString("forbidden")));
    EXPECT_THROW(awaitTask(runner.decideOffered(offer("ok", 600), ApprovalChoice::decline)), BridgeError);
    EXPECT_EQ(ids(), (std::vector<QString> { "s", "ok" })) << "a refused decision leaves the offer";

    poster->failure = nullptr;
    awaitTask(runner.decideOffered(offer("ok", 600), ApprovalChoice::decline));
    EXPECT_EQ(ids(), std::vector<QString> { "s" });
    // The decision carries the digest as well as the id, tying it to the action that was shown.
    EXPECT_EQ(poster->decisions.back(), (FakePoster::Decision { "ok", offer("ok", 600).digest, ApprovalChoice::decline }));
    EXPECT_TRUE(sink->sent.empty());
}

TEST_F(ApprovalOffersTest, RequestForAnOffer)
{
    executor->description = "Do the thing";
    const ApprovalRequest described = awaitTask(runner.request(offer("a", 500)));
    EXPECT_EQ(described, (ApprovalRequest { offer("a", 500).job, "Do the thing", offer("a", 500).digest, false, true }));

    // The registered executor handles test.act alone, so the text for this kind is the generic one
    // and not "Do the thing".
    const ApprovalRequest generic = awaitTask(runner.request(offer("b", 500, JobKind("home.scene"))));
    EXPECT_EQ(generic.text, "Run a Home scene");
    EXPECT_FALSE(generic.offerAlwaysAllow);
    EXPECT_TRUE(generic.runsElsewhere);
}

TEST(ApprovalRequestTest, DerivedTexts)
{
    // Without a label the seconds become rounded minutes: 90 is 1.5 and gives 2, 29 is under a
    // half and gives 0. A label replaces the derived text, and no time at all means the permanent
    // wording.
    struct Case {
        std::optional<double> allowFor;
        std::optional<QString> label;
        const char* text;
    } cases[] = {
        { std::nullopt, std::nullopt, "Always allow this one without asking" },
        { 90, std::nullopt, "Allow this without asking for the next 2 minutes" },
        { 29, std::nullopt, "Allow this without asking for the next 0 minutes" },
        { 3600, std::nullopt, "Allow this without asking for the next 60 minutes" },
        { 3600, QString("Allow replies in this conversation for the next hour"), "Allow replies in this conversation for the next hour" },
    };
    for (const Case& c : cases) {
        ApprovalRequest request { makeJob("j", JobKind("messages.send")) };
        request.allowFor = c.allowFor;
        request.allowLabel = c.label;
        EXPECT_EQ(request.allowSwitchText(), QString(c.text));
    }

    // The detail appears when the summary is longer than 200 characters: 201 gives the full text,
    // exactly 200 gives none.
    ApprovalRequest cloud { makeJob("j", JobKind("cloud.approve"), { { "summary", QString(201, u's') } }) };
    EXPECT_TRUE(cloud.runsInCloud());
    EXPECT_EQ(cloud.cloudDetail(), QString(201, u's'));
    cloud.job.args["summary"] = QString(200, u's');
    EXPECT_EQ(cloud.cloudDetail(), std::nullopt);
    EXPECT_EQ(ApprovalRequest { makeJob("j", JobKind("shortcut.run")) }.cloudDetail(), std::nullopt);
}

} // namespace
} // namespace tandrel
