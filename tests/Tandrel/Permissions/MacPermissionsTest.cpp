#include "Tandrel/Permissions/MacPermissions.h"

#include "MacBridge/AppleTV/BonjourAppleTVNetwork.h"
#include "MacKit/AppControl/AXBackend.h"
#include "Platform/DesktopWorkspace.h"
#include "Platform/MemoryDefaults.h"
#include "Platform/MemoryLocalServices.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "support/AppBundles.h"
#include "support/Await.h"
#include "support/Latch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <map>
#include <mutex>

using namespace tandrel;
using namespace tandrel::test;
using namespace std::chrono_literals;

namespace {

using Answer = AutomationPermission::State;
using State = MacPermissions::State;

// The system's Automation answers: an app that does not run answers that it does not run, else its
// scripted answer; each question is recorded with the thread it was asked on.
class ScriptedAutomation {
public:
    explicit ScriptedAutomation(std::shared_ptr<DesktopWorkspace> desktop)
        : m_desktop(std::move(desktop))
    {
    }

    void answer(const QString& bundleId, Answer answer)
    {
        const std::lock_guard lock(m_lock);
        m_answers[bundleId] = answer;
    }

    struct Question {
        QString bundleId;
        bool ask = false;
        bool onMainThread = false;
    };
    std::vector<Question> questions() const
    {
        const std::lock_guard lock(m_lock);
        return m_questions;
    }

    MacPermissions::Status status()
    {
        return [this](const QString& bundleId, bool ask) {
            const std::lock_guard lock(m_lock);
            m_questions.push_back({ bundleId, ask, QThread::currentThread() == QCoreApplication::instance()->thread() });
            const auto apps = m_desktop->runningApps();
            const bool runs = std::any_of(apps.begin(), apps.end(), [&](const Workspace::App& app) { return app.bundleId == bundleId; });
            if (!runs)
                return Answer::appNotRunning;
            const auto found = m_answers.find(bundleId);
            return found == m_answers.end() ? Answer::notAsked : found->second;
        };
    }

private:
    std::shared_ptr<DesktopWorkspace> m_desktop;
    mutable std::mutex m_lock;
    std::map<QString, Answer> m_answers;
    std::vector<Question> m_questions;
};

// TV runs; Music is installed and does not run. Trust starts withheld.
class MacPermissionsTest : public testing::Test {
protected:
    MacPermissionsTest()
    {
        QFile file(folder.filePath("desktop.json"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"trusted": false, "frontmost": 7, "apps": [
            {"pid": 7, "name": "Finder", "bundleId": "com.apple.finder"},
            {"pid": 50, "name": "TV", "bundleId": "com.apple.TV"}]})");
        file.close();
        EXPECT_TRUE(writeAppBundle(folder.filePath("Applications/Music.app"), QStringLiteral("com.apple.Music")));
        desktop = std::make_shared<DesktopWorkspace>(folder.path(), folder.path());
        automation = std::make_unique<ScriptedAutomation>(desktop);
    }

    std::unique_ptr<MacPermissions> build()
    {
        return std::make_unique<MacPermissions>(MacPermissions::Parts {
            std::make_shared<AXBackend>(desktop, desktop),
            desktop,
            defaults,
            std::make_shared<BonjourAppleTVNetwork>(services),
            automation->status(),
            [this](std::chrono::milliseconds duration, CancellationToken) -> QCoro::Task<bool> {
                waits.push_back(duration);
                if (duringWait)
                    duringWait();
                co_return true;
            },
            QStringLiteral("Tandrel"),
        });
    }

    std::vector<QString> running() const
    {
        std::vector<QString> ids;
        for (const Workspace::App& app : desktop->runningApps())
            ids.push_back(app.bundleId.value_or(QString()));
        return ids;
    }

    QTemporaryDir folder;
    std::shared_ptr<DesktopWorkspace> desktop;
    std::shared_ptr<MemoryDefaults> defaults = std::make_shared<MemoryDefaults>();
    std::shared_ptr<MemoryLocalServices> services = std::make_shared<MemoryLocalServices>();
    std::unique_ptr<ScriptedAutomation> automation;
    std::vector<std::chrono::milliseconds> waits;
    std::function<void()> duringWait;
    ActivityLog log { folder.filePath("support") };
};

TEST_F(MacPermissionsTest, AccessibilityFollowsTrustAndAnAskStaysAskingUntilGranted)
{
    struct Row {
        const char* name;
        bool trustedFirst;
        bool ask;
        bool trustedThen;
        State expected;
    };
    const Row rows[] = {
        { "never asked, granted", false, false, true, State::allowed },
        { "never asked, not trusted", false, false, false, State::notAsked },
        { "allowed, then withdrawn", true, false, false, State::notAsked },
        { "asked, not yet granted", false, true, false, State::asking },
        { "asked, then granted", false, true, true, State::allowed },
        { "allowed, asked again, withdrawn", true, true, false, State::asking },
    };
    for (const Row& row : rows) {
        desktop->setTrusted(row.trustedFirst);
        auto permissions = build();
        permissions->refresh();
        const int requests = desktop->trustRequests();
        if (row.ask) {
            permissions->askAccessibility();
            EXPECT_EQ(permissions->accessibility(), State::asking) << row.name;
            EXPECT_EQ(desktop->trustRequests(), requests + 1) << row.name;
            // Asking changes nothing that the trust query answers.
            EXPECT_EQ(desktop->isTrusted(), row.trustedFirst) << row.name;
        }
        desktop->setTrusted(row.trustedThen);
        permissions->refresh();
        EXPECT_EQ(permissions->accessibility(), row.expected) << row.name;
    }
}

TEST_F(MacPermissionsTest, AStateNotifiesOnlyWhenItChanges)
{
    auto permissions = build();
    int changes = 0;
    QObject::connect(permissions.get(), &MacPermissions::accessibilityChanged, [&] { ++changes; });
    QObject::connect(permissions.get(), &MacPermissions::automationChanged, [&] { ++changes; });
    permissions->refresh();
    permissions->refresh();
    EXPECT_EQ(changes, 0);
    permissions->askAccessibility();
    permissions->askAccessibility();
    EXPECT_EQ(changes, 1);
}

TEST_F(MacPermissionsTest, AutomationFromTheMediaAppsAnswersWithTheLastDefiniteOneStandingInForAQuitApp)
{
    struct Row {
        const char* name;
        Answer music;
        Answer tv;
        std::optional<bool> storedBefore;
        State expected;
        std::optional<bool> storedAfter;
    };
    const Row rows[] = {
        { "both allowed", Answer::allowed, Answer::allowed, std::nullopt, State::allowed, true },
        { "one refused", Answer::allowed, Answer::denied, true, State::denied, false },
        { "a refusal beats a missing app", Answer::appNotRunning, Answer::denied, true, State::denied, false },
        { "one never asked", Answer::allowed, Answer::notAsked, true, State::notAsked, true },
        { "an unknown answer counts as never asked", Answer::unknown, Answer::allowed, false, State::notAsked, false },
        { "both quit after both were allowed", Answer::appNotRunning, Answer::appNotRunning, true, State::allowed, true },
        { "one quit, never allowed before", Answer::allowed, Answer::appNotRunning, std::nullopt, State::notAsked, std::nullopt },
        { "one quit after a refusal", Answer::appNotRunning, Answer::allowed, false, State::notAsked, false },
    };
    for (const Row& row : rows) {
        std::vector<std::pair<QString, bool>> asked;
        const std::map<QString, Answer> answers { { "com.apple.Music", row.music }, { "com.apple.TV", row.tv } };
        MacPermissions permissions(MacPermissions::Parts {
            std::make_shared<AXBackend>(desktop, desktop), desktop, defaults, nullptr,
            [&](const QString& bundleId, bool ask) {
                asked.emplace_back(bundleId, ask);
                return answers.at(bundleId);
            },
            {}, QStringLiteral("Tandrel") });
        if (row.storedBefore)
            defaults->setValue(MacPermissions::automationAllowedKey, *row.storedBefore);
        else
            defaults->remove(MacPermissions::automationAllowedKey);

        EXPECT_EQ(permissions.checkAutomation(false), row.expected) << row.name;
        EXPECT_EQ(defaults->boolValue(MacPermissions::automationAllowedKey), row.storedAfter) << row.name;
        // Notes is no media app: only Music and TV are asked, in that order.
        EXPECT_EQ(asked, (std::vector<std::pair<QString, bool>> { { "com.apple.Music", false }, { "com.apple.TV", false } })) << row.name;
    }
}

TEST_F(MacPermissionsTest, TheLocalNetworkQuestionEndsAskedAndARestartStillKnowsIt)
{
    auto permissions = build();
    std::vector<State> seen;
    QObject::connect(permissions.get(), &MacPermissions::localNetworkChanged, [&] { seen.push_back(permissions->localNetwork()); });
    awaitTask(permissions->askLocalNetwork());
    EXPECT_EQ(seen, (std::vector<State> { State::asking, State::asked }));
    EXPECT_EQ(services->browses(), QList<std::chrono::milliseconds> { 1000ms });
    EXPECT_EQ(defaults->boolValue(MacPermissions::localNetworkAskedKey), true);

    auto restarted = build();
    EXPECT_EQ(restarted->localNetwork(), State::notAsked);
    restarted->refresh();
    EXPECT_EQ(restarted->localNetwork(), State::asked);
}

TEST_F(MacPermissionsTest, AnAppThatIsNotRunningIsStartedHiddenAskedAfterTheWaitAndQuitAgain)
{
    automation->answer("com.apple.Music", Answer::denied);
    automation->answer("com.apple.TV", Answer::allowed);
    auto permissions = build();
    permissions->refresh();
    ASSERT_EQ(permissions->automation(), State::notAsked);
    std::vector<QString> runningDuringWait;
    std::optional<qint64> frontDuringWait;
    duringWait = [&] {
        runningDuringWait = running();
        frontDuringWait = desktop->frontmostPid();
        // The rows' refresh goes on meanwhile and leaves the request's state alone.
        permissions->refresh();
        EXPECT_EQ(permissions->automation(), State::asking);
    };

    awaitTask(permissions->requestAutomation(log));

    EXPECT_EQ(runningDuringWait, (std::vector<QString> { "com.apple.finder", "com.apple.TV", "com.apple.Music" }));
    EXPECT_EQ(frontDuringWait, 7);
    EXPECT_EQ(waits, std::vector<std::chrono::milliseconds> { 2000ms });
    // Music quits again; TV, which was running already, stays.
    EXPECT_EQ(running(), (std::vector<QString> { "com.apple.finder", "com.apple.TV" }));

    std::vector<std::pair<QString, bool>> asks;
    for (const auto& question : automation->questions()) {
        if (question.ask) {
            asks.emplace_back(question.bundleId, question.onMainThread);
        } else {
            EXPECT_TRUE(question.onMainThread);
        }
    }
    EXPECT_EQ(asks, (std::vector<std::pair<QString, bool>> { { "com.apple.Music", false }, { "com.apple.TV", false } }));

    EXPECT_EQ(permissions->automation(), State::denied);
    EXPECT_EQ(defaults->boolValue(MacPermissions::automationAllowedKey), false);
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries().front().kind, ActivityLog::Kind::setting);
    EXPECT_EQ(log.entries().front().text,
        "Music: macOS doesn't let Tandrel control Music. Allow it in System Settings, Privacy & Security, Automation.");
}

TEST_F(MacPermissionsTest, TheRequestEndsWithWhatAllAnswersTogetherSay)
{
    struct Row {
        const char* name;
        Answer music;
        Answer tv;
        State expected;
        bool stored;
        std::vector<QString> logged;
        QString note;
    };
    const Row rows[] = {
        { "both allowed", Answer::allowed, Answer::allowed, State::allowed, true, {}, {} },
        { "TV refused", Answer::allowed, Answer::denied, State::denied, false,
            { "TV app: macOS doesn't let Tandrel control TV. Allow it in System Settings, Privacy & Security, Automation." }, {} },
        { "one undecided", Answer::allowed, Answer::unknown, State::notAsked, false, {}, "This Mac couldn't ask macOS about TV." },
        { "none answered", Answer::unknown, Answer::notAsked, State::notAsked, false, {},
            "This Mac couldn't ask macOS about Music and TV." },
    };
    for (const Row& row : rows) {
        automation->answer("com.apple.Music", row.music);
        automation->answer("com.apple.TV", row.tv);
        log.clear();
        auto permissions = build();
        awaitTask(permissions->requestAutomation(log));
        EXPECT_EQ(permissions->automation(), row.expected) << row.name;
        EXPECT_EQ(defaults->boolValue(MacPermissions::automationAllowedKey), row.stored) << row.name;
        std::vector<QString> texts;
        for (const auto& entry : log.entries())
            texts.push_back(entry.text);
        EXPECT_EQ(texts, row.logged) << row.name;
        EXPECT_EQ(permissions->automationNote(), row.note) << row.name;
    }
}

TEST_F(MacPermissionsTest, TheRequestSaysWhichMediaAppsAreNotOnThisMac)
{
    automation->answer("com.apple.TV", Answer::allowed);
    QDir(folder.filePath("Applications/Music.app")).removeRecursively();
    auto permissions = build();
    int notes = 0;
    QObject::connect(permissions.get(), &MacPermissions::automationNoteChanged, [&] { ++notes; });
    awaitTask(permissions->requestAutomation(log));
    EXPECT_EQ(permissions->automation(), State::notAsked);
    EXPECT_EQ(permissions->automationNote(), "Music isn't on this Mac.");
    EXPECT_EQ(notes, 1);
    EXPECT_TRUE(log.entries().empty());

    // Gone from the desktop too, TV is missing as well; a later request says it afresh.
    desktop->terminate(50);
    awaitTask(permissions->requestAutomation(log));
    EXPECT_EQ(permissions->automationNote(), "Music and TV aren't on this Mac.");
}

TEST_F(MacPermissionsTest, PermissionsGoneDuringTheWaitAreNotTouchedAgain)
{
    Latch latch;
    auto permissions = std::make_unique<MacPermissions>(MacPermissions::Parts {
        std::make_shared<AXBackend>(desktop, desktop), desktop, defaults, std::make_shared<BonjourAppleTVNetwork>(services),
        automation->status(),
        [&latch](std::chrono::milliseconds, CancellationToken) -> QCoro::Task<bool> {
            co_await latch.wait();
            co_return true;
        },
        QStringLiteral("Tandrel") });
    automation->answer("com.apple.Music", Answer::denied);
    QCoro::Task<void> request = permissions->requestAutomation(log);
    ASSERT_EQ(latch.waiting.size(), 1u);
    permissions.reset();
    latch.open();
    awaitTask(std::move(request));
    EXPECT_TRUE(log.entries().empty());
    EXPECT_EQ(running(), (std::vector<QString> { "com.apple.finder", "com.apple.TV" }));
}

} // namespace
