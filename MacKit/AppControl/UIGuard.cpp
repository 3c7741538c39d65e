/*
 * Decides from an app's bundle identifier and name whether it may be controlled, and tests element
 * roles and texts for secure fields and consequential wording. `refusal` lower-cases both app keys
 * and compares them with fixed tables of bundle prefixes and whole names; the first hit supplies
 * the refusing sentence. The browser and system-sheet tests have tables of their own and don't
 * feed into `refusal`. The word test borrows its word splitting from UIReading. No method changes
 * any state, so calls may come in any order.
 */
#include "MacKit/AppControl/UIGuard.h"

#include "MacKit/AppControl/UIReading.h"

#include <QStringList>

#include <array>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

// Both pointers refer to null-terminated UTF-16 literals, which lets the tables be constexpr; a
// QString is built from them only when a row is compared or its label is used. The prefix must be
// lower case, while the label goes into the sentence exactly as written.
struct Row {
    const char16_t* prefix;
    const char16_t* label;
};

// Lower case: bundle identifiers are compared lower-cased. "app.tandrel" is this product's own
// prefix, the bundle identifier "app.tandrel.mac" without its last component.
constexpr Row protectedApps[] {
    { u"com.apple.keychainaccess", u"Keychain Access" },
    { u"com.apple.systempreferences", u"System Settings" },
    { u"com.apple.settings", u"System Settings" },
    { u"com.apple.passwords", u"Passwords" },
    { u"com.apple.securityagent", u"a sign-in prompt" },
    { u"com.apple.loginwindow", u"the login window" },
    { u"com.apple.localauthentication", u"a Touch ID prompt" },
    { u"com.apple.coreservices.uiagent", u"a security prompt" },
    { u"com.apple.screensaver", u"the screen saver" },
    { u"com.apple.screensharing", u"Screen Sharing" },
    { u"com.apple.wallet", u"Wallet" },
    { u"com.apple.passkit", u"Apple Pay" },
    { u"com.apple.passbook", u"Wallet" },
    { u"com.apple.passkituiservice", u"Apple Pay" },
    { u"app.tandrel", u"Tandrel" },
    { u"com.1password", u"1Password" },
    { u"com.agilebits", u"1Password" },
    { u"com.bitwarden", u"Bitwarden" },
    { u"com.lastpass", u"LastPass" },
    { u"com.dashlane", u"Dashlane" },
    { u"org.keepassxc", u"KeePassXC" },
    { u"com.keepersecurity", u"Keeper" },
    { u"com.nordpass", u"NordPass" },
    { u"com.proton.pass", u"Proton Pass" },
    { u"me.proton.pass", u"Proton Pass" },
};

// Compared with the whole name after it is trimmed and lower-cased, so an entry with a capital
// letter would never match. These names catch an app that reports no bundle identifier, or one
// with an unlisted prefix.
const QStringList protectedAppNames { u"keychain access"_s, u"system settings"_s, u"system preferences"_s,
    u"passwords"_s, u"1password"_s, u"bitwarden"_s, u"lastpass"_s, u"dashlane"_s, u"keepassxc"_s, u"keeper"_s,
    u"nordpass"_s, u"proton pass"_s, u"wallet"_s, u"tandrel"_s };

// A prefix that ends in a dot needs a further component, as `com.jetbrains.` does. One without a
// dot also covers longer spellings of its last component: `com.microsoft.vscode` matches
// `com.microsoft.vscodeinsiders` too.
constexpr Row commandRunners[] {
    { u"com.apple.terminal", u"Terminal" },
    { u"com.googlecode.iterm2", u"iTerm" },
    { u"dev.warp", u"Warp" },
    { u"com.mitchellh.ghostty", u"Ghostty" },
    { u"net.kovidgoyal.kitty", u"kitty" },
    { u"org.alacritty", u"Alacritty" },
    { u"io.alacritty", u"Alacritty" },
    { u"com.github.wez.wezterm", u"WezTerm" },
    { u"co.zeit.hyper", u"Hyper" },
    { u"com.apple.scripteditor", u"Script Editor" },
    { u"com.apple.automator", u"Automator" },
    { u"com.apple.systemevents", u"System Events" },
    { u"com.microsoft.vscode", u"Visual Studio Code" },
    { u"com.todesktop.230313mzl4w4u92", u"Cursor" },
    { u"com.exafunction.windsurf", u"Windsurf" },
    { u"dev.zed.zed", u"Zed" },
    { u"com.apple.dt.xcode", u"Xcode" },
    { u"com.jetbrains.", u"a JetBrains IDE" },
    { u"com.google.android.studio", u"Android Studio" },
    { u"com.sublimetext.", u"Sublime Text" },
    { u"com.panic.nova", u"Nova" },
};

// Whole names again, because a short entry would hit unrelated apps as a fragment: "Barcode"
// contains `code` but isn't refused by this list.
const QStringList commandRunnerNames { u"terminal"_s, u"iterm"_s, u"iterm2"_s, u"warp"_s, u"ghostty"_s, u"kitty"_s,
    u"alacritty"_s, u"wezterm"_s, u"hyper"_s, u"script editor"_s, u"automator"_s, u"system events"_s,
    u"visual studio code"_s, u"code"_s, u"cursor"_s, u"windsurf"_s, u"zed"_s, u"xcode"_s, u"android studio"_s };

const QStringList browserBundlePrefixes { u"com.apple.safari"_s, u"com.google.chrome"_s, u"org.mozilla.firefox"_s,
    u"com.microsoft.edgemac"_s, u"com.brave.browser"_s, u"company.thebrowser.browser"_s, u"com.operasoftware.opera"_s,
    u"com.vivaldi.vivaldi"_s, u"org.chromium.chromium"_s, u"app.zen-browser.zen"_s };

// Tested as whole names, not as parts: "Search" contains `arc` and still isn't taken for a
// browser.
const QStringList browserNames { u"safari"_s, u"google chrome"_s, u"firefox"_s, u"microsoft edge"_s,
    u"brave browser"_s, u"arc"_s };

const QStringList appleSheetPrefixes { u"com.apple.passkit"_s, u"com.apple.passkituiservice"_s,
    u"com.apple.securityagent"_s, u"com.apple.localauthentication"_s, u"com.apple.authenticationservices"_s,
    u"com.apple.coreautha"_s };

// Looked for anywhere in the lower-cased name, so each fragment has to be distinctive enough not
// to occur in an ordinary app's name.
const QStringList appleSheetNameFragments { u"passkituiservice"_s, u"apple pay"_s, u"securityagent"_s,
    u"coreautha"_s, u"authenticationservicesagent"_s, u"authenticationservices"_s, u"localauthentication"_s };

// Each entry must be one lower-case word made of letters only. The texts are split at everything
// that isn't a letter, so an entry with a hyphen or digit could never match; "Sign-in" is found
// through `sign`.
const QStringList riskyWords { u"send"_s, u"delete"_s, u"remove"_s, u"erase"_s, u"trash"_s, u"buy"_s,
    u"purchase"_s, u"pay"_s, u"order"_s, u"checkout"_s, u"subscribe"_s, u"unlock"_s, u"transfer"_s, u"submit"_s,
    u"post"_s, u"publish"_s, u"confirm"_s, u"sign"_s, u"accept"_s, u"allow"_s, u"approve"_s, u"reply"_s,
    u"forward"_s, u"share"_s, u"invite"_s, u"empty"_s, u"reset"_s, u"uninstall"_s, u"install"_s, u"senden"_s,
    u"absenden"_s, u"löschen"_s, u"entfernen"_s, u"kaufen"_s, u"bezahlen"_s, u"zahlen"_s, u"bestellen"_s,
    u"abonnieren"_s, u"entsperren"_s, u"überweisen"_s, u"bestätigen"_s, u"antworten"_s, u"weiterleiten"_s,
    u"teilen"_s, u"zurücksetzen"_s, u"installieren"_s, u"envoyer"_s, u"supprimer"_s, u"effacer"_s, u"acheter"_s,
    u"payer"_s, u"commander"_s, u"abonner"_s, u"déverrouiller"_s, u"virement"_s, u"valider"_s, u"confirmer"_s,
    u"répondre"_s, u"transférer"_s, u"partager"_s, u"réinitialiser"_s, u"installer"_s, u"enviar"_s,
    u"eliminar"_s, u"borrar"_s, u"excluir"_s, u"apagar"_s, u"comprar"_s, u"pagar"_s, u"pedir"_s,
    u"suscribirse"_s, u"desbloquear"_s, u"transferir"_s, u"confirmar"_s, u"responder"_s, u"reenviar"_s,
    u"compartir"_s, u"compartilhar"_s, u"restablecer"_s, u"instalar"_s, u"invia"_s, u"elimina"_s,
    u"cancella"_s, u"acquista"_s, u"paga"_s, u"ordina"_s, u"abbonati"_s, u"sblocca"_s, u"trasferisci"_s,
    u"conferma"_s, u"rispondi"_s, u"inoltra"_s, u"condividi"_s, u"ripristina"_s, u"installa"_s };

bool isLetter(QChar c)
{
    return c.isLetter();
}

QString lowerBundle(const UIApp& app)
{
    return app.bundleId.value_or(QString()).toLower();
}

// The tab needs its own test because Unicode classes it as a control character, not as a space
// separator. Line breaks fail both tests, which is why `trimBlanks` keeps them, unlike
// QString::trimmed.
bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

bool startsWithAny(const QString& text, const QStringList& prefixes)
{
    for (const QString& prefix : prefixes) {
        if (text.startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace

UIGuard::UIGuard(std::optional<QString> ownBundleId)
    : m_ownBundleId(std::move(ownBundleId))
{
}

QString UIGuard::trimBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text[start]))
        ++start;
    // The bound is the new start, so a text of blanks only ends with start == end and gives an
    // empty string. For " Mail\n " the last blank goes and the line break stops the loop, leaving
    // "Mail\n".
    while (end > start && isBlank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

std::optional<QString> UIGuard::refusal(const UIApp& app) const
{
    // An app without a bundle identifier gives an empty string here, which starts with none of the
    // prefixes, so only the name lists can refuse it.
    const QString bundle = lowerBundle(app);
    const QString name = trimBlanks(app.name).toLower();
    // An empty own identifier must be skipped: it would equal the empty string of every app that
    // reports no bundle identifier and refuse them all as this app.
    if (m_ownBundleId && !m_ownBundleId->isEmpty()) {
        const QString own = m_ownBundleId->toLower();
        // The added dot limits the match to whole components: with an own identifier `a.b`,
        // `a.b.helper` is refused here but `a.bc` isn't.
        if (bundle == own || bundle.startsWith(own + u'.'))
            return u"Your AI agent can't control this app itself. Its settings and approvals are only for you, on this Mac."_s;
    }
    // The first matching row names the app in the sentence, so a longer prefix with a different
    // label has to stand before a shorter one that also matches.
    for (const Row& row : protectedApps) {
        if (bundle.startsWith(QString::fromUtf16(row.prefix)))
            return QString::fromUtf16(row.label) + u" is never controlled by your AI agent."_s;
    }
    // No label belongs to a name match, so the sentence uses the app's name as reported, with its
    // capitals and any surrounding blanks.
    if (protectedAppNames.contains(name))
        return app.name + u" is never controlled by your AI agent."_s;
    for (const Row& row : commandRunners) {
        if (bundle.startsWith(QString::fromUtf16(row.prefix)))
            return QString::fromUtf16(row.label) + u" runs commands, so your AI agent never controls it."_s;
    }
    if (commandRunnerNames.contains(name))
        return app.name + u" runs commands, so your AI agent never controls it."_s;
    return std::nullopt;
}

bool UIGuard::isBrowser(const UIApp& app)
{
    return startsWithAny(lowerBundle(app), browserBundlePrefixes) || browserNames.contains(app.name.toLower());
}

bool UIGuard::isAppleSheet(const UIApp& app)
{
    if (startsWithAny(lowerBundle(app), appleSheetPrefixes))
        return true;
    const QString name = app.name.toLower();
    for (const QString& fragment : appleSheetNameFragments) {
        if (name.contains(fragment))
            return true;
    }
    return false;
}

bool UIGuard::isConsequential(const std::vector<std::optional<QString>>& texts)
{
    // The blanks around every word make `contains` a whole-word test. "Send now…" becomes " send
    // now " and holds " send ", while "Sender" becomes " sender " and doesn't. Without any letters
    // the result is empty and nothing matches.
    const QString padded = UIReading::paddedWords(texts, isLetter);
    for (const QString& word : riskyWords) {
        if (padded.contains(u' ' + word + u' '))
            return true;
    }
    return false;
}

// The sentence promises that nothing was done, so it only fits a refusal made before the app was
// touched. The same holds for `noMenuInBackground`.
QString UIGuard::inUse(const QString& appName)
{
    return appName + u" is in use on this Mac right now, so nothing was done. Try again in a moment, or ask the person."_s;
}

QString UIGuard::noMenuInBackground(const QString& appName)
{
    return u"Opening a menu would draw it on the person's screen while "_s + appName
        + u" is in the background, so it isn't done. Read the app with mac_read_app: pop-up menus, pickers and tab groups list their choices as text. Press or select a control that is listed. Nothing was done."_s;
}

bool UIGuard::isSecure(const QString& role, const std::optional<QString>& subrole)
{
    // An absent subrole compares unequal to the literal, so the second test needs no check of its
    // own. The last one accepts other subroles that contain "secure" in any case.
    return role == u"AXSecureTextField" || subrole == u"AXSecureTextField"
        || (subrole && subrole->contains(u"secure"_s, Qt::CaseInsensitive));
}

} // namespace tandrel
