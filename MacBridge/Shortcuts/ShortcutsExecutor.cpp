/*
 * Turns the two Shortcuts job kinds into launches of the shortcuts program and its printed text
 * into JSON. run() picks the path by job kind. Both paths use the process runner of the shared
 * MacActions with a time limit of their own, translate a launch error through launchFailure(), and
 * throw ExecutorError when the process was stopped, ran out of time or ended with a status other
 * than 0. The approval methods work from the job alone.
 */
#include "MacBridge/Shortcuts/ShortcutsExecutor.h"

#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/PerceivedText.h"
#include "DeviceBridge/Wording/ActionText.h"
#include "MacBridge/Framework/RequiredString.h"
#include "MacKit/Actions/MacActions.h"

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

const QString ShortcutsExecutor::program = u"shortcuts"_s;

namespace {

ExecutorError unavailable()
{
    return ExecutorError(u"Shortcuts isn't available on this computer."_s, ErrorCode::unsupported);
}

// Only a program that is not there means Shortcuts is missing; any other launch failure (no
// permission, no file descriptors left) is this Mac's trouble.
ExecutorError launchFailure(const ProcessRunner::LaunchError& error)
{
    if (error.isMissing())
        return unavailable();
    return ExecutorError(u"Shortcuts couldn't start on this Mac: %1."_s.arg(error.reason()), ErrorCode::failed);
}

QString errorText(const ProcessRunner::Output& output)
{
    // Trimming comes first so that leading blank lines don't use up the 500 the message may hold.
    return PerceivedText::prefix(output.standardError.trimmed(), 500);
}

} // namespace

ShortcutsExecutor::ShortcutsExecutor(std::shared_ptr<const MacActions> actions)
    : m_actions(std::move(actions))
{
}

std::vector<JobKind> ShortcutsExecutor::kinds() const
{
    return { JobKind::shortcutList, JobKind::shortcutRun };
}

QStringList ShortcutsExecutor::capabilities() const
{
    return { u"shortcuts"_s };
}

QCoro::Task<JSONValue> ShortcutsExecutor::run(const Job& job)
{
    if (job.kind == JobKind::shortcutList)
        co_return co_await list();
    if (job.kind == JobKind::shortcutRun)
        co_return co_await runShortcut(job);
    // Reached only for a kind that kinds() doesn't name; a new kind needs an entry there and a
    // branch here.
    throw ExecutorError(u"Not a Shortcuts action."_s, ErrorCode::failed);
}

QCoro::Task<JSONValue> ShortcutsExecutor::list() const
{
    // Named, not braced in the co_await: GCC 12 cannot keep an initializer list across a suspension.
    const QStringList arguments { u"list"_s };
    ProcessRunner::Output output;
    try {
        output = co_await m_actions->runner().run(m_actions->programPath(program), arguments, std::nullopt, listLimit);
    } catch (const ProcessRunner::LaunchError& error) {
        throw launchFailure(error);
    }
    // One message covers all three outcomes here, while runShortcut() gives each its own error
    // code.
    if (output.stopped || output.timedOut || output.status != 0) {
        throw ExecutorError(u"The shortcuts on this Mac couldn't be listed: %1"_s.arg(errorText(output)),
            ErrorCode::failed);
    }
    JSONArray shortcuts;
    for (const QString& line : output.standardOutput.split(u'\n')) {
        // The trimmed copy only decides whether the line is blank: “A\nB\n” splits into A, B and
        // an empty piece, which is dropped. The name itself goes out untrimmed, since
        // runShortcut() passes on exactly the name it is given.
        if (!line.trimmed().isEmpty())
            shortcuts.push_back(JSONObject { { u"name"_s, line } });
    }
    co_return JSONObject { { u"shortcuts"_s, std::move(shortcuts) } };
}

QCoro::Task<JSONValue> ShortcutsExecutor::runShortcut(const Job& job) const
{
    const QString name = requiredString(job, u"name"_s);
    // Unset when “input” is absent or null. An empty text does set it, so the program is then
    // still told to read its standard input.
    std::optional<QString> input;
    if (const auto found = job.args.find(u"input"_s); found != job.args.end() && !found->second.isNull()) {
        if (!found->second.isString())
            throw ExecutorError(u"“input” must be a text."_s, ErrorCode::failed);
        input = *found->second.string();
    }
    QStringList arguments { u"run"_s, name };
    if (input)
        arguments << u"--input-path"_s << u"-"_s;

    ProcessRunner::Output output;
    try {
        output = co_await m_actions->runner().run(m_actions->programPath(program), arguments, input, runLimit);
    } catch (const ProcessRunner::LaunchError& error) {
        throw launchFailure(error);
    }
    // Stopped and timed out are checked before the status: a process ended that way may also
    // report a status other than 0 and would then pass for a plain failure.
    if (output.stopped) {
        throw ExecutorError(u"The shortcut “%1” was stopped on this Mac."_s.arg(name), ErrorCode::cancelled);
    }
    // The minute in the message is runLimit, 60 seconds, written out; change the two together.
    if (output.timedOut) {
        throw ExecutorError(
            u"The shortcut “%1” didn't finish within a minute, so it was stopped."_s.arg(name),
            ErrorCode::timeout);
    }
    if (output.status != 0) {
        throw ExecutorError(
            u"The shortcut “%1” failed: %2"_s.arg(name, errorText(output)), ErrorCode::failed);
    }
    co_return JSONObject { { u"output"_s, output.standardOutput } };
}

QCoro::Task<QString> ShortcutsExecutor::describe(const Job& job)
{
    if (job.kind == JobKind::shortcutList)
        co_return u"List the shortcuts on this Mac"_s;
    co_return ActionText::generic(job);
}

QCoro::Task<std::optional<QString>> ShortcutsExecutor::alwaysAllowKey(const Job& job)
{
    if (job.kind != JobKind::shortcutRun)
        co_return std::nullopt;
    // A missing or non-text name gives no key instead of an error. The name is used exactly as
    // sent, so names that differ in case or spaces are different keys.
    const auto name = job.args.find(u"name"_s);
    if (name == job.args.end() || !name->second.isString())
        co_return std::nullopt;
    co_return *name->second.string();
}

QCoro::Task<ApprovalDetail> ShortcutsExecutor::approvalDetail(const Job& job)
{
    const QString detail = co_await describe(job);
    co_return ApprovalDetail { detail, std::nullopt, QStringList { u"Shortcuts"_s } };
}

} // namespace tandrel
