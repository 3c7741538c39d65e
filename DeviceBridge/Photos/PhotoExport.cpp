/*
 * Copies a photo's file out of the library into a fresh folder and later deletes that folder. The
 * call operator checks the switch first, then runs exportNow on a worker, which looks the photo
 * up, makes the folder and writes the file. Both removal functions rely on isExportFolder, which
 * recognises a folder by its prefix and location, so no record of exports is kept.
 */
#include "DeviceBridge/Photos/PhotoExport.h"

#include "DeviceBridge/Async/Worker.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Photos/PhotosExecutor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

const QString PhotoExport::photosOffText = u"Attaching a photo needs Photos turned on in the Tandrel app on this Mac."_s;
const QString PhotoExport::noResourceText = u"That photo has no file to send."_s;
const QString PhotoExport::notLoadedText = u"The photo could not be loaded: "_s;

namespace {

const QString folderPrefix = u"td-photo-"_s;
constexpr qint64 leftoverSeconds = 3600;

[[noreturn]] void refuse(const QString& message)
{
    throw ExecutorError(message, ErrorCode::failed);
}

QString exportNow(const PhotoLibrary& library, const QString& id)
{
    const PhotoLibrary::Asset asset = PhotosExecutor::findPhoto(library, id);
    if (asset.resourceName.isEmpty())
        refuse(PhotoExport::noResourceText);
    // Dropping the directory part keeps the file inside its folder: “a/b.jpg” becomes b.jpg, while
    // a name ending in a slash becomes empty and falls back to photo.jpg.
    QString name = QFileInfo(asset.resourceName).fileName();
    if (name.isEmpty() || name == u"."_s || name == u".."_s)
        name = u"photo.jpg"_s;

    const QString folder = QDir(QDir::tempPath()).filePath(folderPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces));
    // mkdir fails when the path already exists, so an existing folder is not reused, and the
    // owner-only mode applies from the moment of creation.
    if (::mkdir(QFile::encodeName(folder).constData(), S_IRWXU) != 0)
        refuse(PhotoExport::notLoadedText + QString::fromLocal8Bit(std::strerror(errno)));
    const QString file = QDir(folder).filePath(name);
    try {
        library.writeResource(asset, file);
    } catch (const PhotoLibrary::Error& error) {
        QDir(folder).removeRecursively();
        refuse(PhotoExport::notLoadedText + QString::fromUtf8(error.what()));
    }
    return file;
}

bool isExportFolder(const QFileInfo& folder)
{
    // Both sides are resolved because the temporary path may run through a link, as /var does on
    // macOS. A folder already gone fails isDir, so removing an export twice does nothing.
    return folder.fileName().startsWith(folderPrefix) && folder.isDir() && !folder.isSymLink()
        && QFileInfo(folder.path()).canonicalFilePath() == QFileInfo(QDir::tempPath()).canonicalFilePath();
}

} // namespace

PhotoExport::PhotoExport(std::shared_ptr<PhotoLibrary> library, IsOn photosOn)
    : m_library(std::move(library))
    , m_photosOn(std::move(photosOn))
{
}

void PhotoExport::removeExported(const QString& path)
{
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (isExportFolder(folder))
        QDir(folder.filePath()).removeRecursively();
}

void PhotoExport::removeLeftovers(const QDateTime& now)
{
    const QFileInfoList found = QDir(QDir::tempPath()).entryInfoList({ folderPrefix + u'*' }, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& folder : found) {
        // The owner check matters where users share one temporary folder. A folder last changed
        // 3599 seconds ago stays, one of 3600 seconds goes.
        if (isExportFolder(folder) && folder.ownerId() == ::getuid() && folder.lastModified().secsTo(now) >= leftoverSeconds)
            QDir(folder.filePath()).removeRecursively();
    }
}

QCoro::Task<QString> PhotoExport::operator()(QString id) const
{
    if (!m_photosOn())
        refuse(photosOffText);
    QCoro::Task<QString> exporting = Async::onWorker([library = m_library, id] { return exportNow(*library, id); });
    co_return co_await std::move(exporting);
}

} // namespace tandrel
