#pragma once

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

    DriveRoot driveRoot;
    std::optional<FileAccess> files; // none while no folder is shared
    PhotoExport photo; // empty: photos cannot be attached
};

} // namespace tandrel
