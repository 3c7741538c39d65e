/*
 * Drives the Files pane through a scripted folder dialog and checks that the shared folders in the
 * model, the items drawn in the pane and the activity log agree. A test queues the person's answer
 * before it opens the dialog, by the model's add() or by a click, then reads the result back. The
 * fixture builds a new harness for each test, so folders, decisions and log lines don't carry
 * over. The last test opens the whole main window instead, because the toolbar button lives there
 * and not in the pane.
 */
#include "DeviceBridge/Model/JobKind.h"
#include "MacBridge/AppControl/MacAlwaysAllowStore.h"
#include "MacBridge/Files/FolderGrants.h"
#include "MacKit/Files/FileAccess.h"
#include "Platform/MemoryKeychain.h"
#include "Platform/ObservableDefaults.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/Panes/FilesPaneModel.h"
#include "Tandrel/Texts/UserMessage.h"
#include "Tandrel/Windows/MainWindowModel.h"
#include "support/LockedKeychain.h"
#include "support/WindowHarness/WindowHarness.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// The Files pane drawn on its own over the harness's model, whose home is the harness's folder.
class FilesPaneTest : public testing::Test {
protected:
    // The options must arrive at construction: the harness takes them as it is built, and the pane
    // is loaded right after, so a derived fixture can't swap a part in later.
    explicit FilesPaneTest(WindowHarness::Options options = {})
        : harness(std::move(options))
    {
        pane = harness.load("FilesPane { width: 720; height: 640 }", 720, 640);
    }
    // A constructor can't use ASSERT, which returns from the function, so the load is checked
    // here. A failure in SetUp skips the test body, which would otherwise use a null pane.
    void SetUp() override { ASSERT_NE(pane, nullptr) << qPrintable(harness.errors()); }

    FilesPaneModel* files() const { return pane->property("model").value<FilesPaneModel*>(); }
    // The person picks this folder, or cancels with none.
    void pick(std::optional<QString> path)
    {
        // The answer has to be queued before add() asks for it. An empty optional stands for
        // Cancel.
        harness.dialogs().choices.push_back(std::move(path));
        files()->add();
        WindowHarness::wait(0);
    }
    // Creates the folder with its missing parents and returns its canonical path. Tests compare
    // this with what the model stores, so a link somewhere above the harness's folder can't make
    // equal folders look different.
    QString made(const QString& name) const
    {
        const QString path = harness.folder() + u'/' + name;
        EXPECT_TRUE(QDir().mkpath(path));
        return FileAccess::canonical(path);
    }
    QStringList lines()
    {
        QStringList texts;
        // The log keeps its newest entry at the front, so prepending gives the lines in the order
        // they happened.
        for (const auto& entry : harness.model().log().entries())
            texts.prepend(ActivityLog::toWire(entry.kind) + ": " + entry.text);
        return texts;
    }
    QString notice() const
    {
        QQuickItem* shown = WindowHarness::find(pane, "filesNotice");
        // A missing notice and a hidden one both read as empty text, so comparing with "" covers
        // either.
        return shown && shown->isVisible() ? WindowHarness::find(shown, "noticeText")->property("text").toString() : QString();
    }
    QStringList listed() const
    {
        QStringList paths;
        for (QQuickItem* row : WindowHarness::findAll(pane, "folderPath"))
            paths << row->property("text").toString();
        return paths;
    }

    // Owns the model, the dialogs and the temporary folder that the helpers above read; pane is a
    // plain pointer that the fixture doesn't delete.
    WindowHarness harness;
    QQuickItem* pane = nullptr;
};

// The same pane over a keychain that is locked, so storing a shared folder throws.
class LockedFilesPaneTest : public FilesPaneTest {
protected:
    LockedFilesPaneTest()
        : FilesPaneTest(WindowHarness::Options { .keychain = std::make_shared<LockedKeychain>() })
    {
    }
};

} // namespace

// All three picks go through one pane, so each refusal must also replace the reason left by the
// one before.
TEST_F(FilesPaneTest, AFolderThatMayNotBeSharedShowsWhyAndSharesNothing)
{
    const struct {
        QString folder;
        QString reason;
    } cases[] = {
        { "/", "Pick a smaller folder. Sharing the whole disk would share everything." },
        { harness.folder(), "Pick a smaller folder. Sharing your whole home folder would share everything." },
        { "/usr/share", "/usr/share is part of the system and can't be shared with your AI agent." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        pick(c.folder);
        EXPECT_EQ(files()->error(), c.reason);
        EXPECT_EQ(notice(), c.reason);
        EXPECT_EQ(WindowHarness::find(WindowHarness::find(pane, "filesNotice"), "noticeIcon")->property("name"), "exclamationmark.triangle");
        // After the rows, above the section's footer.
        QQuickItem* section = WindowHarness::find(pane, "sharedFolders");
        QQuickItem* card = WindowHarness::find(section, "card");
        // Looks the notice up again on each call and measures it in the section's coordinates, so
        // the wait below polls its present place, not one taken before the layout.
        const auto top = [&] { return WindowHarness::find(pane, "filesNotice")->mapToItem(section, QPointF()).y(); };
        // The column places the notice at its next layout pass.
        EXPECT_TRUE(WindowHarness::waitFor([&] { return top() >= card->y() + card->height(); })) << top();
        EXPECT_LT(top(), WindowHarness::find(section, "sectionFooter")->y());
    }
    EXPECT_TRUE(harness.model().folders().all().isEmpty());
    EXPECT_EQ(lines(), QStringList());
    Dialogs::Panel folderPanel;
    folderPanel.prompt = "Share with your AI agent";
    // One panel per pick, refused or not. The assertion also guards front() below.
    ASSERT_EQ(harness.dialogs().panels.size(), 3u);
    // Compares the whole panel, so an option set beyond the prompt fails here too.
    EXPECT_EQ(harness.dialogs().panels.front(), folderPanel);
}

// Picks a link first and its target second: both come down to the same canonical path, so the
// folder is stored once, yet each pick writes its own log line.
TEST_F(FilesPaneTest, AFolderIsListedAndLoggedInItsCanonicalFormEachTimeItIsShared)
{
    const QString real = made("real/Projects");
    ASSERT_TRUE(QFile::link(real, harness.folder() + "/Linked"));
    pick(harness.folder() + "/Linked");
    EXPECT_EQ(files()->error(), "");
    EXPECT_EQ(listed(), QStringList { real });
    pick(real);
    EXPECT_EQ(harness.model().folders().all(), QStringList { real }) << "kept once";
    EXPECT_EQ(lines(), (QStringList { "setting: Shared the folder " + real, "setting: Shared the folder " + real }));

    // A long path stays on one line with its middle cut, and shows whole in its tooltip.
    const QString deep = made(QString(40, u'a') + "/" + QString(40, u'b') + "/" + QString(40, u'c') + "/end");
    // Below the harness's folder this path alone has 40 + 1 + 40 + 1 + 40 + 4 = 126 characters,
    // meant to be too long for a pane 720 wide.
    pick(deep);
    ASSERT_EQ(listed().size(), 2);
    QQuickItem* path = WindowHarness::findAll(pane, "folderPath").at(0);
    EXPECT_EQ(path->property("text"), deep);
    EXPECT_EQ(path->property("maximumLineCount"), 1);
    EXPECT_EQ(path->property("elide").toInt(), Qt::ElideMiddle);
    // Shows that the path really was cut; the elide mode alone would hold for a short path as
    // well.
    EXPECT_TRUE(path->property("truncated").toBool());
}

TEST_F(FilesPaneTest, CancellingSharesNothingAndLeavesTheNoticeCleared)
{
    // A refusal comes first so that there is a notice for the cancelled pick to clear.
    pick("/");
    ASSERT_NE(notice(), "");
    pick(std::nullopt);
    EXPECT_EQ(files()->error(), "");
    EXPECT_EQ(notice(), "");
    EXPECT_TRUE(harness.model().folders().all().isEmpty());
    EXPECT_EQ(lines(), QStringList());
}

TEST_F(LockedFilesPaneTest, ASwitchStoreThatFailsShowsItsMessageAndLogsNothing)
{
    const QString folder = made("Projects");
    QString expected;
    try {
        // Takes the expected text from the exception the store itself throws, so the test doesn't
        // repeat its wording. This failed attempt must leave no folder behind either, as the
        // checks at the end show.
        harness.model().folders().add(folder);
    } catch (...) {
        expected = userMessage(std::current_exception(), harness.model().appName());
    }
    // Fails if add() did not throw: expected would still be empty, and the comparison below would
    // then pass with no notice shown.
    ASSERT_NE(expected, "");
    pick(folder);
    EXPECT_EQ(notice(), expected);
    EXPECT_TRUE(harness.model().folders().all().isEmpty());
    EXPECT_EQ(lines(), QStringList());
}

TEST_F(FilesPaneTest, StopSharingWithdrawsTheFolderAndItsDecisionsInOrder)
{
    const QString kept = made("B");
    const QString stopped = made("A");
    pick(kept);
    pick(stopped);
    MacAlwaysAllowStore& allowed = harness.model().alwaysAllowed();
    // Two decisions for the folder to be stopped and one for the other, so the test can tell
    // removal by folder from removal by kind or of the whole list.
    allowed.add(JobKind::macFilesList, stopped);
    allowed.add(JobKind::macFilesRead, stopped);
    allowed.add(JobKind::macFilesList, kept);

    files()->refreshed(); // as a change in the pane would, so the section reads the new decisions
    ASSERT_EQ(WindowHarness::findAll(pane, "allowedRow").size(), 3u);
    QStringList happened;
    // The observers are connected only now, so the writes and log lines of the setup above stay
    // out of the recorded order.
    QObject::connect(&harness.model().observableDefaults(), &ObservableDefaults::changed, pane,
        [&](const QString& key) { happened << "write " + key; });
    QObject::connect(&harness.model().log(), &ActivityLog::entriesChanged, pane,
        [&] { happened << "log " + harness.model().log().entries().front().text; });
    QObject::connect(files(), &FilesPaneModel::refreshed, pane, [&] { happened << "refresh"; });
    QQuickItem* button = nullptr;
    for (QQuickItem* row : WindowHarness::findAll(pane, "folderRow")) {
        // Finds the button by its row's path, so the test doesn't depend on the order of the rows.
        if (WindowHarness::find(row, "folderPath")->property("text") == stopped)
            button = WindowHarness::find(row, "stopSharing");
    }
    ASSERT_NE(button, nullptr);
    WindowHarness::click(button);

    const QStringList order { "write " + FolderGrants::defaultsKey, "write " + MacAlwaysAllowStore::indexKey,
        "log Stopped sharing the folder " + stopped,
        // With app control off the model drops the app decisions: its first step.
        "write " + MacAlwaysAllowStore::indexKey, "refresh" };
    // Joined into one text, so a failure prints the whole sequence and not just the first
    // difference.
    EXPECT_EQ(happened.join('\n').toStdString(), order.join('\n').toStdString());
    EXPECT_EQ(listed().join(' ').toStdString(), kept.toStdString());
    // The folder's rows leave the pane's always-allowed list.
    const auto allowedRows = [&] {
        QStringList labels;
        for (QQuickItem* row : WindowHarness::findAll(pane, "allowedRow"))
            labels << WindowHarness::find(row, "line0")->property("text").toString();
        return labels.join('\n').toStdString();
    };
    // Waits because the rows may follow the refresh a moment later. Of the three rows only the one
    // for B remains.
    EXPECT_TRUE(WindowHarness::waitFor([&] { return allowedRows() == "See what is in B without asking"; })) << allowedRows();
    QStringList decisions;
    for (const auto& entry : allowed.all())
        decisions << entry.first.rawValue + " " + entry.second;
    // The store must agree with the pane: one decision is left, with its kind and folder
    // unchanged.
    EXPECT_EQ(decisions.join('\n').toStdString(), (JobKind::macFilesList.rawValue + " " + kept).toStdString());
    EXPECT_EQ(files()->error(), "");
}

TEST_F(FilesPaneTest, WithNoFolderItsOwnRowOffersToAddOne)
{
    QQuickItem* none = WindowHarness::find(pane, "noFolders");
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->isVisible());
    EXPECT_EQ(WindowHarness::find(none, "line0")->property("text"), "No folders shared");
    EXPECT_EQ(WindowHarness::find(none, "line1")->property("text"), "Your AI agent can't see any of your files.");
    // Queued before the click, since here the button opens the dialog in place of pick().
    harness.dialogs().choices.push_back(made("Projects"));
    WindowHarness::click(WindowHarness::find(none, "addFolder"));
    ASSERT_TRUE(WindowHarness::waitFor([&] { return listed().size() == 1; }));
    EXPECT_TRUE(WindowHarness::findAll(pane, "noFolders").empty()) << "the folder's row in its place";
}

TEST(FilesPaneInTheWindow, TheToolbarButtonSharesAFolder)
{
    WindowHarness harness;
    harness.defaults().setValue("onboarding.done", true);
    QQuickWindow* window = harness.open("main");
    ASSERT_NE(window, nullptr) << qPrintable(harness.errors());
    window->property("navigation").value<MainWindowModel*>()->go(PaneMap::Destination::files);
    QQuickItem* button = nullptr;
    // The predicate also assigns the button, so the item that ended the wait is the one used
    // below.
    ASSERT_TRUE(WindowHarness::waitFor([&] { return (button = WindowHarness::find(window, "addFolderToolbar")) != nullptr; }));
    EXPECT_EQ(button->parentItem(), WindowHarness::find(window, "paneToolbar"));
    ASSERT_TRUE(QDir().mkpath(harness.folder() + "/Projects"));
    harness.dialogs().choices.push_back(harness.folder() + "/Projects");
    WindowHarness::click(button);
    // Checks only the number of folders, so the path needs no canonical form here.
    ASSERT_TRUE(WindowHarness::waitFor([&] { return harness.model().folders().all().size() == 1; }));
    window->property("navigation").value<MainWindowModel*>()->go(PaneMap::Destination::scripts);
    ASSERT_TRUE(WindowHarness::waitFor([&] { return WindowHarness::find(window, "addFolderToolbar") == nullptr; }))
        << "the pane's items leave with it";
}
