#include "MacKit/Safari/OsascriptSafari.h"

#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Model/PerceivedText.h"
#include "MacKit/Actions/ActionError.h"
#include "MacKit/Actions/MacActions.h"

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

const QString settingSentence = uR"(Safari doesn't let apps run page scripts yet. The user can turn it on on the Mac: Safari > Settings > Advanced > "Show features for web developers", then Safari > Settings > Developer > "Allow JavaScript from Apple Events".)"_s;
const QString automationSentence = u"macOS hasn't let Tandrel control Safari. The user can allow it on the Mac in System Settings > Privacy & Security > Automation."_s;
const QString notOpenSentence = u"Safari isn't open on this Mac."_s;
constexpr qsizetype maxEchoedCharacters = 500;

// The program with its arguments written into it as a JSON literal: a command line holds no more
// than 128 KiB in one argument, and a script or an address may be longer. run(argv) gets them as
// if they had come after "-".
QString withArguments(const QString& program, const QStringList& args)
{
    if (args.isEmpty())
        return program;
    JSONArray list;
    for (const QString& arg : args)
        list.push_back(arg);
    // Older engines end a string at a line or paragraph separator.
    const QString literal = JSCompatibleJSON::stringify(JSONValue(std::move(list)))
                                .replace(QChar(0x2028), u"\\u2028"_s)
                                .replace(QChar(0x2029), u"\\u2029"_s);
    return program + u"\nrun = (function (given, argv) {\n    return function () { return given(argv); };\n})(run, "_s + literal
        + u");\n"_s;
}

} // namespace

OsascriptSafari::OsascriptSafari(std::shared_ptr<const MacActions> actions, double timeLimit)
    : m_actions(std::move(actions))
    , m_timeLimit(timeLimit)
{
}

QCoro::Task<QString> OsascriptSafari::runJXA(QString program, QStringList args, ErrorScrub scrub)
{
    const QStringList arguments { u"-l"_s, u"JavaScript"_s, u"-"_s };
    ProcessRunner::Output output;
    try {
        const QString path = m_actions->programPath(u"osascript"_s);
        QCoro::Task<ProcessRunner::Output> running = m_actions->runner().run(
            path, arguments, withArguments(program, args), m_timeLimit, std::nullopt, std::nullopt, outputCap);
        output = co_await std::move(running);
    } catch (const ProcessRunner::LaunchError&) {
        // Its message names a path of this Mac, which is no business of the AI agent.
        throw ActionError(u"Tandrel couldn't start the script runner that reaches Safari on this Mac."_s);
    }
    if (output.stopped)
        throw ActionError(u"Stopped by the user on the Mac."_s);
    if (output.timedOut)
        throw ActionError(u"Safari didn't answer within 30 seconds."_s);
    if (output.status != 0)
        throw ActionError(failureText(scrub ? scrub(output.standardError) : output.standardError));
    co_return output.standardOutput;
}

QString OsascriptSafari::failureText(const QString& errorOutput)
{
    const QString text = errorOutput.trimmed();
    if (text.contains(u"JavaScript from Apple Events"_s))
        return settingSentence;
    if (text.contains(u"-1743"_s) || text.contains(u"not authorized"_s, Qt::CaseInsensitive)
        || text.contains(u"not allowed to send apple events"_s, Qt::CaseInsensitive))
        return automationSentence;
    if (text.contains(u"-600"_s) || text.contains(u"isn't running"_s, Qt::CaseInsensitive))
        return notOpenSentence;
    if (!text.isEmpty())
        return PerceivedText::prefix(text, maxEchoedCharacters);
    return u"Safari couldn't do that."_s;
}

} // namespace tandrel
