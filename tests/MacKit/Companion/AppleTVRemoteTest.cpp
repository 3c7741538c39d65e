/*
 * Drives AppleTVRemote against the fixture's scripted Apple TV and checks both the requests that
 * reach it and the values handed back. A session test opens a remote with freshly paired
 * credentials, calls it and then reads the recorded requests. Those pile up over a test, so
 * indexes and counts include the ones sent by opening. The sleep handed to the remote notes its
 * duration and returns at once, so a held button costs no real time.
 */
#include "MacKit/Companion/AppleTVRemote.h"

#include "CompanionFailure.h"
#include "PairingFixture.h"

#include <QCryptographicHash>

using namespace tandrel;
using Button = AppleTVRemote::Button;
using Power = AppleTVRemote::Power;

namespace {

class Remote : public PairingFixture {
protected:
    // Pairing leaves nothing in the request list: the first test finds exactly the four opening
    // requests there.
    void SetUp() override { credentials = pair(); }

    AppleTVRemote open()
    {
        // The remote keeps this callback and calls it later from press(). It captures the fixture,
        // which therefore has to outlive the remote.
        return awaitTask(AppleTVRemote::open(connect(), credentials, "Studio Mac", [this](std::chrono::milliseconds wait) -> QCoro::Task<void> {
            sleeps.append(wait);
            // The number of requests that had arrived when the pause began shows where in the
            // sequence the pause lies.
            sleptAfter = int(remote.requests().size());
            co_return;
        }));
    }

    QList<QString> names() const
    {
        QList<QString> names;
        for (const auto& request : remote.requests())
            names.append(request.name);
        return names;
    }

    CompanionCredentials credentials;
    QList<std::chrono::milliseconds> sleeps;
    // Stays at -1 until the remote first sleeps.
    int sleptAfter = -1;
};

} // namespace

TEST_F(Remote, openStartsTheSessionInOrder)
{
    open();
    EXPECT_EQ(names(), QList<QString>({ "_systemInfo", "_touchStart", "_sessionStart", "TVRCSessionStart" }));

    const fake::Value info = remote.requests()[0].content;
    // Six bytes of the hash give 12 hex digits for _i. The same six bytes written with colons in
    // _pubID give 6 * 2 + 5 = 17 characters.
    const QByteArray id = QCryptographicHash::hash(credentials.clientID, QCryptographicHash::Sha512).left(6);
    EXPECT_EQ(info.entries.size(), 10);
    EXPECT_EQ(info["_bf"].integer, 0);
    EXPECT_EQ(info["_cf"].integer, 512);
    EXPECT_EQ(info["_clFl"].integer, 128);
    EXPECT_EQ(info["_i"].text, QString::fromLatin1(id.toHex()));
    EXPECT_EQ(info["_idsID"].kind, fake::Value::Kind::Data);
    EXPECT_EQ(info["_idsID"].bytes, credentials.clientID);
    EXPECT_EQ(info["_pubID"].text, QString::fromLatin1(id.toHex(':').toUpper()));
    EXPECT_EQ(info["_pubID"].text.size(), 17);
    EXPECT_EQ(info["_sf"].integer, 256);
    EXPECT_EQ(info["_sv"].text, "170.18");
    EXPECT_EQ(info["model"].text, "iPhone10,6");
    EXPECT_EQ(info["name"].text, "Studio Mac");

    const fake::Value touch = remote.requests()[1].content;
    // The kind is checked besides the number, because an integer 1000 would be a different value
    // on the wire.
    EXPECT_EQ(touch["_height"].kind, fake::Value::Kind::Double);
    EXPECT_EQ(touch["_height"].number, 1000.0);
    EXPECT_EQ(touch["_width"].number, 1000.0);
    EXPECT_EQ(touch["_tFl"].integer, 0);
    const fake::Value session = remote.requests()[2].content;
    EXPECT_EQ(session["_srvT"].text, "com.apple.tvremoteservices");
    EXPECT_EQ(remote.requests()[3].content["ProtocolVersionKey"].text, "1.2");

    open();
    // The second opening fills indexes 4 to 7, so its _systemInfo is at 4 and its _sessionStart at
    // 6. The session id has to change between openings, while _i stays, being derived from the
    // stored client id.
    const fake::Value again = remote.requests()[6].content;
    EXPECT_NE(again["_sid"].integer, session["_sid"].integer);
    EXPECT_GE(again["_sid"].integer, 1);
    EXPECT_LE(again["_sid"].integer, 0xFFFFFFFF);
    EXPECT_EQ(remote.requests()[4].content["_i"].text, info["_i"].text);
}

TEST_F(Remote, aRefusedRemoteSessionStillOpens)
{
    // A refusal of this last step is tolerated: the request is still sent, so four names are
    // recorded, and open() returns normally.
    remote.refused.insert("TVRCSessionStart");
    open();
    EXPECT_EQ(names().size(), 4);

    // A refused _touchStart, in contrast, ends open() with the refusal.
    remote.refused.insert("_touchStart");
    const CompanionError error = failure(AppleTVRemote::open(connect(), credentials, "Mac"));
    EXPECT_EQ(error.kind(), CompanionError::Kind::refused);
}

TEST_F(Remote, pressesHoldsAndReleases)
{
    AppleTVRemote tv = open();
    const int before = int(remote.requests().size());
    awaitTask(tv.press(Button::select, true));
    const auto presses = remote.requests("_hidC");
    ASSERT_EQ(presses.size(), 2);
    EXPECT_EQ(presses[0].content["_hBtS"].integer, 1);
    EXPECT_EQ(presses[0].content["_hidC"].integer, 6);
    EXPECT_EQ(presses[1].content["_hBtS"].integer, 2);
    EXPECT_EQ(sleeps, QList<std::chrono::milliseconds>({ std::chrono::milliseconds(1000) }));
    // One request beyond those of opening had arrived when the pause began, so the pause lies
    // between the button going down (state 1) and coming up (state 2).
    EXPECT_EQ(sleptAfter, before + 1);

    // The sleep button sends a lone state 2 and ignores the hold: the total grows from 2 to 3 and
    // no second pause is recorded.
    awaitTask(tv.press(Button::sleep, true));
    const auto sleepPress = remote.requests("_hidC");
    ASSERT_EQ(sleepPress.size(), 3);
    EXPECT_EQ(sleepPress[2].content["_hBtS"].integer, 2);
    EXPECT_EQ(sleepPress[2].content["_hidC"].integer, 12);
    EXPECT_EQ(sleeps.size(), 1);

    awaitTask(tv.press(Button::menu, false));
    // A press without hold still sends both states, 3 + 2 = 5, but does not pause between them.
    EXPECT_EQ(remote.requests("_hidC").size(), 5);
    EXPECT_EQ(sleeps.size(), 1);

    remote.refused.insert("_hidC");
    EXPECT_EQ(failure(tv.press(Button::up, true)).kind(), CompanionError::Kind::refused);
    // The refused first half ends the press, so the total grows by one and neither the pause nor
    // the release follows.
    EXPECT_EQ(remote.requests("_hidC").size(), 6);
    EXPECT_EQ(sleeps.size(), 1);
}

TEST_F(Remote, listsTextAppsSortedIgnoringCase)
{
    remote.apps = {
        { "com.c", fake::Value::of("cherry") },
        { "com.n", fake::Value::of(7) },
        { "com.b", fake::Value::of("Banana") },
        { "com.a", fake::Value::of("apple") },
    };
    AppleTVRemote tv = open();
    const QList<AppleTVRemote::App> apps = awaitTask(tv.apps());
    // The app whose name is a number is left out. Plain character order would put "Banana" before
    // "apple", so this order shows that case is ignored.
    EXPECT_EQ(apps, QList<AppleTVRemote::App>({ { "com.a", "apple" }, { "com.b", "Banana" }, { "com.c", "cherry" } }));
}

TEST_F(Remote, readsThePowerState)
{
    AppleTVRemote tv = open();
    // 0 and 5 lie just outside the known range of 1 to 4, and the text "3" has the wrong kind.
    // They give unknown instead of an error.
    const struct {
        fake::Value state;
        Power power;
    } cases[] = {
        { fake::Value::of(1), Power::asleep },
        { fake::Value::of(2), Power::screensaver },
        { fake::Value::of(3), Power::awake },
        { fake::Value::of(4), Power::idle },
        { fake::Value::of(0), Power::unknown },
        { fake::Value::of(5), Power::unknown },
        { fake::Value::of("3"), Power::unknown },
    };
    for (const auto& c : cases) {
        remote.attentionState = c.state;
        EXPECT_EQ(awaitTask(tv.power()), c.power) << AppleTVRemote::rawValue(c.power).toStdString();
    }
    remote.attentionState = fake::Value::of(1);
    awaitTask(tv.press(Button::wake, false));
    // The state was asleep before the press, so an answer remembered from earlier would fail here.
    EXPECT_EQ(awaitTask(tv.power()), Power::awake);
}

TEST_F(Remote, launchesAndSendsMediaCommands)
{
    AppleTVRemote tv = open();
    awaitTask(tv.launch("https://x"));
    awaitTask(tv.launch("com.apple.TVMusic"));
    awaitTask(tv.media(AppleTVRemote::Media::next));
    const auto launches = remote.requests("_launchApp");
    ASSERT_EQ(launches.size(), 2);
    // A single entry means that the address went without a _bundleID beside it. The bundle
    // identifier below likewise goes without a _urlS.
    EXPECT_EQ(launches[0].content.entries.size(), 1);
    EXPECT_EQ(launches[0].content["_urlS"].text, "https://x");
    EXPECT_EQ(launches[1].content.entries.size(), 1);
    EXPECT_EQ(launches[1].content["_bundleID"].text, "com.apple.TVMusic");
    const auto media = remote.requests("_mcc");
    ASSERT_EQ(media.size(), 1);
    EXPECT_EQ(media[0].content["_mcc"].integer, 3);
}

TEST(AppleTVRemoteValues, buttonsAndMediaFromRawValues)
{
    EXPECT_EQ(AppleTVRemote::allButtons().size(), 19);
    // Raw button names are lower case with underscores and must match exactly, so neither "Select"
    // nor the enumerator's own spelling "volumeUp" is found.
    EXPECT_EQ(AppleTVRemote::buttonFromRaw("volume_up"), Button::volumeUp);
    EXPECT_EQ(AppleTVRemote::code(Button::volumeUp), 8);
    EXPECT_EQ(AppleTVRemote::code(Button::pageDown), 19);
    EXPECT_EQ(AppleTVRemote::buttonFromRaw("Select"), std::nullopt);
    EXPECT_EQ(AppleTVRemote::buttonFromRaw("volumeUp"), std::nullopt);
    EXPECT_EQ(AppleTVRemote::mediaFromRaw(4), AppleTVRemote::Media::previous);
    // 0 and 5 are the nearest values outside the media commands, where 4 is still valid.
    EXPECT_EQ(AppleTVRemote::mediaFromRaw(0), std::nullopt);
    EXPECT_EQ(AppleTVRemote::mediaFromRaw(5), std::nullopt);
}
