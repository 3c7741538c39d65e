#include "MacKit/Scripts/ScriptGuard.h"

#include <QRegularExpression>

#include <vector>

namespace tandrel {

namespace {

constexpr WireName<ScriptGuard::Language> languageNames[] {
    { ScriptGuard::Language::applescript, u"applescript" },
    { ScriptGuard::Language::javascript, u"javascript" },
};

// A name counts only as a whole word, so "Walletinfo" is not Wallet; spaces inside a name match
// any run of blanks.
QRegularExpression word(const QString& name)
{
    QString pattern = QRegularExpression::escape(name);
    pattern.replace(QStringLiteral("\\ "), QStringLiteral("\\s+"));
    return QRegularExpression(QStringLiteral("(?<![\\p{L}\\p{N}_])%1(?![\\p{L}\\p{N}_])").arg(pattern),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
}

struct Protected {
    QString what; // as the reason names it
    std::vector<QRegularExpression> names; // app names and bundle identifiers
};

const std::vector<Protected>& protectedApps()
{
    static const std::vector<Protected> apps = [] {
        const auto entry = [](const QString& what, std::initializer_list<const char*> names) {
            Protected item { what, {} };
            for (const char* name : names)
                item.names.push_back(word(QString::fromUtf8(name)));
            return item;
        };
        const auto manager = [&](const char* name, std::initializer_list<const char*> names) {
            return entry(QStringLiteral("password managers such as ") + QString::fromUtf8(name), names);
        };
        return std::vector<Protected> {
            entry(QStringLiteral("Keychain Access"), { "Keychain Access", "com.apple.keychainaccess" }),
            entry(QStringLiteral("Passwords"), { "Passwords", "com.apple.Passwords" }),
            entry(QStringLiteral("Wallet"), { "Wallet", "Passbook" }),
            entry(QStringLiteral("System Settings"),
                { "System Settings", "System Preferences", "systempreferences", "systemsettings" }),
            manager("1Password", { "1Password", "onepassword", "com.agilebits" }),
            manager("Bitwarden", { "Bitwarden" }),
            manager("LastPass", { "LastPass" }),
            manager("Dashlane", { "Dashlane" }),
            manager("KeePassXC", { "KeePassXC", "KeePass" }),
            manager("Keeper", { "Keeper Password Manager", "com.keepersecurity" }),
            manager("Enpass", { "Enpass" }),
            manager("NordPass", { "NordPass" }),
            manager("Proton Pass", { "Proton Pass", "me.proton.pass" }),
            manager("RoboForm", { "RoboForm" }),
            // This app, by name and by any bundle identifier that carries it.
            entry(QStringLiteral("Tandrel itself"), { "Tandrel" }),
        };
    }();
    return apps;
}

// The direct ways of each language to run a shell command: the standard addition, Terminal's
// command, and the process class of the Objective-C bridge.
const std::vector<QRegularExpression>& shellForms(ScriptGuard::Language language)
{
    static const std::vector<QRegularExpression> applescript {
        word(QStringLiteral("do shell script")),
        word(QStringLiteral("do script")),
        word(QStringLiteral("NSTask")),
    };
    static const std::vector<QRegularExpression> javascript {
        word(QStringLiteral("doShellScript")),
        word(QStringLiteral("doScript")),
        word(QStringLiteral("NSTask")),
        QRegularExpression(QStringLiteral("\\$\\s*\\.\\s*system\\s*\\(")),
    };
    return language == ScriptGuard::Language::applescript ? applescript : javascript;
}

bool matchesAny(const QString& source, const std::vector<QRegularExpression>& patterns)
{
    for (const auto& pattern : patterns) {
        if (pattern.match(source).hasMatch())
            return true;
    }
    return false;
}

} // namespace

std::span<const WireName<ScriptGuard::Language>> wireNames(ScriptGuard::Language)
{
    return languageNames;
}

ScriptGuard::Refusal::Refusal(const QString& reason)
    : std::runtime_error(reason.toStdString())
    , m_reason(reason)
{
}

void ScriptGuard::check(const QString& source, Language language, bool shellCommandsAllowed)
{
    if (source.trimmed().isEmpty())
        throw Refusal(QStringLiteral("The script is empty, so there is nothing to save or run."));
    for (const auto& app : protectedApps()) {
        if (matchesAny(source, app.names))
            throw Refusal(QStringLiteral("Scripts never touch %1, so this script can't be saved or run.").arg(app.what));
    }
    if (!shellCommandsAllowed && matchesAny(source, shellForms(language))) {
        throw Refusal(QStringLiteral("Scripts can't run shell commands while Terminal commands are off in Tandrel, "
                                     "so this script can't be saved or run."));
    }
}

} // namespace tandrel
