#include "MacBridge/Messages/AttachmentSources.h"

#include "DeviceBridge/Async/Worker.h"
#include "DeviceBridge/Drive/DriveOps.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "MacKit/Actions/ActionError.h"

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

QCoro::Task<AttachmentSources::File> driveFile(QString root, QString file)
{
    // The file system may wait on a stalled mount: resolving and opening run on a worker. Named
    // tasks, not temporaries of the co_await, for GCC 12.
    QCoro::Task<QString> resolving = Async::onWorker([root, file] { return DriveOps(root).resolve(file); });
    const QString location = co_await std::move(resolving);
    QCoro::Task<void> downloading = DriveOps::download(location);
    co_await std::move(downloading);
    QCoro::Task<AttachmentSources::File> opening = Async::onWorker([root, location] {
        return AttachmentSources::File { location,
            AttachmentSources::requireFile(DriveOps(root).openFile(location), u"That iCloud Drive file"_s) };
    });
    co_return co_await std::move(opening);
}

QCoro::Task<AttachmentSources::File> sharedFile(FileAccess files, QString path)
{
    // The shared folders are asked on the worker too: their switches live in the keychain.
    QCoro::Task<AttachmentSources::File> opening = Async::onWorker([files = std::move(files), path] {
        if (files.folders().isEmpty())
            refuse(AttachmentSources::noSharedFoldersText);
        try {
            const FileAccess::Resolved resolved = files.resolve(path);
            return AttachmentSources::File { resolved.path, AttachmentSources::requireFile(files.openForReading(resolved), u"That file"_s) };
        } catch (const ActionError& error) {
            refuse(error.message());
        }
    });
    co_return co_await std::move(opening);
}

QCoro::Task<AttachmentSources::File> photoFile(AttachmentSources::PhotoExport photo, QString photoId)
{
    QCoro::Task<QString> exporting = photo(photoId);
    const QString exported = co_await std::move(exporting);
    QCoro::Task<AttachmentSources::File> opening = Async::onWorker([exported] {
        return AttachmentSources::File { exported, AttachmentSources::requireFile(ReadableFile::open(exported), u"That photo"_s) };
    });
    co_return co_await std::move(opening);
}

} // namespace

QCoro::Task<std::optional<AttachmentSources::File>> AttachmentSources::resolve(Args args) const
{
    if (const std::optional<QString> file = args.string(fileKey)) {
        const std::optional<QString> root = driveRoot ? driveRoot() : std::nullopt;
        if (!root)
            refuse(noDriveText);
        QCoro::Task<File> finding = driveFile(*root, *file);
        co_return co_await std::move(finding);
    }
    if (const std::optional<QString> path = args.string(pathKey)) {
        if (!files)
            refuse(noSharedFoldersText);
        QCoro::Task<File> finding = sharedFile(*files, *path);
        co_return co_await std::move(finding);
    }
    if (const std::optional<QString> photoId = args.string(photoKey)) {
        if (!photo)
            refuse(noPhotosText);
        QCoro::Task<File> exporting = photoFile(photo, *photoId);
        co_return co_await std::move(exporting);
    }
    co_return std::nullopt;
}

std::shared_ptr<const ReadableFile> AttachmentSources::requireFile(ReadableFile opened, const QString& label)
{
    switch (opened.kind()) {
    case ReadableFile::Kind::folder:
        refuse(label + u" is a folder. Send one file."_s);
    case ReadableFile::Kind::missing:
        refuse(label + u" doesn't exist."_s);
    case ReadableFile::Kind::special:
        refuse(label + ReadableFile::specialEnding);
    case ReadableFile::Kind::file:
        break;
    }
    return std::make_shared<const ReadableFile>(std::move(opened));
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
