/*
 * Checks ScriptGuard, which reads the text of an AppleScript or JavaScript script and either lets
 * it pass or gives a sentence saying why it is refused. The checks on scripts are rows in tables,
 * walked by one helper, while another runs the guard and turns a thrown refusal into a value that
 * can be compared. Refused rows sit beside similar rows that must pass, so a rule that grows too
 * strict shows up as well as one that grows too loose.
 */
#include "MacKit/Scripts/ScriptGuard.h"

#include <gtest/gtest.h>

#include <optional>
#include <span>

using namespace tandrel;

namespace {

using Language = ScriptGuard::Language;

// The guard reports by exception, so returning normally is what marks a pass and becomes nullopt.
// Only Refusal is caught: another exception leaves this function and fails the test instead of
// looking like a verdict.
std::optional<QString> refusalOf(const QString& source, Language language, bool shellAllowed)
{
    try {
        ScriptGuard::check(source, language, shellAllowed);
        return std::nullopt;
    } catch (const ScriptGuard::Refusal& refusal) {
        return refusal.reason();
    }
}

// Rows fill this by position, so the member order is part of how the tables are written. The flag
// tells the guard whether Terminal commands are on: do shell script "ls ~" is refused with false
// and passes with true.
struct Case {
    const char* name;
    QString source;
    Language language;
    bool shellAllowed;
    std::optional<QString> reason; // none when the script passes
};

// Runs each row even after a mismatch, since EXPECT_EQ doesn't stop the loop. The whole sentence
// is compared, so a reworded refusal fails here just as a changed verdict does.
void expectReasons(std::span<const Case> cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusalOf(c.source, c.language, c.shellAllowed), c.reason);
    }
}

// Takes the label the guard shows, which need not be the word in the script:
// com.apple.keychainaccess is reported as Keychain Access, and System Preferences as System
// Settings.
QString touches(const char* what)
{
    return QStringLiteral("Scripts never touch %1, so this script can't be saved or run.").arg(QString::fromUtf8(what));
}

const QString shell = QStringLiteral(
    "Scripts can't run shell commands while Terminal commands are off in Tandrel, so this script can't be saved or run.");
const QString empty = QStringLiteral("The script is empty, so there is nothing to save or run.");

} // namespace

// Covers apps that scripts may not touch, then shell commands. The refused app rows run with
// Terminal commands on, so their refusal can't come from the shell rule. The refused shell rows
// run with them off, and one script is repeated with them on to show that it then passes.
TEST(ScriptGuard, refusesWhatScriptsMayNeverDo)
{
    // An app is recognised by display name, older name or bundle id, whatever the case or spacing:
    // two blanks in "Keychain  Access" count as one, and "1Password 7" still counts as 1Password.
    // Escapes are decoded before names are compared, so in Keychain%20Acce%73s the %20 becomes a
    // space and the %73 an s. Escapes alone aren't refused, as the Visual%20Studio row passes.
    const Case cases[] = {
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
        // An address is read as the system reads it, its percent escapes decoded.
        { "System Settings by an escaped address", QStringLiteral("const app = Application.currentApplication();\n"
                                                                  "app.openLocation('file:///System/Applications/System%20Settings.app')"),
            Language::javascript, true, touches("System Settings") },
        { "Keychain Access by an escaped address", QStringLiteral("open location \"file:///Applications/Utilities/Keychain%20Acce%73s.app\""),
            Language::applescript, true, touches("Keychain Access") },
        { "a password manager by escaped letters", QStringLiteral("open location \"onepa%73%73word://open\""), Language::applescript,
            true, touches("password managers such as 1Password") },
        { "an escaped address of another app", QStringLiteral("open location \"file:///Applications/Visual%20Studio.app\""),
            Language::applescript, false, std::nullopt },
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
    // The last rows guard against matching part of a word: walletinfo, mypasswords and
    // doShellScriptLater contain listed words but are longer names, so they pass. A plain
    // substring search would refuse them.
    expectReasons(cases);
}

// Covers scripts whose effect can't be told from their text, such as code or names put together as
// the script runs. The guard refuses the form itself and doesn't try to work out the result.
TEST(ScriptGuard, refusesWhatItCannotReadFromTheText)
{
    // Takes the form as the refusal shows it. The osascript row has shell commands allowed and is
    // refused all the same: the permission covers commands, not a second script started from one.
    const auto unseen = [](const char* form) {
        return QStringLiteral("Scripts can't use %1, which runs code Tandrel can't check first, so this script can't be "
                              "saved or run.").arg(QString::fromUtf8(form));
    };
    // The name in brackets is the one found: $, ObjC or use framework. $ counts only as code: 'It
    // costs $5' is text and ${app.name()} is part of a template, and both pass. A quoted member
    // such as $['system'] gets this sentence rather than the one for built names.
    const auto bridge = [](const char* form) {
        return QStringLiteral("Scripts can't use the Objective-C bridge (%1), which reaches past the apps a script "
                              "names, so this script can't be saved or run.").arg(QString::fromUtf8(form));
    };
    // Expected for plain << >> brackets as well as for « ». The brackets have to be code: «
    // Bonjour » inside a quoted mail text passes. With Terminal commands off, the event row still
    // gets this sentence and not the shell one.
    const QString rawCodes = QStringLiteral(
        "Scripts can't use raw codes such as «event …» or «class …», which hide what they do, so this script can't be "
        "saved or run.");
    // A name followed by & is refused even though it starts in quotes, since "Keychain " is only
    // part of it. Comments have to be dropped before quotes are paired. In the row with -- " on
    // the lines around tell application n, a reader that pairs quotes first would take the middle
    // line for quoted text and miss it.
    const QString appleScriptApp = QStringLiteral(
        "Scripts name each app in quotes, as in tell application \"Finder\"; this script names one another way, which "
        "Tandrel can't read, so it can't be saved or run.");
    // Mentioning Application without calling it, as in const A = Application, is refused because a
    // later A(...) would no longer show that an app is named. U+2028 ends a line in JavaScript, so
    // the text after it is code even where it follows //, and the guard has to read it as such.
    const QString javaScriptApp = QStringLiteral(
        "Scripts name each app in quotes, as in Application('Finder'); this script names one another way, which "
        "Tandrel can't read, so it can't be saved or run.");
    // Square brackets are fine around a number, as in names[0] or argv[-1], and as a list of
    // values. Around a variable or joined text they pick a member the guard can't name, so app[m]
    // is refused even where m was set to a quoted word one line earlier. Reflect.get falls under
    // the same rule.
    const QString builtName = QStringLiteral(
        "Scripts spell out every name they use, as in app.windows[0].name(); this script makes a name as it runs, "
        "which Tandrel can't read, so it can't be saved or run.");
    // In the row that expects this, the escape 0064 is the letter d, so the name is doShellScript
    // to the language but not to a search of the text. The \x20 inside an app name gets the app
    // sentence instead.
    const QString escapes = QStringLiteral(
        "Scripts can't write characters as \\u escapes, which hide the names they spell, so this script can't be saved "
        "or run.");
    // Put before JavaScript rows that use members of the standard additions, such as
    // doShellScript. These two lines pass by themselves, as the last row shows, so a refusal comes
    // from what follows them.
    const QString standardAdditions = QStringLiteral(
        "const app = Application.currentApplication();\napp.includeStandardAdditions = true;\n");

    // Most rows run with Terminal commands on: these refusals hold whatever is approved. A row with
    // them off shows a shell command the shell rule alone let through.
    const Case cases[] = {
        { "raw event code", QStringLiteral("«event sysoexec» \"ls\""), Language::applescript, false, rawCodes },
        { "raw event code in plain brackets", QStringLiteral("<<event sysoexec>> \"ls\""), Language::applescript, true, rawCodes },
        { "raw class code", QStringLiteral("tell application \"Finder\" to get «class pnam» of window 1"),
            Language::applescript, true, rawCodes },
        { "run script of built text", QStringLiteral("run script (\"do shell\" & \" script \\\"ls\\\"\")"),
            Language::applescript, false, unseen("run script") },
        { "load script", QStringLiteral("set helper to load script file \"helper.scpt\""), Language::applescript, true,
            unseen("load script") },
        { "osascript inside a shell command", QStringLiteral("do shell script \"osascript -e 'beep'\""),
            Language::applescript, true, unseen("osascript") },
        { "app named by joined text", QStringLiteral("tell application (\"Keychain \" & \"Access\") to activate"),
            Language::applescript, true, appleScriptApp },
        { "app name joined after its quotes", QStringLiteral("tell application \"Keychain \" & \"Access\" to activate"),
            Language::applescript, true, appleScriptApp },
        { "app named by a variable", QStringLiteral("set n to \"Finder\"\ntell app n to activate"),
            Language::applescript, true, appleScriptApp },
        { "app identifier in a variable", QStringLiteral("tell application id bundleID to quit"), Language::applescript,
            true, appleScriptApp },
        { "quote in a comment cannot hide code", QStringLiteral("-- \"\ntell application n to activate\n-- \""),
            Language::applescript, true, appleScriptApp },
        { "quote in a block comment cannot hide code", QStringLiteral("(* \" *) tell application n to activate (* \" *)"),
            Language::applescript, true, appleScriptApp },
        { "Objective-C bridge in AppleScript", QStringLiteral("use framework \"Foundation\"\nget current application's NSString"),
            Language::applescript, true, bridge("use framework") },
        { "member name built from parts", standardAdditions + QStringLiteral("app['doShell' + 'Script']('ls')"),
            Language::javascript, false, builtName },
        { "member name in a variable", standardAdditions + QStringLiteral("const m = 'doShellScript';\napp[m]('ls')"),
            Language::javascript, true, builtName },
        { "member name through Reflect", QStringLiteral("Reflect.get(app, name)('ls')"), Language::javascript, true,
            builtName },
        { "bridge by a quoted member", QStringLiteral("$['system']('ls')"), Language::javascript, true, bridge("$") },
        { "bridge call", QStringLiteral("$.popen('ls', 'r')"), Language::javascript, true, bridge("$") },
        { "bridge import", QStringLiteral("ObjC.import('Foundation')"), Language::javascript, true, bridge("ObjC") },
        { "bridge function", QStringLiteral("ObjC.bindFunction('system', ['int', ['char *']])"), Language::javascript,
            true, bridge("ObjC") },
        { "eval", QStringLiteral("eval('Application(\"Fin\" + \"der\").activate()')"), Language::javascript, true,
            unseen("eval") },
        { "Function", QStringLiteral("new Function('return 1')()"), Language::javascript, true, unseen("Function") },
        { "a function's constructor", QStringLiteral("(() => 0).constructor('return this')()"), Language::javascript,
            true, unseen("constructor") },
        { "run script from JavaScript", standardAdditions + QStringLiteral("app.runScript(source, { in: 'AppleScript' })"),
            Language::javascript, true, unseen("runScript") },
        { "escape in a name", QStringLiteral("app.\\u0064oShellScript('ls')"), Language::javascript, true, escapes },
        { "escape in an app name", QStringLiteral("Application('Keychain\\x20Access').activate()"), Language::javascript,
            true, javaScriptApp },
        { "app named by joined text", QStringLiteral("Application('Key' + 'chain Access').activate()"),
            Language::javascript, true, javaScriptApp },
        { "app named by a variable", QStringLiteral("const n = 'Finder';\nApplication(n).activate()"),
            Language::javascript, true, javaScriptApp },
        { "app maker under another name", QStringLiteral("const A = Application;\nA('Finder').activate()"),
            Language::javascript, true, javaScriptApp },
        { "quote in a comment cannot hide code", QStringLiteral("/* ' */ Application(n).activate() /* ' */"),
            Language::javascript, true, javaScriptApp },
        { "quote in a line comment cannot hide code", QStringLiteral("// don't\nApplication(n).activate() // '"),
            Language::javascript, true, javaScriptApp },
        { "line separator cannot end a comment unseen",
            QStringLiteral("// note") + QChar(0x2028) + QStringLiteral("Application(n).activate()"), Language::javascript,
            true, javaScriptApp },

        { "telling Finder", QStringLiteral("tell application \"Finder\" to open folder \"Documents\" of home"),
            Language::applescript, false, std::nullopt },
        { "a message about the app", QStringLiteral("tell application \"Mail\"\n"
                                                    "  make new outgoing message with properties {subject:\"The app is ready\", "
                                                    "content:\"« Bonjour », open the app to see it.\"}\nend tell"),
            Language::applescript, false, std::nullopt },
        { "playing music", QStringLiteral("-- the app plays what it's told\rtell app \"Music\" to play playlist \"Focus\""),
            Language::applescript, false, std::nullopt },
        { "a window's name", QStringLiteral("tell application \"System Events\" to get name of front window of "
                                            "application process \"Finder\""),
            Language::applescript, false, std::nullopt },
        { "by identifier and this script's own app", QStringLiteral("tell application id \"com.apple.Notes\" to activate\n"
                                                                    "display dialog (name of current application)"),
            Language::applescript, false, std::nullopt },
        { "a window's name in JavaScript", QStringLiteral("// the app's [first] window\nApplication('Finder').windows[0].name()"),
            Language::javascript, false, std::nullopt },
        { "a file in a folder", QStringLiteral("/* opens the app's note */\nApplication('TextEdit').open(Path('/Users/me/Notes.txt'))"),
            Language::javascript, false, std::nullopt },
        { "a message with brackets and prices", QStringLiteral("const mail = Application(\"Mail\");\n"
                                                               "mail.outgoingMessages.push(mail.OutgoingMessage({ "
                                                               "subject: 'Hi [draft]', content: 'It costs $5' }));"),
            Language::javascript, false, std::nullopt },
        { "lists, indexes and templates", standardAdditions + QStringLiteral(
                                              "function run(argv) {\n  const names = ['Finder', 'Music'];\n"
                                              "  return [names[0], names[1], argv[-1], `${app.name()}`];\n}"),
            Language::javascript, false, std::nullopt },
    };
    // The passing rows run with Terminal commands off, the stricter setting. They hold everyday
    // text that resembles a refused form: an apostrophe in a comment that a lone carriage return
    // ends, the word app in a mail text, and current application, which needs no quotes.
    expectReasons(cases);
}

// Every way a script names an app or a process, in both languages: held to a name in quotes like
// `tell application`, with the same refusal.
TEST(ScriptGuard, namesAppsAndProcessesOnlyInQuotes)
{
    const QString appleScriptApp = QStringLiteral(
        "Scripts name each app in quotes, as in tell application \"Finder\"; this script names one another way, which "
        "Tandrel can't read, so it can't be saved or run.");
    const QString javaScriptApp = QStringLiteral(
        "Scripts name each app in quotes, as in Application('Finder'); this script names one another way, which "
        "Tandrel can't read, so it can't be saved or run.");
    // Opens a block, so rows that begin with it close it with end tell.
    const QString events = QStringLiteral("tell application \"System Events\"\n");
    const QString eventsJS = QStringLiteral("const se = Application('System Events');\n");
    // A filter passes when it compares the name with one whole quoted name: whose name is "Finder"
    // is accepted, while contains "Keychain" or _beginsWith 'Keych' is refused, because part of a
    // name doesn't say which process it will meet. Process 1 and whose frontmost is true pass too,
    // as they use no name.
    const Case cases[] = {
        { "a process by joined text", events + QStringLiteral("tell process (\"Keychain\" & \" Access\") to set frontmost to true\nend tell"),
            Language::applescript, true, appleScriptApp },
        { "an application process by a variable", events + QStringLiteral("set n to \"Finder\"\nget windows of application process n\nend tell"),
            Language::applescript, true, appleScriptApp },
        { "a process whose name holds a part", events + QStringLiteral("get first process whose name contains \"Keychain\"\nend tell"),
            Language::applescript, true, appleScriptApp },
        { "a process whose name is a variable", events + QStringLiteral("get first process whose name is n\nend tell"),
            Language::applescript, true, appleScriptApp },
        { "an app by a built path", QStringLiteral("tell application \"Finder\" to open POSIX file (\"/Applications/\" & n)"),
            Language::applescript, true, appleScriptApp },
        { "an app by a path in a variable", QStringLiteral("set p to \"/Applications/Notes.app\"\ntell application \"Finder\" to open p"),
            Language::applescript, true, appleScriptApp },
        { "a process by joined text", eventsJS + QStringLiteral("se.processes.byName('Keychain' + ' Access').frontmost = true"),
            Language::javascript, true, javaScriptApp },
        { "a process by a variable", eventsJS + QStringLiteral("se.applicationProcesses.byName(n).windows()"), Language::javascript,
            true, javaScriptApp },
        { "a process whose name begins so", eventsJS + QStringLiteral("se.processes.whose({ name: { _beginsWith: 'Keych' } })[0].frontmost = true"),
            Language::javascript, true, javaScriptApp },
        { "a process whose name is a variable", eventsJS + QStringLiteral("se.processes.whose({ name: n })"), Language::javascript,
            true, javaScriptApp },
        { "an app by a built path", QStringLiteral("Application('Finder').open(Path('/Applications/' + n))"), Language::javascript,
            true, javaScriptApp },
        { "an app by a path in a variable", QStringLiteral("const p = Path('/Applications/Notes.app');\nApplication('Finder').open(p)"),
            Language::javascript, true, javaScriptApp },
        { "an address built as it runs", QStringLiteral("const app = Application.currentApplication();\napp.openLocation('x-apple.' + n)"),
            Language::javascript, true, javaScriptApp },

        { "a process in quotes", events + QStringLiteral("tell process \"Finder\" to set frontmost to true\nend tell"),
            Language::applescript, false, std::nullopt },
        { "processes by number and filter", events + QStringLiteral("get name of every process whose frontmost is true\n"
                                                                    "get name of process 1\nget first process whose name is \"Finder\"\nend tell"),
            Language::applescript, false, std::nullopt },
        { "files, folders and handlers", QStringLiteral("on open theFiles\nend open\nset f to open for access file \"x.txt\"\n"
                                                        "tell application \"Finder\" to open POSIX file \"/Users/me/a.txt\"\n"
                                                        "tell application \"Finder\" to open home"),
            Language::applescript, false, std::nullopt },
        { "a process in quotes", eventsJS + QStringLiteral("se.processes.byName('Finder').windows[0].name()"), Language::javascript,
            false, std::nullopt },
        { "a filter of names in quotes", eventsJS + QStringLiteral("se.processes.whose({ name: 'Finder', visible: true })"),
            Language::javascript, false, std::nullopt },
        { "a file in quotes", QStringLiteral("Application('TextEdit').open(Path('/Users/me/Notes.txt'))"), Language::javascript,
            false, std::nullopt },
    };
    // An opened path follows the same rule as a name. The guard doesn't follow variables, so
    // open(p) is refused although p was set from a quoted path one line earlier, while
    // Path('/Users/me/Notes.txt') in the call itself passes. Other uses of open are left alone:
    // the on open handler, open for access and open home.
    expectReasons(cases);
}

// The text form of a language is matched exactly, case included: javascript is read, while
// JavaScript gives nullopt rather than a near match.
TEST(ScriptGuard, languagesHaveWireNames)
{
    EXPECT_EQ(toWire(Language::applescript), QStringLiteral("applescript"));
    EXPECT_EQ(fromWire<Language>(u"javascript"), Language::javascript);
    EXPECT_EQ(fromWire<Language>(u"JavaScript"), std::nullopt);
}
