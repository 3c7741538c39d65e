#include "MacBridge/Messages/AttachmentSources.h"

#include "DeviceBridge/Async/Worker.h"
#include "DeviceBridge/Drive/DriveOps.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "MacKit/Actions/ActionError.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

const QString AttachmentSources::noDriveText = u"iCloud Drive isn't on this Mac."_s;
const QString AttachmentSources::noSharedFoldersText
    = u"No folders are shared on this Mac. The user can share one in the Tandrel app."_s;
const QString AttachmentSources::noPhotosText
    = u"Photos isn't available to Tandrel on this Mac. The user can turn on Photos in the app."_s;
const QString AttachmentSources::severalFilesText = u"Give only one of “file”, “photo” or “path”."_s;

namespace {

const QString fileKey = u"file"_s;
const QString pathKey = u"path"_s;
const QString photoKey = u"photo"_s;

[[noreturn]] void refuse(const QString& message)
{
    throw ExecutorError(message, ErrorCode::failed);
}

QCoro::Task<QString> driveFile(QString root, QString file)
{
    // The file system may wait on a stalled mount: resolving and looking run on a worker. Named
    // tasks, not temporaries of the co_await, for GCC 12.
    QCoro::Task<QString> resolving = Async::onWorker([root, file] { return DriveOps(root).resolve(file); });
    const QString location = co_await std::move(resolving);
    QCoro::Task<void> downloading = DriveOps::download(location);
    co_await std::move(downloading);
    QCoro::Task<bool> checking = Async::onWorker([location] {
        AttachmentSources::requireFile(location, u"That iCloud Drive file"_s);
        return true;
    });
    co_await std::move(checking);
    co_return location;
}

QCoro::Task<QString> sharedFile(FileAccess files, QString path)
{
    QCoro::Task<QString> resolving = Async::onWorker([files = std::move(files), path] {
        QString resolved;
        try {
            resolved = files.resolve(path).path;
        } catch (const ActionError& error) {
            refuse(error.message());
        }
        AttachmentSources::requireFile(resolved, u"That file"_s);
        return resolved;
    });
    co_return co_await std::move(resolving);
}

} // namespace

QCoro::Task<std::optional<QString>> AttachmentSources::resolve(Args args) const
{
    if (const std::optional<QString> file = args.string(fileKey)) {
        const std::optional<QString> root = driveRoot ? driveRoot() : std::nullopt;
        if (!root)
            refuse(noDriveText);
        QCoro::Task<QString> finding = driveFile(*root, *file);
        co_return co_await std::move(finding);
    }
    if (const std::optional<QString> path = args.string(pathKey)) {
        if (!files)
            refuse(noSharedFoldersText);
        QCoro::Task<QString> finding = sharedFile(*files, *path);
        co_return co_await std::move(finding);
    }
    if (const std::optional<QString> photoId = args.string(photoKey)) {
        if (!photo)
            refuse(noPhotosText);
        QCoro::Task<QString> exporting = photo(*photoId);
        co_return co_await std::move(exporting);
    }
    co_return std::nullopt;
}

void AttachmentSources::requireFile(const QString& path, const QString& label)
{
    const QFileInfo item(path);
    if (item.isDir())
        refuse(label + u" is a folder. Send one file."_s);
    if (!item.exists())
        refuse(label + u" doesn't exist."_s);
}

void AttachmentSources::refuseSeveralFiles(const Args& args)
{
    int named = 0;
    for (const QString& key : { fileKey, photoKey, pathKey })
        named += args.string(key).has_value();
    if (named > 1)
        refuse(severalFilesText);
}

} // namespace tandrel
