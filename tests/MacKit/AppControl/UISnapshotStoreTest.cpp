/*
 * Checks the store that remembers what was read from an app, so that a later action can name an
 * element by snapshot id and ref. record() keeps the nodes and returns a snapshot with a new id;
 * target() then checks id, app, ref and action, and either returns the element to act on or throws
 * an ActionError. The fixture supplies the clock, so age is tested without waiting. The limits
 * pinned here are eight snapshots and 600 seconds.
 */
#include "MacKit/AppControl/UISnapshotStore.h"

#include "MacKit/Actions/ActionError.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;

namespace {

const UIApp notes { u"Notes"_s, u"com.apple.Notes"_s, 40 };

UINodeInfo node(const QString& role, std::optional<QString> title, QStringList actions = {})
{
    UINodeInfo info;
    info.role = role;
    info.title = std::move(title);
    info.actions = std::move(actions);
    info.handle = UIHandle(std::make_shared<AXObject>());
    return info;
}

class UISnapshotStoreTest : public testing::Test {
protected:
    // Stores the nodes for the notes app without a window handle and returns the new snapshot's
    // id.
    QString read(const std::vector<UINodeInfo>& nodes)
    {
        return store.record(notes, u"Main"_s, nodes, false, std::nullopt, {}).snapshot;
    }

    // Turns the thrown error into its text. A target that is accepted gives a fixed phrase
    // instead, so a missing refusal shows up as a plain mismatch.
    QString refusal(const QString& snapshot, const QString& ref, UIAction action, const UIApp& app = notes)
    {
        try {
            store.target(snapshot, ref, app, action);
        } catch (const ActionError& error) {
            return error.message();
        }
        return u"no refusal"_s;
    }

    double now = 1000;
    // The lambda reads the member at each call, so a test moves time forward by changing now.
    UISnapshotStore store { [this] { return now; } };
    // Refs follow the position from 1: e1 is the button, e2 the text field, e3 the static text.
    // The field counts as a password field through its title alone, since its role is ordinary and
    // it has no subrole.
    const std::vector<UINodeInfo> window { node(u"AXButton"_s, u"OK"_s, { u"AXPress"_s }),
        node(u"AXTextField"_s, u"Password"_s), node(u"AXStaticText"_s, u"Hello"_s) };
};

const QString stale = u"That snapshot is too old or unknown. Read the app again with mac_read_app."_s;

} // namespace

TEST_F(UISnapshotStoreTest, keepsTheNewestEight)
{
    std::vector<QString> ids;
    // Nine reads are one more than the store keeps, so only the first id becomes stale.
    for (int i = 0; i < 9; ++i)
        ids.push_back(read(window));
    EXPECT_EQ(refusal(ids[0], u"e1"_s, UIAction::press), stale);
    for (int i = 1; i < 9; ++i)
        EXPECT_EQ(store.target(ids[i], u"e1"_s, notes, UIAction::press).role, u"AXButton"_s) << i;
    // The clock stands still during these reads, so an id cannot be made from the time alone.
    EXPECT_NE(ids[1], ids[2]) << "snapshots of the same second differ";
    EXPECT_TRUE(QRegularExpression(u"^s[0-9a-f]{12}$"_s).match(ids[1]).hasMatch()) << ids[1].toStdString();
}

TEST_F(UISnapshotStoreTest, aSnapshotIsUsableForTenMinutes)
{
    const QString id = read(window);
    // An age of exactly 600 seconds is still usable; 600.5 below is not.
    now += 600;
    EXPECT_NO_THROW(store.target(id, u"e1"_s, notes, UIAction::press));
    EXPECT_NE(store.handle(id, u"e1"_s), std::nullopt);
    now += 0.5;
    EXPECT_EQ(refusal(id, u"e1"_s, UIAction::press), stale);
    EXPECT_EQ(store.handle(id, u"e1"_s), std::nullopt);
    EXPECT_EQ(store.texts(id, u"e1"_s), (std::vector<std::optional<QString>> { u"OK"_s, std::nullopt }))
        << "the stored texts outlive the snapshot's use";
    // An id that was not recorded gives an empty list, unlike a stale one, whose texts are still
    // found.
    EXPECT_TRUE(store.texts(u"s000000000000"_s, u"e1"_s).empty());
}

TEST_F(UISnapshotStoreTest, refusesInItsOrder)
{
    const QString id = read(window);
    // Only the process id differs from notes, 41 instead of 40, and that is enough to make the old
    // refs unusable.
    const UIApp restarted { u"Notes"_s, u"com.apple.Notes"_s, 41 };
    // The rows fix which fault is reported when several apply. The restarted app is asked for e9,
    // which does not exist either, yet the app is what gets named, so it is checked before the
    // ref. The password field offers no actions at all, yet the refusal is about the secret, so
    // that comes before the check of offered actions.
    struct Case {
        const char* name;
        QString snapshot;
        QString ref;
        UIAction action;
        UIApp app;
        QString refusal;
    } cases[] = {
        { "an unknown snapshot", u"s123"_s, u"e1"_s, UIAction::press, notes, stale },
        { "a restarted app", id, u"e9"_s, UIAction::press, restarted,
            u"That snapshot is from a different app, or the app was restarted. Read it again."_s },
        { "no e0", id, u"e0"_s, UIAction::press, notes, u"There is no e0 in that snapshot."_s },
        { "one past the end", id, u"e4"_s, UIAction::press, notes, u"There is no e4 in that snapshot."_s },
        { "a capital letter", id, u"E1"_s, UIAction::press, notes, u"There is no E1 in that snapshot."_s },
        { "a password field", id, u"e2"_s, UIAction::type, notes,
            u"e2 is a password field or holds a secret (a card number, code or PIN). Your AI agent never reads or types into it; the person fills it with Apple's AutoFill or Apple Pay instead."_s },
        { "an action not offered", id, u"e1"_s, UIAction::scrollIntoView, notes,
            u"e1 (AXButton) can't scroll into view. It supports: press."_s },
        { "nothing offered", id, u"e3"_s, UIAction::showMenu, notes, u"e3 (AXStaticText) can't show menu. It supports: nothing."_s },
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusal(c.snapshot, c.ref, c.action, c.app), c.refusal) << c.name;
}

TEST_F(UISnapshotStoreTest, aTargetCarriesWhatTheReadSaw)
{
    const UIHandle windowHandle(std::make_shared<AXObject>());
    const QString id = store.record(notes, u"Main"_s, window, false, windowHandle, {}).snapshot;
    const UISnapshotStore::Target target = store.target(id, u"e1"_s, notes, UIAction::press);
    EXPECT_EQ(target.app, notes);
    // The target holds the handle from the read itself, so the action reaches that element without
    // a new search by title.
    EXPECT_EQ(target.handle, window[0].handle);
    EXPECT_EQ(target.texts, (std::vector<std::optional<QString>> { u"OK"_s, std::nullopt }));
    EXPECT_EQ(target.window, windowHandle);
}
