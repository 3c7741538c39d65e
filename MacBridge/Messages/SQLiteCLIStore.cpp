#include "MacBridge/Messages/SQLiteCLIStore.h"

#include "DeviceBridge/Model/ExecutorError.h"
#include "MacBridge/Messages/ShellRows.h"
#include "MacKit/Actions/MacActions.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

const QString SQLiteCLIStore::program = u"sqlite3"_s;
const QString SQLiteCLIStore::notInTimeText = u"Messages' history did not open in time."_s;
const QString SQLiteCLIStore::fullDiskAccessText = u"Tandrel can't open the Messages history on this Mac yet. The user "
                                                   "can allow it in System Settings, Privacy & Security, Full Disk "
                                                   "Access (turn on Tandrel), then try again."_s;
const QString SQLiteCLIStore::unreadableText = u"Messages' history could not be read on this Mac."_s;
const QString SQLiteCLIStore::strangeAnswerText = u"Messages' history gave an answer Tandrel could not read."_s;

namespace {

// What the shell says when the database is missing or the system keeps it from us.
bool meansNoAccess(const QString& errors)
{
    static const QStringList phrases { u"unable to open"_s, u"authorization denied"_s, u"not authorized"_s,
        u"operation not permitted"_s };
    const QString lowered = errors.toLower();
    return std::any_of(phrases.begin(), phrases.end(), [&](const QString& phrase) { return lowered.contains(phrase); });
}

} // namespace

SQLiteCLIStore::SQLiteCLIStore(QString path, std::shared_ptr<const MacActions> actions)
    : m_path(std::move(path))
    , m_actions(std::move(actions))
{
}

QCoro::Task<std::vector<JSONObject>> SQLiteCLIStore::rows(QString statement)
{
    const std::optional<QString> shell = m_actions->programs().path(program);
    if (!shell)
        throw ExecutorError(unreadableText, ErrorCode::failed);
    const QStringList arguments { u"-readonly"_s, u"-json"_s, m_path, statement };
    // The rows are read from the bytes themselves: a text of the whole answer would be thrown away.
    const ProcessRunner::ByteOutput output = co_await m_actions->runner().runForBytes(
        *shell, arguments, std::nullopt, timeLimit, std::nullopt, std::nullopt, outputCap);
    if (output.timedOut)
        throw ExecutorError(notInTimeText, ErrorCode::failed);
    if (output.status != 0) {
        throw ExecutorError(meansNoAccess(QString::fromUtf8(output.standardError)) ? fullDiskAccessText : unreadableText,
            ErrorCode::failed);
    }

    // The shell prints nothing at all for an empty result.
    const QByteArrayView answer = QByteArrayView(output.standardOutput).trimmed();
    if (answer.isEmpty())
        co_return {};
    std::optional<std::vector<JSONObject>> rows = ShellRows::read(answer);
    if (!rows)
        throw ExecutorError(strangeAnswerText, ErrorCode::failed);
    co_return std::move(*rows);
}

} // namespace tandrel
