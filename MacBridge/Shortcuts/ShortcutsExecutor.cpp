#include "MacBridge/Shortcuts/ShortcutsExecutor.h"

#include "DeviceBridge/Model/ExecutorError.h"
#include "MacBridge/Framework/RequiredString.h"
#include "MacKit/Actions/Characters.h"
#include "MacKit/Actions/MacActions.h"

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

const QString ShortcutsExecutor::program = u"shortcuts"_s;

namespace {

ExecutorError unavailable()
{
    return ExecutorError(u"Shortcuts isn't available on this computer."_s, ErrorCode::unsupported);
}

QString errorText(const ProcessRunner::Output& output)
{
    return firstCharacters(output.standardError.trimmed(), 500);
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

QString ShortcutsExecutor::path() const
{
    const auto found = m_actions->programs().path(program);
    if (!found)
        throw unavailable();
    return *found;
}

QCoro::Task<JSONValue> ShortcutsExecutor::run(Job job) const
{
    if (job.kind == JobKind::shortcutList)
        co_return co_await list();
    if (job.kind == JobKind::shortcutRun)
        co_return co_await runShortcut(std::move(job));
    throw ExecutorError(u"Not a Shortcuts action."_s, ErrorCode::failed);
}

QCoro::Task<JSONValue> ShortcutsExecutor::list() const
{
    // Named, not braced in the co_await: GCC 12 cannot keep an initializer list across a suspension.
    const QStringList arguments { u"list"_s };
    ProcessRunner::Output output;
    try {
        output = co_await m_actions->runner().run(path(), arguments, std::nullopt, listLimit);
    } catch (const ProcessRunner::LaunchError&) {
        throw unavailable();
    }
    if (output.stopped || output.timedOut || output.status != 0) {
        throw ExecutorError(u"The shortcuts on this Mac couldn't be listed: %1"_s.arg(errorText(output)),
            ErrorCode::failed);
    }
    JSONArray shortcuts;
    for (const QString& line : output.standardOutput.split(u'\n')) {
        if (!line.trimmed().isEmpty())
            shortcuts.push_back(JSONObject { { u"name"_s, line } });
    }
    co_return JSONObject { { u"shortcuts"_s, std::move(shortcuts) } };
}

QCoro::Task<JSONValue> ShortcutsExecutor::runShortcut(Job job) const
{
    const QString name = requiredString(job, u"name"_s);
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
        output = co_await m_actions->runner().run(path(), arguments, input, runLimit);
    } catch (const ProcessRunner::LaunchError&) {
        throw unavailable();
    }
    if (output.stopped) {
        throw ExecutorError(u"The shortcut “%1” was stopped on this Mac."_s.arg(name), ErrorCode::cancelled);
    }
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

QCoro::Task<void> ShortcutsExecutor::precheck(Job) const
{
    co_return;
}

QCoro::Task<bool> ShortcutsExecutor::mustConfirm(Job job) const
{
    // A shortcut can do anything the person's shortcuts do; listing them changes nothing.
    co_return job.kind == JobKind::shortcutRun;
}

QCoro::Task<QString> ShortcutsExecutor::describe(Job job) const
{
    if (job.kind == JobKind::shortcutList)
        co_return u"List the shortcuts on this Mac"_s;
    const QString* name = job.args.contains(u"name"_s) ? job.args.at(u"name"_s).string() : nullptr;
    if (!name || name->trimmed().isEmpty())
        co_return u"Run a shortcut"_s;
    co_return u"Run the shortcut “%1”"_s.arg(firstCharacters(*name, 80));
}

QCoro::Task<std::optional<QString>> ShortcutsExecutor::alwaysAllowKey(Job) const
{
    co_return std::nullopt;
}

QCoro::Task<ApprovalDetail> ShortcutsExecutor::approvalDetail(Job job) const
{
    const QString detail = co_await describe(std::move(job));
    co_return ApprovalDetail { detail, std::nullopt, QStringList { u"Shortcuts"_s } };
}

} // namespace tandrel
