#include "Platform/MemoryDefaults.h"
#include "Platform/MemoryUrlOpener.h"
#include "Tandrel/Bridge/BridgeGlue.h"
#include "Tandrel/Kit/AppleAppIcon.h"
#include "Tandrel/Kit/ConnectionBadgeModel.h"
#include "Tandrel/Kit/PrivacySettings.h"
#include "Tandrel/Kit/SettingsTab.h"
#include "Tandrel/Kit/ThisMacName.h"
#include "Tandrel/Settings/CaptureName.h"
#include "support/AppBundles.h"
#include "support/WindowHarness/WindowHarness.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;
using namespace std::chrono_literals;

namespace {

// A workspace with a table of installed bundles that counts how often it is asked for one.
class CountingWorkspace : public Workspace {
public:
    std::vector<App> runningApps() const override { return {}; }
    std::optional<qint64> frontmostPid() const override { return std::nullopt; }
    bool terminate(qint64) override { return false; }
    bool isTrusted() const override { return true; }
    void requestTrust() override { }
    std::optional<QString> globalDefault(const QString&) const override { return std::nullopt; }
    QStringList applicationFolders() const override { return {}; }
    std::optional<QString> applicationPath(const QString& bundleId) const override
    {
        // Counted before the lookup, so a bundle that isn't found counts too. A new key starts at
        // zero, which makes the first request 1.
        ++asked[bundleId];
        const auto found = installed.find(bundleId);
        return found == installed.end() ? std::nullopt : std::optional<QString>(found->second);
    }
    std::optional<qint64> launch(const QString&) override { return std::nullopt; }
    std::optional<qint64> launchHidden(const QString&) override { return std::nullopt; }

    std::map<QString, QString> installed;
    // Mutable because applicationPath() is const yet has to count.
    mutable std::map<QString, int> asked;
};

// Bundle identifiers no app on this machine has.
QString freshBundleID()
{
    // A fresh UUID as 32 hex digits, without braces or dashes, keeps the identifier to letters,
    // digits and dots.
    return QStringLiteral("com.example.") + QUuid::createUuid().toString(QUuid::Id128);
}

} // namespace

TEST(ConnectionBadge, WordsAndTonesFollowTheBridgeState)
{
    struct Row {
        BridgeGlue::State state;
        const char* word;
        const char* tone;
    };
    for (const Row& row : std::initializer_list<Row> {
             { BridgeGlue::State::notConfigured, "Can't connect in this version", "neutral" },
             { BridgeGlue::State::unpaired, "Not connected", "neutral" },
             { BridgeGlue::State::offline, "Offline, retrying", "warn" },
             { BridgeGlue::State::connecting, "Connecting", "accent" },
             { BridgeGlue::State::online, "Connected", "ok" } }) {
        SCOPED_TRACE(row.word);
        // A new badge for each row, so no word or tone can be left over from the state before.
        ConnectionBadgeModel badge;
        badge.setState(static_cast<int>(row.state));
        EXPECT_EQ(badge.word(), QString::fromUtf8(row.word));
        EXPECT_EQ(badge.tone(), QLatin1String(row.tone));
    }
}

TEST(PrivacySettings, OpensEachPaneAtTheSecurityPreferenceWithItsAnchorAppended)
{
    MemoryUrlOpener opener;
    const std::vector<std::pair<PrivacyPane, QString>> rows {
        { PrivacyPane::accessibility, "Privacy_Accessibility" },
        { PrivacyPane::screenCapture, "Privacy_ScreenCapture" },
        { PrivacyPane::automation, "Privacy_Automation" },
        { PrivacyPane::allFiles, "Privacy_AllFiles" },
    };
    for (const auto& [pane, anchor] : rows)
        openPrivacySettings(opener, pane);
    // Stops here on a wrong count, as the loop below indexes both lists by the same position.
    ASSERT_EQ(opener.opened().size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(opener.opened()[i].first.toString(),
            "x-apple.systempreferences:com.apple.preference.security?" + rows[i].second);
    }
    // An opener that refuses changes nothing and throws nothing.
    opener.failOpening(QUrl(privacySettingsAddress(PrivacyPane::automation)));
    openPrivacySettings(opener, PrivacyPane::automation);
    // The refused address is still recorded as an attempt: four panes and one more make five.
    EXPECT_EQ(opener.opened().size(), rows.size() + 1);
}

// Covers nothing stored, a known tab, an unknown word, a known word in the wrong case and a value
// that isn't text. Only the exact lower-case word selects its tab.
TEST(SettingsTab, AStoredTextThatIsNoTabReadsAsGeneral)
{
    MemoryDefaults defaults;
    EXPECT_EQ(SettingsTabs::stored(defaults), SettingsTab::general);
    for (const auto& [stored, tab] : std::vector<std::pair<QVariant, SettingsTab>> {
             { QStringLiteral("connection"), SettingsTab::connection },
             { QStringLiteral("x"), SettingsTab::general },
             { QStringLiteral("Connection"), SettingsTab::general },
             { true, SettingsTab::general } }) {
        defaults.setValue(SettingsTabs::key, stored);
        EXPECT_EQ(SettingsTabs::stored(defaults), tab) << qPrintable(stored.toString());
    }
}

TEST(ThisMacName, TheChosenNameTrimmedAndCutElseTheHostName)
{
    MemoryDefaults defaults;
    EXPECT_EQ(thisMacName(defaults, QStringLiteral("studio-mac")), "studio-mac");
    // Spaces alone trim to nothing, which counts as no chosen name.
    defaults.setValue(CaptureName::key, QStringLiteral("   "));
    EXPECT_EQ(thisMacName(defaults, QStringLiteral("studio-mac")), "studio-mac");
    // Trimming comes before cutting: 2 spaces, 45 letters and 1 space trim to 45 letters, then cut
    // to 40. Cutting first would keep the 2 spaces and leave only 38 letters.
    defaults.setValue(CaptureName::key, QStringLiteral("  ") + QString(45, QLatin1Char('m')) + QStringLiteral(" "));
    EXPECT_EQ(thisMacName(defaults, QStringLiteral("studio-mac")), QString(40, QLatin1Char('m')));
}

// Uses three bundles: one with an icon, one that is installed without an icon and one that isn't
// installed. Only a found icon is remembered, so an app installed or given its icon later can
// still be picked up.
TEST(AppleAppIcon, AnInstalledAppIsAskedForOnceAndAMissingOneEveryTime)
{
    QTemporaryDir folder;
    const QString installed = freshBundleID();
    const QString iconless = freshBundleID();
    const QString missing = freshBundleID();
    CountingWorkspace workspace;
    const QString bundle = folder.filePath("Fixture.app");
    ASSERT_TRUE(writeAppBundle(bundle, installed));
    // QImage::save() doesn't create folders, so the Resources folder has to exist before the
    // picture is written.
    ASSERT_TRUE(QDir().mkpath(bundle + "/Contents/Resources"));
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(bundle + "/Contents/Resources/AppIcon.png"));
    workspace.installed[installed] = bundle;
    ASSERT_TRUE(writeAppBundle(folder.filePath("Bare.app"), iconless));
    workspace.installed[iconless] = folder.filePath("Bare.app");

    AppleAppIcons icons(workspace);
    for (int round = 0; round < 3; ++round) {
        const auto icon = icons.image(installed);
        // Must stop the test when empty, because the next line dereferences the icon.
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->pixelColor(4, 4), QColor(Qt::red));
        EXPECT_FALSE(icons.image(missing));
        EXPECT_FALSE(icons.image(iconless));
    }
    // Three rounds ask once for the cached icon but three times for each of the other two, so
    // finding a bundle isn't enough to end the lookups.
    EXPECT_EQ(workspace.asked[installed], 1);
    EXPECT_EQ(workspace.asked[missing], 3);
    EXPECT_EQ(workspace.asked[iconless], 3);
}

TEST(AppleAppIcon, ServicesWithoutAnAppHaveNoIcon)
{
    const auto& table = AppleAppIcon::serviceBundleIDs();
    // The fixed size makes adding or dropping a service a deliberate change here as well.
    EXPECT_EQ(table.size(), 10u);
    EXPECT_FALSE(table.contains(AppleService::appletv));
    EXPECT_FALSE(table.contains(AppleService::alarms));
    EXPECT_EQ(table.at(AppleService::messages), "com.apple.MobileSMS");
    EXPECT_EQ(table.at(AppleService::airdrop), "com.apple.finder.Open-AirDrop");
}

// The settings window is already open on the general tab before the click, so the test can see
// both that it is reused and that it changes tab.
TEST(SettingsButton, StoresTheTabOpensTheWindowThenRaisesItAndAnOpenWindowFollows)
{
    WindowHarness harness;
    QQuickWindow* settings = harness.open("settings");
    ASSERT_NE(settings, nullptr) << qPrintable(harness.errors());
    EXPECT_EQ(settings->property("tab").toString(), "general");
    settings->setProperty("objectName", QStringLiteral("SettingsWindow")); // any case

    // The button is loaded on its own, apart from the settings window, and names the tab it should
    // open.
    QQuickItem* button = harness.load(R"(
        SettingsButton {
            objectName: "button"
            tab: "connection"
            width: 80
            height: 30
        })", 100, 40);
    ASSERT_NE(button, nullptr) << qPrintable(harness.errors());
    // Empty until the first activation, and then kept, so later activations can't hide a first one
    // that came too early.
    std::optional<bool> raisedBefore;
    harness.onActivation([&] {
        // Raising comes after the tab is stored and the window is open.
        if (!raisedBefore)
            raisedBefore = harness.defaults().stringValue("settings.tab") == QStringLiteral("connection")
                && harness.router().window("settings") && harness.router().window("settings")->isVisible();
    });
    WindowHarness::click(button);

    EXPECT_EQ(harness.defaults().stringValue("settings.tab"), QStringLiteral("connection"));
    // An empty optional doesn't equal true, so this also fails if nothing was ever activated.
    EXPECT_EQ(raisedBefore, true);
    // Raising is scheduled three times, at once and after two growing delays, and the exact list
    // is checked.
    EXPECT_EQ(harness.scheduled(), (std::vector<std::chrono::milliseconds> { 0ms, 120ms, 450ms }));
    EXPECT_EQ(harness.router().window("settings"), settings); // raised, not built again
    // The open window takes up the stored tab without being closed or loaded again.
    EXPECT_EQ(settings->property("tab").toString(), "connection");
}
