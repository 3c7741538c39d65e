#pragma once

#include "DeviceBridge/Files/ReadableFile.h"
#include "DeviceBridge/Model/Args.h"
#include "MacKit/Files/FileAccess.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tandrel {

// Where a file to send comes from: the iCloud Drive folder, the folders the person shared, or a
// photo exported to a file. Shared by the Messages send and AirDrop.
struct AttachmentSources {
    // The iCloud Drive folder, or none while there is none; asked again for every job.
    using DriveRoot = std::function<std::optional<QString>()>;
    // A photo's local identifier in, the path of the file it was exported to out.
    using PhotoExport = std::function<QCoro::Task<QString>(QString)>;

    static const QString noDriveText;
    static const QString noSharedFoldersText;
    static const QString noPhotosText;
    static const QString severalFilesText;

    // A file to send: where it is, and the handle it was checked through, which every copy reads,
    // so nothing swapped in after the check is sent.
    struct File {
        QString path;
        std::shared_ptr<const ReadableFile> opened;
    };

    DriveRoot driveRoot;
    std::optional<FileAccess> files; // none while no folder is shared
    PhotoExport photo; // empty: photos cannot be attached

    // The local file the job names by "file" (in iCloud Drive), "path" (in a shared folder) or
    // "photo" (a photo's identifier), tried in that order; none when the job names no file.
    QCoro::Task<std::optional<File>> resolve(Args args) const;

    // ExecutorError unless a plain file was opened; `label` names it.
    static std::shared_ptr<const ReadableFile> requireFile(ReadableFile opened, const QString& label);
    // A job names one file: more than one of "file", "photo" and "path" is refused before
    // approval, so the file approved is the file sent.
    static void refuseSeveralFiles(const Args& args);
};

} // namespace tandrel
