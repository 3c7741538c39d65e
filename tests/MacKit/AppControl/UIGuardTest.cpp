/*
 * Checks which apps a UIGuard refuses to control and what kind of app or field it takes something
 * for. The guard is built with an optional own bundle id, and refusal() returns either the full
 * sentence to show or nothing when the app is allowed. The questions about browsers, system sheets
 * and secure fields are static, so they do not depend on that id. The expected sentences are
 * compared word for word, so a change of wording in the guard has to be made here too.
 */
#include "MacKit/AppControl/UIGuard.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;

namespace {

// The process id is 40 throughout, so a different outcome can only come from the name or the
// bundle id.
UIApp app(const QString& name, std::optional<QString> bundleId = std::nullopt)
{
    return { name, std::move(bundleId), 40 };
}

} // namespace

TEST(UIGuard, refusesProtectedAndCommandRunningApps)
{
    const QString own = u"Your AI agent can't control this app itself. Its settings and approvals are only for you, on this Mac."_s;
    // Some rows pin an order of checks. An app named Terminal with the keychain bundle id is
    // refused as Keychain Access, so the bundle id is looked up before the name. Names must match
    // whole: Keeper is refused, Keeper Notes is not.
    struct Case {
        const char* name;
        // The own id matches itself in any letter case, or as a prefix followed by a dot. With
        // app.tandrel.mac, app.tandrel.mac.helper counts as this app, but app.tandrel.macro gets
        // only the general Tandrel refusal.
        std::optional<QString> ownBundleId;
        UIApp app;
        // nullopt means the app may be controlled.
        std::optional<QString> refusal;
    } cases[] = {
        { "a command runner in any letter case", {}, app(u"Terminal"_s, u"com.apple.Terminal"_s),
            u"Terminal runs commands, so your AI agent never controls it."_s },
        { "a command runner by its name, blanks kept", {}, app(u" Code "_s),
            u" Code  runs commands, so your AI agent never controls it."_s },
        { "a JetBrains prefix", {}, app(u"PyCharm"_s, u"com.jetbrains.pycharm"_s),
            u"a JetBrains IDE runs commands, so your AI agent never controls it."_s },
        { "the old settings", {}, app(u"Prefs"_s, u"com.apple.systempreferences"_s), u"System Settings is never controlled by your AI agent."_s },
        { "the new settings", {}, app(u"Prefs"_s, u"com.apple.Settings"_s), u"System Settings is never controlled by your AI agent."_s },
        { "a password manager by name", {}, app(u"Keeper"_s, u"com.example.keeper"_s), u"Keeper is never controlled by your AI agent."_s },
        { "a name that only starts like one", {}, app(u"Keeper Notes"_s), std::nullopt },
        { "an ordinary app", {}, app(u"Notes"_s, u"com.apple.Notes"_s), std::nullopt },
        { "this app", u"app.tandrel.mac"_s, app(u"Tandrel"_s, u"APP.Tandrel.Mac"_s), own },
        { "this app's helper", u"app.tandrel.mac"_s, app(u"Helper"_s, u"app.tandrel.mac.helper"_s), own },
        { "only after a dot", u"app.tandrel.mac"_s, app(u"Macro"_s, u"app.tandrel.macro"_s), u"Tandrel is never controlled by your AI agent."_s },
        { "the product's other apps without an own id", {}, app(u"Home"_s, u"app.tandrel.home"_s), u"Tandrel is never controlled by your AI agent."_s },
        { "an empty own id matches nothing", u""_s, app(u"Notes"_s, u"com.apple.Notes"_s), std::nullopt },
        { "a name under a table row", {}, app(u"Terminal"_s, u"com.apple.keychainaccess"_s), u"Keychain Access is never controlled by your AI agent."_s },
    };
    for (const Case& c : cases)
        EXPECT_EQ(UIGuard(c.ownBundleId).refusal(c.app), c.refusal) << c.name;
}

TEST(UIGuard, tellsBrowsersAndSystemSheets)
{
    EXPECT_TRUE(UIGuard::isBrowser(app(u"Canary"_s, u"com.google.Chrome.canary"_s)));
    EXPECT_TRUE(UIGuard::isBrowser(app(u"Arc"_s)));
    EXPECT_FALSE(UIGuard::isBrowser(app(u"Arc Browser"_s)));
    EXPECT_FALSE(UIGuard::isBrowser(app(u" safari"_s))) << "names are not trimmed";
    // There is no bundle id here, so the name alone has to be enough, even when it is written like
    // an id.
    EXPECT_TRUE(UIGuard::isAppleSheet(app(u"com.apple.AuthenticationServicesAgent"_s)));
    EXPECT_TRUE(UIGuard::isAppleSheet(app(u"X"_s, u"com.apple.CoreAuthAgent"_s))) << "com.apple.coreautha is a prefix";
    EXPECT_FALSE(UIGuard::isAppleSheet(app(u"Notes"_s, u"com.apple.Notes"_s)));
}

TEST(UIGuard, knowsSecureFieldsByRoleOrSubrole)
{
    EXPECT_TRUE(UIGuard::isSecure(u"AXSecureTextField"_s, std::nullopt));
    EXPECT_TRUE(UIGuard::isSecure(u"AXTextField"_s, u"AXSecureTextField"_s));
    // The word is found in any letter case and need not be a whole known subrole. An ordinary role
    // does not outweigh it.
    EXPECT_TRUE(UIGuard::isSecure(u"AXStaticText"_s, u"SECUREish"_s));
    EXPECT_FALSE(UIGuard::isSecure(u"AXTextField"_s, std::nullopt));
    EXPECT_FALSE(UIGuard::isSecure(u"AXTextField"_s, u"AXSearchField"_s));
}
