/*
 * Checks how the approval card reacts to its expiry, which optional parts it shows and that its
 * buttons run the given actions, then checks the wording of relative dates. Most card tests go
 * through cardAtNine, which freezes the card's clock so that the countdown text is exact. The
 * relative date test uses the same moment as its reference but calls the C++ function directly,
 * without a scene.
 */
#include "QuickScene.h"
#include "TandrelDesign/Models/TandrelRelativeDate.h"

#include <gtest/gtest.h>

namespace {

// The same moment as the card's JavaScript clock: months count from 1 here and from 0 in new Date,
// so January is 1 here and 0 there.
const QDateTime nine(QDate(2026, 1, 5), QTime(9, 0));

// A card whose clock stands at nine o'clock; the test moves expires.
QString cardAtNine(const QString& fields)
{
    return QStringLiteral("TandrelApprovalCard { width: 400; agent: \"Claude\"; action: \"Unlock the front door\"; "
                          "risk: 3; clock: function () { return new Date(2026, 0, 5, 9, 0, 0) }; %1 }")
        .arg(fields);
}

bool visible(QuickScene& scene, const char* name)
{
    // The name must exist in the scene, since a failed lookup returns null and is dereferenced
    // here.
    return scene.item(QLatin1String(name))->isVisible();
}

TEST(TandrelApprovalCard, AnExpiryInThePastIsExpiredFromTheFirstFrame)
{
    QuickScene scene(cardAtNine("expires: new Date(2026, 0, 5, 8, 59, 0); onDecline: function () {}"), 400, 300);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    EXPECT_TRUE(visible(scene, "expired"));
    EXPECT_FALSE(visible(scene, "countdown"));
    EXPECT_FALSE(scene.item("review")->isEnabled());
    EXPECT_TRUE(scene.item("decline")->isEnabled()) << "Decline stays open after expiry";
    // findChild follows QObject ownership, while item() walks visual children and would miss an
    // object that is not an item.
    EXPECT_FALSE(scene.root()->findChild<QObject*>("clock")->property("running").toBool()) << "no countdown runs";
}

TEST(TandrelApprovalCard, IsExpiredExactlyAtItsExpiryAndLiveAgainWhenItMovesLater)
{
    QuickScene scene(cardAtNine("expires: new Date(2026, 0, 5, 9, 0, 0)"), 400, 300);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    EXPECT_TRUE(scene.root()->property("expired").toBool());
    EXPECT_TRUE(visible(scene, "expired"));

    scene.root()->setProperty("expires", nine.addSecs(90));
    scene.wait(0);
    EXPECT_FALSE(visible(scene, "expired"));
    EXPECT_TRUE(visible(scene, "countdown"));
    EXPECT_TRUE(scene.item("review")->isEnabled());
    EXPECT_TRUE(scene.root()->findChild<QObject*>("clock")->property("running").toBool());
    // 90 seconds left is one minute and 30 seconds.
    EXPECT_EQ(scene.item("remaining")->property("text").toString(), "1:30");

    // 3725 seconds is 3600 + 120 + 5, so an hour part appears and the minutes are padded to two
    // digits.
    scene.root()->setProperty("expires", nine.addSecs(3725));
    EXPECT_EQ(scene.item("remaining")->property("text").toString(), "1:02:05");
}

TEST(TandrelApprovalCard, ShowsOnlyWhatItWasGiven)
{
    QuickScene scene(cardAtNine("expires: new Date(2026, 0, 5, 9, 2, 0)"), 400, 300);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    EXPECT_TRUE(visible(scene, "review"));
    EXPECT_FALSE(visible(scene, "decline"));
    EXPECT_FALSE(visible(scene, "target"));

    QuickScene full(cardAtNine("expires: new Date(2026, 0, 5, 9, 2, 0); target: \"Home · Front Door\"; "
                               "onDecline: function () {}"),
        400, 300);
    ASSERT_TRUE(full) << qPrintable(full.errors());
    EXPECT_TRUE(visible(full, "decline"));
    EXPECT_TRUE(visible(full, "target"));
    EXPECT_EQ(full.item("target")->property("text").toString(), QString::fromUtf8("Home · Front Door"));
}

TEST(TandrelApprovalCard, ReviewAndDeclineRunTheirActions)
{
    // This card has no clock of its own set, so the expiry is taken from the real time, a minute
    // ahead, to keep Review enabled while the clicks run.
    QuickScene scene(R"(Item {
        width: 400; height: 300
        property int reviewed: 0
        property int declined: 0
        TandrelApprovalCard {
            width: 400; agent: "Claude"; action: "Send the report"; risk: 2
            expires: new Date(Date.now() + 60000)
            onReview: function () { parent.reviewed++ }
            onDecline: function () { parent.declined++ }
        }
    })",
        400, 300);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    scene.click(scene.item("review"));
    scene.click(scene.item("decline"));
    // A second click must count too: declining once does not disable the button.
    scene.click(scene.item("decline"));
    EXPECT_EQ(scene.root()->property("reviewed").toInt(), 1);
    EXPECT_EQ(scene.root()->property("declined").toInt(), 2);
}

TEST(TandrelRelativeDate, SaysTheLargestWholeUnitEitherWay)
{
    struct Row {
        qint64 seconds;
        const char* text;
    };
    // The remainder is dropped, not rounded: 118 seconds is 1 minute and 58 seconds and still
    // reads "in 1 minute". Negative offsets lie in the past.
    const Row rows[] = {
        { 0, "now" },
        { 1, "in 1 second" },
        { 59, "in 59 seconds" },
        { 90, "in 1 minute" },
        { 118, "in 1 minute" },
        { 7200, "in 2 hours" },
        { -120, "2 minutes ago" },
        { -86400 * 3, "3 days ago" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(TandrelRelativeDate::text(nine.addSecs(row.seconds), nine), QLatin1String(row.text)) << row.seconds;
}

} // namespace
