/*
 * Checks how update checks become a status and how that status is worded. The first tests cover
 * the wording alone: the line for a status, the help text and the message for an error code. The
 * rest drive an Updates object by emitting the signals of a fake updater, which the test keeps a
 * pointer to. Signals change the status only for a check marked as started by the person, and that
 * mark is gone once its cycle ends.
 */
#include "Tandrel/Updates/Updates.h"

#include "support/WindowHarness/FakeUpdater.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// A fixed time that the tests hand in as the clock, so that an up-to-date status can be compared
// exactly.
const QDateTime noon = QDateTime(QDate(2026, 5, 4), QTime(12, 0), Qt::UTC);

} // namespace

// The install mode matters only for a found version, which either installs itself or is offered.
// Idle has no line at all, which is not the same as an empty one.
TEST(UpdateStatus, LinesFollowTheStatusAndTheInstallMode)
{
    const struct {
        const char* name;
        UpdateStatus status;
        bool automatic;
        std::optional<QString> line;
    } cases[] = {
        { "up to date", UpdateStatus::upToDate(noon), false, "You have the latest version." },
        { "checking", UpdateStatus::checking(), true, "Checking for a new version…" },
        { "found, installs itself", UpdateStatus::found("2.1"), true,
            "Version 2.1 is ready. It installs by itself when nothing is running." },
        { "found, offered", UpdateStatus::found("2.1"), false, "Version 2.1 is ready to install." },
        { "failed", UpdateStatus::failed("No way."), false, "No way." },
        { "idle", UpdateStatus::idle(), true, std::nullopt },
    };
    for (const auto& row : cases)
        EXPECT_EQ(row.status.line(row.automatic), row.line) << row.name;
}

// Without an updater the other two values are ignored: the first row passes a last check of
// "yesterday" and the text does not mention it.
TEST(UpdateStatus, HelpSaysHowNewVersionsComeAndWhenTheLastCheckRan)
{
    const struct {
        const char* name;
        bool updater;
        bool automatic;
        std::optional<QString> last;
        const char* help;
    } cases[] = {
        { "no updater", false, true, "yesterday", "This version doesn't update itself." },
        { "installs itself", true, true, std::nullopt, "New versions install by themselves when nothing is running." },
        { "offered, checked", true, false, "2 hours ago",
            "New versions are offered here when they are ready. Last checked 2 hours ago." },
    };
    for (const auto& row : cases)
        EXPECT_EQ(UpdateStatus::help(row.updater, row.automatic, row.last), row.help) << row.name;
}

// A code means something only together with its source: 1000 is a connection problem when it comes
// from elsewhere, and an unreadable update list when it comes from the updater. A code without a
// message of its own, such as 4005, gets the general sentence.
TEST(UpdateStatus, PlainMessagesByCode)
{
    const struct {
        qint64 code;
        bool fromUpdater;
        const char* text;
    } cases[] = {
        { 1000, false, "Couldn't check for updates. Check your internet connection and try again." },
        { 1000, true, "Couldn't read the update list. Try again later." },
        { 1002, true, "Couldn't read the update list. Try again later." },
        { 1003, true, "Move Tandrel to your Applications folder, then check again." },
        { 2001, true, "Couldn't download the new version. Try again later." },
        { 3001, true, "The new version didn't pass its signature check, so it wasn't installed." },
        { 3002, true, "The new version didn't pass its signature check, so it wasn't installed." },
        { 4005, true, "Couldn't check for updates. Try again later." },
    };
    for (const auto& row : cases)
        EXPECT_EQ(UpdateStatus::plainMessage(row.code, row.fromUpdater), row.text) << row.code << " " << row.fromUpdater;
}

TEST(Updates, StatusAnnouncesOnlyAChange)
{
    Updates updates(std::make_shared<FakeUpdater>());
    int changed = 0;
    QObject::connect(&updates, &Updates::statusChanged, [&] { ++changed; });
    updates.setStatus(UpdateStatus::idle());
    updates.setStatus(UpdateStatus::checking());
    updates.setStatus(UpdateStatus::checking());
    updates.setStatus(UpdateStatus::failed("a"));
    updates.setStatus(UpdateStatus::failed("b"));
    // Five calls, three changes: the status starts as idle, so the first call changes nothing, and
    // neither does the second checking. Two failures with different text count as different
    // statuses.
    EXPECT_EQ(changed, 3);
}

// A cycle end follows each outcome and must not overwrite it; it decides the status only while
// that is still checking, as in the last two rows. Code 1001 from the updater means nothing is new
// and ends as up to date, while 1001 from elsewhere is a network failure.
TEST(Updates, ACheckThePersonStartedEndsInItsOutcome)
{
    // Differs from the clock's noon so that two times can be told apart: the up-to-date status
    // carries the clock's, and lastChecked() the updater's.
    const QDateTime later = noon.addSecs(90);
    const struct {
        const char* name;
        std::function<void(FakeUpdater&)> outcome;
        UpdateStatus status;
    } cases[] = {
        { "found", [](FakeUpdater& u) { emit u.foundUpdate("3.0"); emit u.cycleEnded(std::nullopt); },
            UpdateStatus::found("3.0") },
        { "none", [](FakeUpdater& u) { emit u.foundNoUpdate(); emit u.cycleEnded(std::nullopt); },
            UpdateStatus::upToDate(noon) },
        { "abort saying nothing is new",
            [](FakeUpdater& u) { emit u.aborted({ 1001, true }); emit u.cycleEnded(UpdateError { 1001, true }); },
            UpdateStatus::upToDate(noon) },
        { "another abort",
            [](FakeUpdater& u) { emit u.aborted({ 2001, true }); emit u.cycleEnded(UpdateError { 2001, true }); },
            UpdateStatus::failed("Couldn't download the new version. Try again later.") },
        { "network abort", [](FakeUpdater& u) { emit u.aborted({ 1001, false }); emit u.cycleEnded(UpdateError { 1001, false }); },
            UpdateStatus::failed("Couldn't check for updates. Check your internet connection and try again.") },
        { "cycle ends while checking with an error", [](FakeUpdater& u) { emit u.cycleEnded(UpdateError { 1000, true }); },
            UpdateStatus::failed("Couldn't read the update list. Try again later.") },
        { "cycle ends while checking without one", [](FakeUpdater& u) { emit u.cycleEnded(std::nullopt); },
            UpdateStatus::upToDate(noon) },
    };
    for (const auto& row : cases) {
        auto updater = std::make_shared<FakeUpdater>();
        Updates updates(updater, [] { return noon; });
        // Both calls are needed to stand for a check the person started: without the mark the
        // outcome would be ignored, and without the checking status the end of the cycle would
        // have nothing to settle.
        updates.setUserStarted(true);
        updates.setStatus(UpdateStatus::checking());
        // Set before the signals are emitted, as a real check would have its time by the time its
        // cycle ends.
        updater->last = later;
        row.outcome(*updater);
        EXPECT_EQ(updates.status(), row.status) << row.name;
        EXPECT_EQ(updates.lastChecked(), later) << row.name;
    }
}

TEST(Updates, ChecksNobodyStartedLeaveTheStatusAlone)
{
    auto updater = std::make_shared<FakeUpdater>();
    Updates updates(updater, [] { return noon; });
    // Found, aborted and ended without the person's mark: none of them moves the status from idle.
    emit updater->foundUpdate("3.0");
    emit updater->aborted({ 2001, true });
    emit updater->cycleEnded(std::nullopt);
    EXPECT_EQ(updates.status(), UpdateStatus::idle());

    // A person's check counts once: the next background one leaves its outcome standing.
    updates.setUserStarted(true);
    updates.setStatus(UpdateStatus::checking());
    emit updater->foundNoUpdate();
    // The end of the cycle uses up the mark, so version 3.1 below is ignored and the status stays
    // up to date.
    emit updater->cycleEnded(std::nullopt);
    emit updater->foundUpdate("3.1");
    EXPECT_EQ(updates.status(), UpdateStatus::upToDate(noon));
}

// The value is taken from the updater at the start and again when it changes, with one signal for
// the one change.
TEST(Updates, CanCheckMirrorsTheUpdater)
{
    auto updater = std::make_shared<FakeUpdater>();
    Updates updates(updater);
    int changed = 0;
    QObject::connect(&updates, &Updates::canCheckChanged, [&] { ++changed; });
    EXPECT_TRUE(updates.canCheck());
    updater->setCheckable(false);
    EXPECT_FALSE(updates.canCheck());
    EXPECT_EQ(changed, 1);
}
