#pragma once

#include "DeviceBridge/Model/Args.h"
#include "MacKit/Files/FileAccess.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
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

    DriveRoot driveRoot;
    std::optional<FileAccess> files; // none while no folder is shared
    PhotoExport photo; // empty: photos cannot be attached

    // The local file the job names by "file" (in iCloud Drive), "path" (in a shared folder) or
    // "photo" (a photo's identifier), tried in that order; none when the job names no file.
    QCoro::Task<std::optional<QString>> resolve(Args args) const;

    // ExecutorError unless something that is not a folder is at the path; `label` names it.
    static void requireFile(const QString& path, const QString& label);
    // A job names one file: more than one of "file", "photo" and "path" is refused before
    // approval, so the file approved is the file sent.
    static void refuseSeveralFiles(const Args& args);
};

} // namespace tandrel
