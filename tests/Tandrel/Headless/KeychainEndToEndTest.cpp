#include "HeadlessHarness.h"

#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Model/JobKind.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// The device program with its keychain, paired and linked to the service. Jobs are sent to run
// unasked unless a test says otherwise.
class KeychainEndToEndTest : public HeadlessHarness {
protected:
    KeychainEndToEndTest() { serveDevice(); }

    void startLinked(QStringList arguments)
    {
        start(QStringList { "--pair", "ABCD-2345", "--name", "Studio" } + arguments);
        ASSERT_TRUE(link.hello()) << errors.constData();
    }
    std::optional<JSONValue> answer(const JobKind& kind, JSONObject args)
    {
        return link.ask(QStringLiteral("job-%1").arg(++jobs), kind.rawValue, std::move(args), true);
    }
    std::string ask(const JobKind& kind, JSONObject args = {}) { return outcome(answer(kind, std::move(args))); }
    // "service/account" of each listed item, or the whole answer when it listed none.
    std::string listed(JSONObject args = {})
    {
        const auto message = answer(JobKind::keychainList, std::move(args));
        const auto result = message ? (*message)["result"] : std::nullopt;
        const auto items = result ? (*result)["items"] : std::nullopt;
        if (!items || !items->array())
            return outcome(message);
        std::string names;
        for (const JSONValue& item : *items->array())
            names += (names.empty() ? "" : " ") + (*item["service"]->string() + "/" + *item["account"]->string()).toStdString();
        return names + ((*result)["truncated"] == JSONValue(true) ? " (truncated)" : "");
    }
    QString idOf(const std::optional<JSONValue>& message)
    {
        const auto result = message ? (*message)["result"] : std::nullopt;
        const auto id = result ? (*result)["id"] : std::nullopt;
        return id && id->string() ? *id->string() : QString();
    }

    JobLink link { service };
    int jobs = 0;
};

const std::vector<std::pair<JobKind, JSONObject>> everyKind {
    { JobKind::keychainList, {} },
    { JobKind::keychainUse, {} },
    { JobKind::keychainAdd, { { "service", "example.com" }, { "account", "me" }, { "value", "pw" } } },
    { JobKind::keychainUpdate, { { "id", "x" } } },
    { JobKind::keychainDelete, { { "id", "x" } } },
    { JobKind::keychainAudit, {} },
    { JobKind::keychainFill, {} },
};

} // namespace

TEST_F(KeychainEndToEndTest, WithTheSwitchOffEveryKindIsRefused)
{
    startLinked({});
    EXPECT_FALSE(link.capabilities().contains("keychain")) << link.capabilities().join(' ').toStdString();
    for (const auto& [kind, args] : everyKind)
        EXPECT_EQ(ask(kind, args),
            failure("Keychain is turned off in the Tandrel app on this Mac. Only the user can turn it on there.", "failed"))
            << kind.rawValue.toStdString() << "\n" << errors.constData();
}

TEST_F(KeychainEndToEndTest, AddsListsChangesAndDeletesPasswords)
{
    startLinked({ "--on", "keychain" });
    EXPECT_TRUE(link.capabilities().contains("keychain")) << link.capabilities().join(' ').toStdString();
    EXPECT_EQ(listed(), "") << "the device's own token and switches are never listed\n" << errors.constData();

    const auto add = [&](const char* kind, const char* service, const char* account) {
        return answer(JobKind::keychainAdd, { { "kind", kind }, { "service", service }, { "account", account }, { "value", "hunter2" } });
    };
    const QString bank = idOf(add("generic", "Bank", "me"));
    ASSERT_FALSE(bank.isEmpty()) << errors.constData();
    add("internet", "example.com", "b");
    add("internet", "example.com", "a");
    add("generic", "😀 diary", "me");
    add("generic", "\xEF\xBC\x81wide", "me");
    EXPECT_EQ(listed(), "Bank/me example.com/a example.com/b ！wide/me 😀 diary/me") << "code-point order across both kinds";
    EXPECT_EQ(listed({ { "query", "EXAMPLE" }, { "limit", 1 } }), "example.com/a (truncated)");
    EXPECT_EQ(ask(JobKind::keychainAdd, { { "service", "Bank" }, { "account", "me" }, { "value", "again" } }),
        failure("An item with that name and account already exists. Use keychain_update.", "failed"));

    for (const JSONValue& length : { JSONValue(12), JSONValue(128), JSONValue(12.9) }) {
        const auto made = answer(JobKind::keychainUpdate, { { "id", bank }, { "generate", length } });
        EXPECT_EQ(idOf(made).isEmpty(), false) << outcome(made);
        EXPECT_EQ((*(*made)["result"])["generated"], JSONValue(true));
    }
    for (const JSONValue& length : { JSONValue(11), JSONValue(129), JSONValue(1e300) })
        EXPECT_EQ(ask(JobKind::keychainUpdate, { { "id", bank }, { "generate", length } }), failure("\"generate\" is 12 to 128.", "failed"));
    EXPECT_EQ(ask(JobKind::keychainAdd, { { "service", "app.tandrel.backup" }, { "account", "me" }, { "generate", 20 } }),
        failure("That name is reserved on this Mac.", "failed"));

    EXPECT_EQ(ask(JobKind::keychainDelete, { { "id", bank } }), success({ { "account", "me" }, { "deleted", true }, { "service", "Bank" } }));
    EXPECT_EQ(listed({ { "query", "bank" } }), "");
    EXPECT_TRUE(waitUntil([&] { return activity().contains("action: Deleted the keychain password for “Bank” (me)"); }))
        << activity().join('\n').toStdString();
    EXPECT_EQ(errors.indexOf("hunter2"), -1) << "no password reaches the log";
}

TEST_F(KeychainEndToEndTest, AJobApprovedElsewhereStillNeedsThePersonHere)
{
    startLinked({ "--on", "keychain" });
    JSONObject job { { "id", "approved" }, { "kind", JobKind::keychainList.rawValue }, { "args", JSONObject {} },
        { "needsConfirm", false }, { "expiresAt", liveUntil() },
        { "approval", JSONObject { { "decision", "approved" }, { "deviceId", "phone" }, { "at", 1 } } } };
    link.peer.sendText(JSCompatibleJSON::utf8(JSONValue(JSONObject { { "type", "job" }, { "job", std::move(job) } })));
    ASSERT_TRUE(waitUntil([&] { return link.firstResults.contains("approved"); })) << errors.constData();
    EXPECT_EQ(outcome(link.firstResults.at("approved")), failure("The user didn't confirm with Touch ID or the Mac password.", "failed"));
}
