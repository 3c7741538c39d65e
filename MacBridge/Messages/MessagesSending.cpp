// Sending through the Messages app, and the outbox the files sent are copied into.
#include "DeviceBridge/Async/Worker.h"
#include "DeviceBridge/Files/FileHandle.h"
#include "DeviceBridge/Files/FileSystemError.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Photos/PhotoExport.h"
#include "MacBridge/Messages/MessagesExecutor.h"
#include "MacKit/Actions/AutomationErrorMessage.h"
#include "MacKit/Actions/MacActions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

const QString MessagesExecutor::sendScript = uR"(on run argv
  set mode to item 1 of argv
  set target to item 2 of argv
  set svc to item 3 of argv
  set txt to item 4 of argv
  set lnk to item 5 of argv
  set fp to item 6 of argv
  tell application "Messages"
    if mode is "chat" then
      set dest to chat id target
    else
      if svc is "SMS" then
        set acct to 1st account whose service type = SMS
      else
        set acct to 1st account whose service type = iMessage
      end if
      set dest to participant target of acct
    end if
    if txt is not "" then send txt to dest
    if lnk is not "" then send lnk to dest
    if fp is not "" then send (POSIX file fp) to dest
  end tell
  return "ok"
end run)"_s;
const QString MessagesExecutor::notInTimeText = u"Messages did not answer in time."_s;

namespace {

constexpr qint64 outboxDay = 86400; // seconds a copy stays in the outbox
constexpr mode_t privateFolder = S_IRWXU;

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// A handle as Messages takes it: an address as written, else a number's digits and plus signs.
QString cleanedRecipient(const QString& to)
{
    qsizetype start = 0, end = to.size();
    while (start < end && isBlank(to[start]))
        ++start;
    while (end > start && isBlank(to[end - 1]))
        --end;
    const QString trimmed = to.mid(start, end - start);
    if (trimmed.contains(u'@'))
        return trimmed;
    QString kept;
    for (const char32_t c : trimmed.toUcs4()) {
        if (c == U'+' || QChar::isNumber(c))
            kept += QString::fromUcs4(&c, 1);
    }
    return kept;
}

// Makes the folder, or makes an existing one private; a FileSystemError names it when it cannot.
void makePrivateFolder(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (::mkdir(encoded.constData(), privateFolder) != 0 && errno != EEXIST)
        throw FileSystemError(u"Could not create the folder"_s, path, errno);
    if (::chmod(encoded.constData(), privateFolder) != 0)
        throw FileSystemError(u"Could not protect the folder"_s, path, errno);
}

// Where the file system keeps no birth time, the last change stands in for it.
QDateTime createdAt(const QFileInfo& entry)
{
    const QDateTime born = entry.birthTime();
    return born.isValid() ? born : entry.lastModified();
}

void removeEntriesBefore(const QString& outbox, const QDateTime& cutoff)
{
    const QFileInfoList entries = QDir(outbox).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        const QDateTime created = createdAt(entry);
        if (!created.isValid() || created >= cutoff)
            continue;
        // A link is removed itself, never the folder it leads to. A failed removal waits for the next send.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}

// Writes the whole file to a new private file at `copy`, read through its checked handle.
void copyOpened(const AttachmentSources::File& file, const QString& copy)
{
    constexpr qint64 piece = 1 << 20;
    const FileHandle out(::open(QFile::encodeName(copy).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!out)
        throw FileSystemError(u"Could not copy"_s, file.path, errno);
    for (qint64 offset = 0;;) {
        const QByteArray bytes = file.opened->read(offset, piece);
        for (qsizetype written = 0; written < bytes.size();) {
            const ssize_t count = ::write(out.fd(), bytes.constData() + written, size_t(bytes.size() - written));
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                throw FileSystemError(u"Could not copy"_s, file.path, errno);
            written += count;
        }
        if (bytes.size() < piece)
            return;
        offset += bytes.size();
    }
}

} // namespace

QString MessagesExecutor::stageInOutbox(const QString& outbox, const AttachmentSources::File& file, const QDateTime& now)
{
    const QString parent = QFileInfo(outbox).path();
    if (!QDir().mkpath(parent))
        throw FileSystemError(u"Could not create the folder"_s, parent, errno);
    makePrivateFolder(outbox);
    removeEntriesBefore(outbox, now.addSecs(-outboxDay));

    const QString folder = QDir(outbox).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    makePrivateFolder(folder);
    const QString copy = QDir(folder).filePath(QFileInfo(file.path).fileName());
    copyOpened(file, copy);
    return copy;
}

QCoro::Task<JSONValue> MessagesExecutor::sendMessage(Args args) const
{
    QString mode, target;
    if (const std::optional<QString> chat = args.string(u"chat"_s)) {
        QCoro::Task<ChatInfo> finding = findChat(*chat);
        mode = u"chat"_s;
        target = (co_await std::move(finding)).guid;
    } else {
        mode = u"to"_s;
        target = cleanedRecipient(args.need(u"to"_s));
    }

    refuseLongParts(args);
    QCoro::Task<std::optional<AttachmentSources::File>> resolving = m_sources.resolve(args);
    const std::optional<AttachmentSources::File> file = co_await std::move(resolving);
    std::optional<QString> copy;
    if (file) {
        const QDateTime now = m_sending.now ? m_sending.now() : QDateTime::currentDateTimeUtc();
        QCoro::Task<QString> staging = Async::onWorker([outbox = m_outbox, source = *file, now] {
            // Messages sends the outbox copy: a photo exported for this job is done with, copied or not.
            const auto exported = qScopeGuard([&source] { PhotoExport::removeExported(source.path); });
            return stageInOutbox(outbox, source, now);
        });
        copy = co_await std::move(staging);
    }

    const QString service = args.string(u"service"_s) == u"SMS"_s ? u"SMS"_s : u"iMessage"_s;
    const QStringList arguments { u"-e"_s, sendScript, mode, target, service, args.string(u"text"_s).value_or(QString()),
        args.string(u"link"_s).value_or(QString()), copy.value_or(QString()) };
    QCoro::Task<ProcessRunner::Output> running
        = m_actions->runner().run(m_actions->programPath(u"osascript"_s), arguments, std::nullopt, m_sending.timeLimit);
    const ProcessRunner::Output output = co_await std::move(running);
    if (output.timedOut)
        throw ExecutorError(notInTimeText, ErrorCode::failed);
    if (output.stopped)
        throw ExecutorError(stoppedText, ErrorCode::failed);
    if (output.status != 0)
        throw ExecutorError(automationErrorMessage(output.standardError, u"Messages"_s), ErrorCode::failed);

    JSONObject answer { { u"sent"_s, true }, { u"to"_s, target } };
    if (copy)
        answer[u"attachment"_s] = QFileInfo(*copy).fileName();
    co_return answer;
}

} // namespace tandrel
