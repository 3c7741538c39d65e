/*
 * Covers two jobs of WakeReach: reading a job id out of a relay body, and clearing relay
 * notifications that are still shown. The first yields no id for a body it can't use instead of
 * failing. The second goes through a MemoryNotificationCenter, which records each removal request
 * as one list of identifiers, so the tests can check both what was removed and how many requests
 * it took.
 */
#include "DeviceBridge/Relay/WakeReach.h"

#include "DeviceBridge/Relay/MemoryNotificationCenter.h"
#include "support/Await.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;

TEST(WakeReach, ReadsTheJobIdOfARelayBody)
{
    // Ids may be 1 to 64 characters long: 64 passes, 65 and the empty text give none.
    const QString longest(64, u'a');
    const struct {
        QString body;
        std::optional<QString> id;
    } cases[] {
        { uR"({"job":")"_s + longest + uR"(","other":1})"_s, longest },
        { uR"({"job":"job-1"})"_s, u"job-1"_s },
        { uR"({"job":")"_s + QString(65, u'a') + u"\"}"_s, std::nullopt },
        { uR"({"job":""})"_s, std::nullopt },
        { uR"({"job":42})"_s, std::nullopt },
        { uR"({"job":null})"_s, std::nullopt },
        { uR"({"id":"job-1"})"_s, std::nullopt },
        { uR"([{"job":"job-1"}])"_s, std::nullopt },
        { u"job-1"_s, std::nullopt },
        { QString(), std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(WakeReach::jobId(c.body), c.id) << c.body.toStdString();
}

TEST(WakeReach, ClearsStaleRelayNotificationsInOneRequest)
{
    // The thread must match exactly: td-relay-old stays although it begins with td-relay.
    const std::vector<DeliveredNotification> shown {
        { u"r1"_s, u"td-relay"_s },
        { u"m1"_s, u"messages"_s },
        { u"r2"_s, u"td-relay"_s },
        { u"x1"_s, u"td-relay-old"_s },
    };
    const struct {
        const char* name;
        std::optional<QString> except;
        std::vector<QStringList> removals;
    } cases[] {
        { "every relay notification", std::nullopt, { { u"r1"_s, u"r2"_s } } },
        { "all but the one being handled", u"r2"_s, { { u"r1"_s } } },
        { "an identifier that is not shown", u"m1"_s, { { u"r1"_s, u"r2"_s } } },
    };
    for (const auto& c : cases) {
        MemoryNotificationCenter centre(shown);
        awaitTask(WakeReach::clearRelayNotifications(centre, c.except));
        EXPECT_EQ(centre.removals(), c.removals) << c.name;
        // The first case removes two of the four and leaves two; front() relies on each case
        // expecting exactly one request.
        EXPECT_EQ(centre.shown().size(), shown.size() - c.removals.front().size()) << "other threads stay: " << c.name;
    }

    MemoryNotificationCenter onlyOthers({ { u"m1"_s, u"messages"_s }, { u"r1"_s, u"td-relay"_s } });
    awaitTask(WakeReach::clearRelayNotifications(onlyOthers, u"r1"_s));
    EXPECT_TRUE(onlyOthers.removals().empty()) << "nothing to take away, no request";
    MemoryNotificationCenter empty;
    awaitTask(WakeReach::clearRelayNotifications(empty));
    EXPECT_TRUE(empty.removals().empty());
}
