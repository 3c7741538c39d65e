#pragma once

#include "Platform/PhotoLibrary.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

namespace tandrel {

// A photo a job attaches, written to a file of its own: its first resource, in a new private folder
// of the temporary folder, under the resource's own file name.
class PhotoExport {
public:
    using IsOn = std::function<bool()>;

    static const QString photosOffText;
    static const QString noResourceText;
    static const QString notLoadedText;

    // `photosOn`: whether the Photos switch is on and access is granted, asked at every export.
    PhotoExport(std::shared_ptr<PhotoLibrary> library, IsOn photosOn);

    // The exported file's path; ExecutorError when the photo cannot be exported, which leaves no
    // folder behind.
    QCoro::Task<QString> operator()(QString id) const;

    // Removes an exported file and its folder once the job that asked for it is done with it; a path
    // that is no export is left alone. Blocks on the file system.
    static void removeExported(const QString& path);
    // Removes the export folders of this user that an earlier run left, an hour old or more, so a
    // copy running beside this one keeps the exports it is still sending.
    static void removeLeftovers(const QDateTime& now = QDateTime::currentDateTimeUtc());

private:
    std::shared_ptr<PhotoLibrary> m_library;
    IsOn m_photosOn;
};

} // namespace tandrel
