#include "DeviceBridge/Drive/DriveExecutor.h"

#include "DeviceBridge/Async/Worker.h"
#include "DeviceBridge/Drive/DriveOps.h"
#include "DeviceBridge/Model/Args.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Wording/ServiceText.h"

namespace tandrel {

namespace {

[[noreturn]] void refuse(const QString& message)
{
    throw ExecutorError(message, ErrorCode::failed);
}

// Strict: only the standard alphabet with its padding, no blanks or line breaks.
std::optional<QByteArray> strictBase64(const QString& text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

std::optional<QByteArray> bytesToWrite(const Args& args)
{
    if (const auto text = args.string(QStringLiteral("text")))
        return text->toUtf8();
    if (const auto base64 = args.string(QStringLiteral("base64")))
        return strictBase64(*base64);
    return std::nullopt;
}

using FileWork = std::function<JSONValue(const DriveOps& ops)>;

// The job's arguments, read on the event loop's thread, and the file work they ask for.
FileWork fileWork(const Job& job)
{
    const Args args(job);
    const QString path = QStringLiteral("path");
    if (job.kind == JobKind::driveList)
        return [path = args.string(path).value_or(QString())](const DriveOps& ops) { return ops.list(path); };
    if (job.kind == JobKind::driveWrite) {
        const auto bytes = bytesToWrite(args);
        if (!bytes)
            refuse(QStringLiteral("Give \"text\" or \"base64\"."));
        const QString file = args.need(path);
        const auto mode = args.string(QStringLiteral("mode")) == u"replace" ? DriveOps::WriteMode::replace : DriveOps::WriteMode::create;
        return [file, bytes = *bytes, mode](const DriveOps& ops) { return ops.write(file, bytes, mode); };
    }
    if (job.kind == JobKind::driveMkdir)
        return [file = args.need(path)](const DriveOps& ops) { return ops.mkdir(file); };
    if (job.kind == JobKind::driveMove) {
        const QString from = args.need(QStringLiteral("from"));
        return [from, to = args.need(QStringLiteral("to"))](const DriveOps& ops) { return ops.move(from, to); };
    }
    if (job.kind == JobKind::driveTrash)
        return [file = args.need(path)](const DriveOps& ops) { return ops.trashItem(file); };
    refuse(QStringLiteral("This device can't do “%1”.").arg(job.kind.rawValue));
}

// The file work runs on a worker, so a call that waits on a pipe or a stalled mount holds up
// neither the link nor the other jobs. Named tasks, not temporaries of the co_await: GCC 12
// destroys those twice when the awaited task throws.
QCoro::Task<JSONValue> perform(QString root, Job job, DriveOps::ResolvedHook resolved)
{
    const auto opsAt = [resolved](const QString& root) {
        DriveOps ops(root);
        ops.setResolvedHook(resolved);
        return ops;
    };
    if (job.kind == JobKind::driveRead) {
        const Args args(job);
        const QString file = args.need(QStringLiteral("path"));
        const qint64 offset = args.integer(QStringLiteral("offset")).value_or(0);
        const std::optional<qint64> maxBytes = args.integer(QStringLiteral("max_bytes"));
        // One trip to a worker for a file that is here; one kept in iCloud is fetched first.
        QCoro::Task<std::pair<DriveOps, std::optional<JSONValue>>> opening = Async::onWorker([root, file, offset, maxBytes, opsAt] {
            DriveOps ops = opsAt(root);
            std::optional<JSONValue> chunk = ops.readHere(file, offset, maxBytes);
            return std::pair { std::move(ops), std::move(chunk) };
        });
        auto [ops, chunk] = co_await std::move(opening);
        if (chunk)
            co_return std::move(*chunk);
        QCoro::Task<JSONValue> reading = ops.read(file, offset, maxBytes);
        co_return co_await std::move(reading);
    }
    QCoro::Task<JSONValue> working = Async::onWorker([root, work = fileWork(job), opsAt] { return work(opsAt(root)); });
    co_return co_await std::move(working);
}

QCoro::Task<JSONValue> runDirectly(QString, DriveExecutor::Operation operation)
{
    co_return co_await operation();
}

} // namespace

DriveExecutor::DriveExecutor(RootFunction root, AccessFunction access)
    : m_root(std::move(root))
    , m_access(access ? std::move(access) : AccessFunction(runDirectly))
{
}

std::vector<JobKind> DriveExecutor::kinds() const
{
    return { JobKind::driveList, JobKind::driveRead, JobKind::driveWrite, JobKind::driveMkdir, JobKind::driveMove, JobKind::driveTrash };
}

QStringList DriveExecutor::capabilities() const
{
    return { QStringLiteral("drive") };
}

QCoro::Task<JSONValue> DriveExecutor::run(const Job& job)
{
    const std::optional<QString> root = m_root();
    if (!root)
        refuse(QStringLiteral("iCloud Drive isn't available on this device."));
    // No temporaries inside the co_await: GCC 12 destroys them twice when the awaited task throws.
    Operation operation = [root = *root, job, resolved = m_resolved] { return perform(root, job, resolved); };
    QCoro::Task<JSONValue> running = m_access(*root, std::move(operation));
    co_return co_await std::move(running);
}

QCoro::Task<void> DriveExecutor::precheck(const Job&)
{
    if (!m_root())
        refuse(QStringLiteral("iCloud Drive isn't set up in the Tandrel app on this device (pick the iCloud Drive folder in the app, "
                              "or turn iCloud Drive on in System Settings)."));
    co_return;
}

QCoro::Task<bool> DriveExecutor::mustConfirm(const Job&)
{
    // The service gate marks the kinds that change files.
    co_return false;
}

QCoro::Task<QString> DriveExecutor::describe(const Job& job)
{
    co_return ServiceText::describe(job);
}

QCoro::Task<std::optional<QString>> DriveExecutor::alwaysAllowKey(const Job& job)
{
    if (job.kind != JobKind::driveList && job.kind != JobKind::driveRead)
        co_return std::nullopt;
    // Everything below one top-level folder shares one allowance.
    const QStringList pieces = Args(job).string(QStringLiteral("path")).value_or(QString()).split(u'/', Qt::SkipEmptyParts);
    co_return QStringLiteral("iCloud Drive/") + (pieces.isEmpty() ? QString() : pieces.first());
}

} // namespace tandrel
