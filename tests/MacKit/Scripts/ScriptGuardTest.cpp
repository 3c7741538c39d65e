#include "MacKit/Scripts/ScriptGuard.h"

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

using Language = ScriptGuard::Language;

std::optional<QString> refusalOf(const QString& source, Language language, bool shellAllowed)
{
    try {
        ScriptGuard::check(source, language, shellAllowed);
        return std::nullopt;
    } catch (const ScriptGuard::Refusal& refusal) {
        return refusal.reason();
    }
}

QString touches(const char* what)
{
    return QStringLiteral("Scripts never touch %1, so this script can't be saved or run.").arg(QString::fromUtf8(what));
}

const QString shell = QStringLiteral(
    "Scripts can't run shell commands while Terminal commands are off in Tandrel, so this script can't be saved or run.");
const QString empty = QStringLiteral("The script is empty, so there is nothing to save or run.");

} // namespace

TEST(ScriptGuard, refusesWhatScriptsMayNeverDo)
{
    const struct {
        const char* name;
        QString source;
        Language language;
        bool shellAllowed;
        std::optional<QString> reason;
    } cases[] = {
        { "empty", QString(), Language::applescript, true, empty },
        { "blank", QStringLiteral(" \n\t "), Language::javascript, true, empty },
        { "Keychain Access by name", QStringLiteral("tell application \"Keychain  Access\" to activate"),
            Language::applescript, true, touches("Keychain Access") },
        { "Keychain Access by bundle id", QStringLiteral("Application('com.apple.keychainaccess').activate()"),
            Language::javascript, true, touches("Keychain Access") },
        { "Passwords", QStringLiteral("tell app \"passwords\" to quit"), Language::applescript, true,
            touches("Passwords") },
        { "Wallet", QStringLiteral("tell application \"Wallet\""), Language::applescript, true, touches("Wallet") },
        { "System Settings by old name", QStringLiteral("tell application \"System Preferences\" to activate"),
            Language::applescript, true, touches("System Settings") },
        { "System Settings by bundle id", QStringLiteral("tell application id \"com.apple.systempreferences\""),
            Language::applescript, true, touches("System Settings") },
        { "password manager", QStringLiteral("Application('1Password 7').activate()"), Language::javascript, true,
            touches("password managers such as 1Password") },
        { "this app by name", QStringLiteral("tell application \"Tandrel\" to quit"), Language::applescript, true,
            touches("Tandrel itself") },
        { "this app by bundle id", QStringLiteral("Application('com.tandrel.mac').quit()"), Language::javascript,
            true, touches("Tandrel itself") },
        { "shell command in AppleScript", QStringLiteral("do shell script \"ls ~\""), Language::applescript, false,
            shell },
        { "Terminal command in AppleScript", QStringLiteral("tell application \"Terminal\" to do script \"ls\""),
            Language::applescript, false, shell },
        { "shell command in JavaScript", QStringLiteral("const app = Application.currentApplication();\n"
                                                        "app.includeStandardAdditions = true;\napp.doShellScript('ls')"),
            Language::javascript, false, shell },
        { "C library call in JavaScript", QStringLiteral("ObjC.import('stdlib'); $.system('ls')"),
            Language::javascript, false, shell },
        { "shell command with Terminal on", QStringLiteral("do shell script \"ls ~\""), Language::applescript, true,
            std::nullopt },
        { "ordinary script", QStringLiteral("tell application \"Notes\" to make new note with properties {body:\"Hi\"}"),
            Language::applescript, false, std::nullopt },
        { "names inside longer words", QStringLiteral("set walletinfo to \"mypasswords\" -- do shell scripts"),
            Language::applescript, false, std::nullopt },
        { "shell command word inside a longer name", QStringLiteral("Application('Notes').doShellScriptLater"),
            Language::javascript, false, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusalOf(c.source, c.language, c.shellAllowed), c.reason);
    }
}

TEST(ScriptGuard, languagesHaveWireNames)
{
    EXPECT_EQ(toWire(Language::applescript), QStringLiteral("applescript"));
    EXPECT_EQ(fromWire<Language>(u"javascript"), Language::javascript);
    EXPECT_EQ(fromWire<Language>(u"JavaScript"), std::nullopt);
}
