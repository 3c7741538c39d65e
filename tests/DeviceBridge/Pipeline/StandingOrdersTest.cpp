/*
 * Pins down how an autonomy policy and its catalog are read from JSON, and how StandingOrders
 * turns them into rows, ask levels and send-channel switches. The helper catalog feeds the
 * StandingOrders tests: a value is built from it, an operation returns a new value, and the checks
 * read the policy, paused set or rows of that result. Some operations return an optional, where an
 * empty result means the operation does not apply, not that nothing changed.
 */
#include "DeviceBridge/Pipeline/StandingOrders.h"

#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Pipeline/AskMeBefore.h"

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

using Action = AutonomyCatalog::Action;
using State = StandingOrder::State;

JSONValue parse(const char* json)
{
    return JSONValue::parse(QByteArrayView(json));
}

// Offerable actions A, B, C in that order, one that always asks, a hard-tap kind and a keychain kind;
// two categories; the default level "sends".
AutonomyCatalog catalog(const QStringList& alwaysAllow, std::map<QString, AutonomyLevel> levels = {},
    QList<Action> extra = {})
{
    AutonomyCatalog catalog;
    catalog.policy.alwaysAllow = alwaysAllow;
    catalog.policy.levels = std::move(levels);
    // The operation tests compare against this 17 to see that rebuilding the list carries the time
    // over.
    catalog.policy.updatedAt = 17;
    catalog.defaultLevel = AutonomyLevel::sends;
    catalog.categories = { { "messages", "Messages" }, { "files", "Files" } };
    catalog.allowable = {
        { "A", "files", "Action A" },
        { "asks", "files", "Always asks" },
        { "B", "files", "Action B" },
        { "mac.script.eval", "files", "Evaluate" },
        { "keychain.use", "files", "Use a password" },
        { "C", "messages", "Action C" },
    };
    catalog.allowable += extra;
    catalog.alwaysAsk = { { "asks" }, { "lockTargetState" } };
    return catalog;
}

TEST(AutonomyPolicy, DecodesLenientlyFieldByField)
{
    // An unknown level name costs only its own entry: files is dropped for "sometimes" while
    // messages stays.
    const auto policy = AutonomyPolicy::fromJSON(parse(R"({"levels":{"messages":"sensitive","files":"sometimes"},
        "alwaysAllow":["x","y"],"updatedAt":12.5})"));
    EXPECT_EQ(policy.v, 1);
    EXPECT_EQ(policy.levels, (std::map<QString, AutonomyLevel> { { "messages", AutonomyLevel::sensitive } }));
    EXPECT_EQ(policy.alwaysAllow, (QStringList { "x", "y" }));
    EXPECT_EQ(policy.updatedAt, 12.5);

    EXPECT_EQ(AutonomyPolicy::fromJSON(parse("{}")), AutonomyPolicy {});
    // A value of the wrong type puts that whole field back to its default, so the list ["x",1]
    // decodes as empty and does not keep x.
    EXPECT_EQ(AutonomyPolicy::fromJSON(parse(R"({"v":"2","levels":[],"alwaysAllow":["x",1],"updatedAt":"now"})")),
        AutonomyPolicy {});
    // A level that is no string empties the whole map, entry a included, unlike the unknown name
    // above that costs one entry.
    EXPECT_EQ(AutonomyPolicy::fromJSON(parse(R"({"levels":{"a":"all","b":3}})")).levels.size(), 0u);
    EXPECT_THROW(AutonomyPolicy::fromJSON(parse("[]")), DecodingError);

    AutonomyPolicy written { 1, { { "files", AutonomyLevel::all } }, { "A" }, std::nullopt };
    // Without a time the key updatedAt is left out, not written as null.
    EXPECT_EQ(JSCompatibleJSON::stringify(written.toJSON()), QStringLiteral(R"({"alwaysAllow":["A"],"levels":{"files":"all"},"v":1})"));
    written.updatedAt = 3;
    EXPECT_EQ(AutonomyPolicy::fromJSON(written.toJSON()), written);
}

TEST(AutonomyCatalog, DecodesStrictlyAndOffersWhatMayRunUnasked)
{
    const char* json = R"({"policy":{"alwaysAllow":["B"]},"levels":[{"id":"sends","label":"Sends"}],
        "defaultLevel":"sensitive","categories":[{"id":"files","label":"Files"}],
        "allowable":[{"id":"B","category":"files","label":"b"},{"id":"keychain.list","category":"files","label":"k"}],
        "alwaysAsk":{"kinds":[],"homeCharacteristics":["lockTargetState"]}})";
    const auto decoded = AutonomyCatalog::fromJSON(parse(json));
    EXPECT_EQ(decoded.defaultLevel, AutonomyLevel::sensitive);
    EXPECT_EQ(decoded.policy.alwaysAllow, (QStringList { "B" }));
    EXPECT_EQ(decoded.alwaysAsk.homeCharacteristics, (QStringList { "lockTargetState" }));
    // keychain.list is left out although the list of always-asking kinds is empty here, so its
    // exclusion does not depend on that list.
    EXPECT_EQ(decoded.offerable(), (QList<Action> { { "B", "files", "b" } }));

    QByteArray withoutAlwaysAsk(json);
    // Cutting at the comma also removes the closing brace, which the next line puts back, so the
    // text stays valid JSON and only the missing key can cause the error.
    withoutAlwaysAsk.truncate(withoutAlwaysAsk.indexOf(R"(,"alwaysAsk")"));
    EXPECT_THROW(AutonomyCatalog::fromJSON(JSONValue::parse(QByteArrayView(withoutAlwaysAsk + "}"))), DecodingError);
    QByteArray unknownLevel(json);
    // The catalog does not share the policy's leniency: an unknown level name here throws.
    unknownLevel.replace(R"("defaultLevel":"sensitive")", R"("defaultLevel":"most")");
    EXPECT_THROW(AutonomyCatalog::fromJSON(JSONValue::parse(QByteArrayView(unknownLevel))), DecodingError);

    // Being on the always-allow list already does not earn keychain.use or mac.script.eval a row.
    // The rows keep the order of the allowable list; grouping by category order would put C first,
    // as messages is listed before files.
    const StandingOrders orders(catalog({ "keychain.use", "mac.script.eval", "B" }));
    QStringList ids;
    for (const auto& row : orders.rows())
        ids << row.id;
    EXPECT_EQ(ids, (QStringList { "A", "B", "C" }));
}

TEST(StandingOrders, OperationsRebuildTheAlwaysAllowList)
{
    // The list starts as B, A, the reverse of the catalog order, so a result sorted by catalog
    // would show up.
    const StandingOrders start(catalog({ "B", "A" }));
    // Refusal and no change are different outcomes: creating Z gives no value because the catalog
    // does not offer it, while deleting Z gives a value with the same list. The chained rows
    // dereference the result of pausing A, which holds a value because A is allowed at the start.
    const struct {
        const char* name;
        std::optional<StandingOrders> result;
        std::optional<QStringList> alwaysAllow; // none: the operation does not apply
        QSet<QString> paused;
    } cases[] = {
        { "creating C appends it", start.creating("C"), QStringList { "B", "A", "C" }, {} },
        { "creating an always-allowed id changes nothing", start.creating("A"), QStringList { "B", "A" }, {} },
        { "creating an id that always asks", start.creating("asks"), std::nullopt, {} },
        { "creating a hard-tap kind", start.creating("mac.script.eval"), std::nullopt, {} },
        { "creating an unknown id", start.creating("Z"), std::nullopt, {} },
        { "deleting B", start.deleting("B"), QStringList { "A" }, {} },
        { "deleting an unknown id", start.deleting("Z"), QStringList { "B", "A" }, {} },
        { "pausing A", start.pausing("A"), QStringList { "B" }, { "A" } },
        { "pausing what is not allowed", start.pausing("C"), std::nullopt, {} },
        { "resuming A after pausing it", start.pausing("A")->resuming("A"), QStringList { "B", "A" }, {} },
        { "resuming what is not paused", start.resuming("C"), std::nullopt, {} },
        { "deleting a paused order", start.pausing("A")->deleting("A"), QStringList { "B" }, {} },
        { "creating a paused order", start.pausing("A")->creating("A"), QStringList { "B", "A" }, {} },
    };
    for (const auto& row : cases) {
        // A mismatch must stop the test here, since the checks below dereference both optionals.
        ASSERT_EQ(row.result.has_value(), row.alwaysAllow.has_value()) << row.name;
        if (!row.result)
            continue;
        EXPECT_EQ(row.result->policy().alwaysAllow, *row.alwaysAllow) << row.name;
        EXPECT_EQ(row.result->paused(), row.paused) << row.name;
        EXPECT_EQ(row.result->policy().updatedAt, 17) << row.name;
    }
    EXPECT_EQ(start, StandingOrders(catalog({ "B", "A" }))) << "operations never change their receiver";

    const auto paused = *start.pausing("A");
    QList<State> states;
    for (const auto& row : paused.rows())
        states << row.state;
    EXPECT_EQ(states, (QList<State> { State::paused, State::active, State::off }));
    EXPECT_EQ(toWire(State::paused), QStringLiteral("paused"));
    // Only offerable ids that are not always allowed stay paused.
    EXPECT_EQ(StandingOrders(catalog({ "B" }), { "A", "B", "asks", "Z" }).paused(), (QSet<QString> { "A" }));
}

TEST(StandingOrders, LevelsStoreOnlyWhatDiffersFromTheDefault)
{
    // Files has the level all while messages has no entry and falls back to the default sends, so
    // the two categories share no single level and askLevel is empty.
    const StandingOrders start(catalog({}, { { "files", AutonomyLevel::all } }));
    EXPECT_EQ(start.askLevel(), std::nullopt);
    EXPECT_EQ(AskMeBefore::shown(start), AutonomyLevel::sends);

    // Sends is the default, so the files entry is erased and not stored; both categories then
    // agree on sends.
    const auto toDefault = start.settingLevel(AutonomyLevel::sends, "files");
    ASSERT_TRUE(toDefault);
    EXPECT_TRUE(toDefault->policy().levels.empty());
    EXPECT_EQ(toDefault->askLevel(), AutonomyLevel::sends);
    EXPECT_EQ(start.settingLevel(AutonomyLevel::all, "photos"), std::nullopt);

    const auto everything = start.settingAskLevel(AutonomyLevel::sensitive);
    EXPECT_EQ(everything.policy().levels, (std::map<QString, AutonomyLevel> {
        { "files", AutonomyLevel::sensitive }, { "messages", AutonomyLevel::sensitive } }));
    EXPECT_EQ(everything.askLevel(), AutonomyLevel::sensitive);
    EXPECT_EQ(AskMeBefore::shown(everything), AutonomyLevel::sensitive);
    EXPECT_EQ(AskMeBefore::shown(start.settingAskLevel(AutonomyLevel::full)), AutonomyLevel::sends);

    auto mixed = catalog({}, { { "files", AutonomyLevel::all } });
    mixed.defaultLevel = AutonomyLevel::full;
    EXPECT_EQ(AskMeBefore::shown(StandingOrders(mixed)), AutonomyLevel::sends);
    // With no categories there is nothing to agree on, so the level is empty even though a default
    // is set.
    mixed.categories.clear();
    EXPECT_EQ(StandingOrders(mixed).askLevel(), std::nullopt);

    // The body carries only the list and the levels: v and the catalog's updatedAt of 17 are left
    // out.
    EXPECT_EQ(JSCompatibleJSON::stringify(start.body()), QStringLiteral(R"({"alwaysAllow":[],"levels":{"files":"all"}})"));
}

TEST(StandingOrders, SendChannelsAskFirstOrNot)
{
    // The catalog allows "messages.send" but not "findmy_send_message", and no "mail_send".
    const StandingOrders start(catalog({ "B" }, {}, { { "messages.send", "messages", "Send messages" } }));
    EXPECT_EQ(actions(SendAsk::messages, start.catalog()), QStringList { "messages.send" });
    EXPECT_TRUE(start.asksBefore(SendAsk::messages));
    // No catalog action backs the email channel, so it does not count as asking, and switching it
    // either way below returns an equal value.
    EXPECT_FALSE(start.asksBefore(SendAsk::email));

    // False means stop asking, which appends the channel's catalog ids to the always-allow list;
    // findmy_send_message is not in the catalog and stays out.
    const auto unasked = start.settingAskBefore(SendAsk::messages, false);
    EXPECT_EQ(unasked.policy().alwaysAllow, (QStringList { "B", "messages.send" }));
    EXPECT_FALSE(unasked.asksBefore(SendAsk::messages));
    // The receiver is the current state and the argument the proposed one.
    EXPECT_TRUE(start.loosens(unasked));
    EXPECT_FALSE(unasked.loosens(start)) << "starting to ask is not loosening";
    EXPECT_EQ(unasked.settingAskBefore(SendAsk::messages, true).policy().alwaysAllow, QStringList { "B" });
    EXPECT_EQ(start.settingAskBefore(SendAsk::email, false), start);
    EXPECT_EQ(start.settingAskBefore(SendAsk::email, true), start);

    EXPECT_EQ(title(SendAsk::email), QStringLiteral("Ask me before sending email"));
    EXPECT_EQ(detail(SendAsk::messages), QStringLiteral("Every message waits for your Send."));
    EXPECT_EQ(actionIds(SendAsk::messages), (QStringList { "messages.send", "findmy_send_message" }));
}

TEST(AskMeBefore, Texts)
{
    EXPECT_EQ(AskMeBefore::choices().size(), 3);
    EXPECT_EQ(AskMeBefore::choices()[1], (AskMeBefore::Choice { AutonomyLevel::sensitive, "Sensitive actions" }));
    // Full and sends share a note, in line with full being shown as sends.
    EXPECT_EQ(AskMeBefore::note(AutonomyLevel::full), AskMeBefore::note(AutonomyLevel::sends));
    EXPECT_EQ(AskMeBefore::note(AutonomyLevel::all), QStringLiteral("Changes ask you first. Reading never does."));
    // The first flag adds Health and the second Wallet; with neither there is no note at all, not
    // an empty one.
    EXPECT_EQ(AskMeBefore::alwaysNote(true, true), QStringLiteral("Apple Health entries and Wallet actions always ask."));
    EXPECT_EQ(AskMeBefore::alwaysNote(false, true), QStringLiteral("Wallet actions always ask."));
    EXPECT_EQ(AskMeBefore::alwaysNote(false, false), std::nullopt);
}

} // namespace
