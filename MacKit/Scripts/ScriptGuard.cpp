#include "MacKit/Scripts/ScriptGuard.h"

#include <QRegularExpression>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

#include <algorithm>
#include <optional>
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

QRegularExpression pattern(const QString& text)
{
    return QRegularExpression(text, QRegularExpression::UseUnicodePropertiesOption);
}

// A JavaScript name, whole and with its case: `Function` is not `function`.
QRegularExpression name(const char* text)
{
    return pattern(QStringLiteral("(?<![\\p{L}\\p{N}_$])%1(?![\\p{L}\\p{N}_$])").arg(QString::fromUtf8(text)));
}

// The guard reads names from the text, so a form that hides from the text what a script runs or
// which app it works in is refused whatever is approved.
struct HiddenForm {
    QRegularExpression pattern;
    QString reason;
};

QString runsUnseenCode(const char* form)
{
    return QStringLiteral("Scripts can't use %1, which runs code Tandrel can't check first, so this script can't be "
                          "saved or run.").arg(QString::fromUtf8(form));
}

QString usesTheBridge(const char* form)
{
    return QStringLiteral("Scripts can't use the Objective-C bridge (%1), which reaches past the apps a script names, "
                          "so this script can't be saved or run.").arg(QString::fromUtf8(form));
}

const QString buildsNames = QStringLiteral(
    "Scripts spell out every name they use, as in app.windows[0].name(); this script makes a name as it runs, "
    "which Tandrel can't read, so it can't be saved or run.");

const std::vector<HiddenForm>& hiddenForms(ScriptGuard::Language language)
{
    static const std::vector<HiddenForm> applescript {
        { QRegularExpression(QStringLiteral("(«|<<)\\s*(event|class|constant|property|data)\\b"),
              QRegularExpression::CaseInsensitiveOption),
            QStringLiteral("Scripts can't use raw codes such as «event …» or «class …», which hide what they do, "
                           "so this script can't be saved or run.") },
        { word(QStringLiteral("run script")), runsUnseenCode("run script") },
        { word(QStringLiteral("load script")), runsUnseenCode("load script") },
        { word(QStringLiteral("osascript")), runsUnseenCode("osascript") },
        { word(QStringLiteral("use framework")), usesTheBridge("use framework") },
    };
    static const std::vector<HiddenForm> javascript {
        { name("eval"), runsUnseenCode("eval") },
        { name("Function"), runsUnseenCode("Function") },
        // Every function's constructor is Function.
        { name("constructor"), runsUnseenCode("constructor") },
        { name("runScript"), runsUnseenCode("runScript") },
        { name("loadScript"), runsUnseenCode("loadScript") },
        { word(QStringLiteral("osascript")), runsUnseenCode("osascript") },
        { name("ObjC"), usesTheBridge("ObjC") },
        // `$` alone, not inside a longer name and not a template's "${".
        { pattern(QStringLiteral("(?<![\\p{L}\\p{N}_$])\\$(?![\\p{L}\\p{N}_${])")), usesTheBridge("$") },
        { pattern(QStringLiteral("\\\\u")),
            QStringLiteral("Scripts can't write characters as \\u escapes, which hide the names they spell, so this "
                           "script can't be saved or run.") },
        { name("Reflect"), buildsNames },
    };
    return language == ScriptGuard::Language::applescript ? applescript : javascript;
}

// A name in quotes that the text shows as it is: on one line, without escapes, not joined to more.
const QString literalName = QStringLiteral("(\"[^\"\\\\\\n]*\"|'[^'\\\\\\n]*')(?!\\s*[&+])");

QRegularExpression caseless(const QString& text)
{
    return QRegularExpression(text, QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
}

// Whether a match of `reference` anywhere in the code is followed by something else than what
// `shown` allows at that point.
bool followedOtherwise(const QString& code, const QRegularExpression& reference, const QRegularExpression& shown)
{
    for (auto it = reference.globalMatch(code); it.hasNext();) {
        if (!shown.match(code, it.next().capturedEnd()).hasMatch())
            return true;
    }
    return false;
}

// Other ways than `application` to name an app or a process in AppleScript, each held to a name in
// quotes: a process (System Events names apps so too), a whose clause that compares a name, and
// what `open` opens, which may be an app by its path.
bool namesAProcessOtherwise(const QString& code)
{
    static const QRegularExpression process = caseless(u"(?<![\\p{L}\\p{N}_])process(es)?(?![\\p{L}\\p{N}_])"_s);
    static const QRegularExpression processShown = caseless(u"\\G(\\s*"_s + literalName
        + u"|\\s+\\d+|\\s+id\\s+\\d+|\\s+(whose|where|that|of|in|to|is)(?![\\p{L}\\p{N}_])|\\s*[,)}]|[ \\t]*(\\r|\\n|$))"_s);
    if (followedOtherwise(code, process, processShown))
        return true;
    static const QRegularExpression naming = caseless(
        u"(?<![\\p{L}\\p{N}_])(name|displayed\\s+name|short\\s+name|bundle\\s+identifier|title|file|application\\s+file)"
        "\\s+(is\\s+not|is\\s+equal\\s+to|is|equals|=|≠|contains|does\\s+not\\s+contain|begins\\s+with|starts\\s+with|ends\\s+with)(?![\\p{L}\\p{N}_])"_s);
    static const QRegularExpression namingShown = caseless(u"\\G\\s*"_s + literalName);
    for (auto it = naming.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Only equality with a name in quotes says which one; a part of a name picks any that has it.
        static const QRegularExpression equality = caseless(u"^(is|is\\s+equal\\s+to|equals|=)$"_s);
        if (!equality.match(match.captured(2)).hasMatch() || !namingShown.match(code, match.capturedEnd()).hasMatch())
            return true;
    }
    // Handlers named open or reopen, and opening a file for reading or writing, open no app.
    static const QRegularExpression open = caseless(u"(?<![\\p{L}\\p{N}_])(?<!on )(?<!end )(open|launch|reopen)(?![\\p{L}\\p{N}_])"_s);
    static const QRegularExpression openShown = caseless(u"\\G(\\s*"_s + literalName
        + u"|\\s+((posix\\s+)?file|folder|alias|disk\\s+item|location|document\\s+file|application\\s+file)\\s*"_s + literalName
        + u"|\\s+((the\\s+)?selection|home|desktop|trash|startup\\s+disk|for\\s+access|application|app)(?![\\p{L}\\p{N}_])"
          u"|\\s*[,)}]|[ \\t]*(\\r|\\n|$))"_s);
    return followedOtherwise(code, open, openShown);
}

// The same in JavaScript: a member looked up by name (processes.byName), a whose filter whose values
// are not names in quotes, and a path or address that opens something.
bool namesAProcessOtherwiseInJavaScript(const QString& code)
{
    static const QRegularExpression byName = pattern(u"\\.\\s*byName\\s*\\("_s);
    static const QRegularExpression literalArgument = pattern(u"\\G\\s*"_s + literalName + u"\\s*\\)"_s);
    if (followedOtherwise(code, byName, literalArgument))
        return true;
    static const QRegularExpression whose = pattern(u"\\.\\s*whose\\s*\\("_s);
    static const QRegularExpression plainFilter = pattern(u"\\G\\s*\\{(\\s*[\\p{L}_$][\\p{L}\\p{N}_$]*\\s*:\\s*("_s + literalName
        + u"|-?\\d+(\\.\\d+)?|true|false)\\s*,?)*\\s*\\}\\s*\\)"_s);
    if (followedOtherwise(code, whose, plainFilter))
        return true;
    static const QRegularExpression path = pattern(u"(?<![\\p{L}\\p{N}_$])Path\\s*\\(|\\.\\s*openLocation\\s*\\("_s);
    if (followedOtherwise(code, path, literalArgument))
        return true;
    static const QRegularExpression open = pattern(u"\\.\\s*open\\s*\\("_s);
    static const QRegularExpression openShown = pattern(
        u"\\G\\s*("_s + literalName + u"|Path\\s*\\(\\s*"_s + literalName + u"\\s*\\))\\s*\\)"_s);
    return followedOtherwise(code, open, openShown);
}

// AppleScript names an app as `application "Name"` or `application id "identifier"`; `current
// application` and the classes whose names begin with "application" name none.
bool namesAnAppOtherwise(const QString& code, ScriptGuard::Language language)
{
    if (language == ScriptGuard::Language::applescript ? namesAProcessOtherwise(code) : namesAProcessOtherwiseInJavaScript(code))
        return true;
    if (language == ScriptGuard::Language::applescript) {
        static const QRegularExpression reference(QStringLiteral("(?<![\\p{L}\\p{N}_])(current\\s+)?(application|app)(?![\\p{L}\\p{N}_])"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
        static const QRegularExpression named(QStringLiteral("\\G(\\s+(process|processes|file|files|support|responses)\\b|\\s*(id\\s*)?")
                + literalName + QLatin1Char(')'),
            QRegularExpression::CaseInsensitiveOption);
        for (auto it = reference.globalMatch(code); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            if (match.capturedLength(1) == 0 && !named.match(code, match.capturedEnd()).hasMatch())
                return true;
        }
        return false;
    }
    // JavaScript names an app as Application('Name'), or this one as Application.currentApplication().
    static const QRegularExpression reference(QStringLiteral("(?<![\\p{L}\\p{N}_$])Application(?![\\p{L}\\p{N}_$])"),
        QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression named(
        QStringLiteral("\\G\\s*(\\(\\s*") + literalName + QStringLiteral("\\s*\\)|\\.\\s*currentApplication\\s*\\(\\s*\\))"));
    for (auto it = reference.globalMatch(code); it.hasNext();) {
        if (!named.match(code, it.next().capturedEnd()).hasMatch())
            return true;
    }
    return false;
}

// A member named in brackets, as in app[name]: only a number or a name in quotes shows what it is.
// Brackets after a keyword or an operator start a list, not a member.
bool buildsAMemberName(const QString& code)
{
    static const QRegularExpression member(
        QStringLiteral("(?<![\\p{L}\\p{N}_$])(?!(return|typeof|in|of|case|yield|await|else|do|void|delete|new|throw|instanceof|let|const|var)\\s*\\[)"
                       "[\\p{L}\\p{N}_$]+\\s*\\[|[)\\].]\\s*\\["),
        QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression shown(QStringLiteral("\\G\\s*(-?\\d+|") + literalName + QStringLiteral(")\\s*\\]"));
    for (auto it = member.globalMatch(code); it.hasNext();) {
        if (!shown.match(code, it.next().capturedEnd()).hasMatch())
            return true;
    }
    return false;
}

bool endsALine(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// The code of a source as the guard reads names in it: comments left out and each plain string
// literal emptied, so that words in prose are not read as code. None when where comments and
// literals begin and end is not plain from the text alone, and the guard then reads the source as it
// is, which can only refuse more: a literal over several lines; in AppleScript a block comment, a
// |name| or a curly quote; in JavaScript a slash outside a comment (a regular expression or a
// division), a template or a line separator. A literal with an escape is kept, so it never counts as
// a name shown as it is.
std::optional<QString> readCode(const QString& source, ScriptGuard::Language language)
{
    const bool applescript = language == ScriptGuard::Language::applescript;
    const QString unclear = applescript ? QStringLiteral("|“”") : QStringLiteral("`\u2028\u2029");
    const QStringView text(source);
    if (std::any_of(text.begin(), text.end(), [&](QChar c) { return unclear.contains(c); })
        || (applescript && text.contains(u"(*")))
        return std::nullopt;
    QString code;
    code.reserve(source.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const QStringView pair = text.mid(i, 2);
        if (pair == (applescript ? u"--" : u"//")) {
            while (i + 1 < text.size() && !endsALine(text[i + 1]))
                ++i;
            continue;
        }
        if (!applescript && pair == u"/*") {
            const qsizetype close = text.indexOf(u"*/", i + 2);
            if (close < 0)
                return std::nullopt;
            code += QLatin1Char(' ');
            i = close + 1;
            continue;
        }
        if (!applescript && c == QLatin1Char('/'))
            return std::nullopt;
        if (c != QLatin1Char('"') && (applescript || c != QLatin1Char('\''))) {
            code += c;
            continue;
        }
        qsizetype end = i + 1;
        bool escaped = false;
        while (end < text.size() && text[end] != c) {
            if (endsALine(text[end]))
                return std::nullopt;
            if (text[end] == QLatin1Char('\\')) {
                escaped = true;
                ++end;
            }
            ++end;
        }
        if (end >= text.size())
            return std::nullopt;
        code += escaped ? text.mid(i, end - i + 1).toString() : QString(2, c);
        i = end;
    }
    return code;
}

std::optional<QString> hiddenFormIn(const QString& source, ScriptGuard::Language language)
{
    for (const auto& form : hiddenForms(language)) {
        if (form.pattern.match(source).hasMatch())
            return form.reason;
    }
    const QString code = readCode(source, language).value_or(source);
    if (namesAnAppOtherwise(code, language)) {
        return language == ScriptGuard::Language::applescript
            ? QStringLiteral("Scripts name each app in quotes, as in tell application \"Finder\"; this script names one "
                             "another way, which Tandrel can't read, so it can't be saved or run.")
            : QStringLiteral("Scripts name each app in quotes, as in Application('Finder'); this script names one "
                             "another way, which Tandrel can't read, so it can't be saved or run.");
    }
    if (language == ScriptGuard::Language::javascript && buildsAMemberName(code))
        return buildsNames;
    return std::nullopt;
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
    // An address opens what the system reads in it once its percent escapes are decoded, so a name
    // spelled in escapes ("System%20Settings") counts as the name.
    const QString decoded = source.contains(u'%') ? QUrl::fromPercentEncoding(source.toUtf8()) : QString();
    for (const auto& app : protectedApps()) {
        if (matchesAny(source, app.names) || (!decoded.isEmpty() && matchesAny(decoded, app.names)))
            throw Refusal(QStringLiteral("Scripts never touch %1, so this script can't be saved or run.").arg(app.what));
    }
    if (!shellCommandsAllowed && matchesAny(source, shellForms(language))) {
        throw Refusal(QStringLiteral("Scripts can't run shell commands while Terminal commands are off in Tandrel, "
                                     "so this script can't be saved or run."));
    }
    if (const auto reason = hiddenFormIn(source, language))
        throw Refusal(*reason);
}

} // namespace tandrel
