#pragma once

#include "DeviceBridge/Drive/CloudItemStatus.h"
#include "DeviceBridge/Files/ReadableFile.h"
#include "DeviceBridge/Files/RootFolder.h"
#include "DeviceBridge/Model/JSONValue.h"

#include <QByteArray>
#include <QCollator>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tandrel {

// File operations confined to one folder, the root (the person's iCloud Drive folder). Paths come
// from the agent and are always relative to the root; paths that climb out, name files that
// usually hold keys or passwords, or lead outside through symbolic links are refused with an
// ExecutorError (code "failed"). Errors of the file system pass through as FileSystemError.
// Every use of a resolved path goes through a handle on the root, so a link swapped in after the
// checks can't lead the operation out. The operations other than read block on the file system:
// callers on the event loop's thread run them on a worker; read does that itself.
class DriveOps {
public:
    using TrashFunction = std::function<void(const FolderItem& item)>;
    // Sees each location once it is resolved and before it is used.
    using ResolvedHook = std::function<void(const QString& location)>;
    // One wait between two looks at a download; cancelling the job throws out of it.
    using Pause = std::function<QCoro::Task<void>()>;

    enum class WriteMode { create, replace };
    static QString toWire(WriteMode mode);
    static std::optional<WriteMode> writeModeFromWire(const QString& text);

    static constexpr int maxEntries = 500;
    static constexpr qint64 maxReadBytes = 262144;
    static constexpr qint64 maxWriteBytes = 409600;
    static constexpr int downloadChecks = 60;

    // The trash defaults to the desktop Trash, the item status to a machine without iCloud, the
    // pause between download checks to half a second.
    explicit DriveOps(const QString& root, TrashFunction trash = {}, std::shared_ptr<const CloudItemStatus> cloud = {},
        Pause pause = {});

    QString root() const { return m_root; }
    void setResolvedHook(ResolvedHook hook) { m_resolved = std::move(hook); }

    static bool isSecretName(const QString& name);
    // The order of listings, as the Finder sorts: digits by value, letters without case.
    static QCollator finderCollator();

    // The location inside the root that the path names; it need not exist yet.
    QString resolve(const QString& path) const;
    // The location's path below the root without a leading "/"; "" for the root or outside it.
    QString relative(const QString& location) const;

    JSONValue list(const QString& path) const;
    QCoro::Task<JSONValue> read(QString path, qint64 offset, std::optional<qint64> maxBytes) const;
    // The read at once, for a file that is not kept in iCloud; none for one that may need a
    // download first (read then does it). Blocks, as the other operations do.
    std::optional<JSONValue> readHere(const QString& path, qint64 offset, std::optional<qint64> maxBytes) const;
    // A resolved location opened for reading when it is a plain file; blocks.
    ReadableFile openFile(const QString& location) const;
    JSONValue write(const QString& path, const QByteArray& data, WriteMode mode) const;
    JSONValue mkdir(const QString& path) const;
    JSONValue move(const QString& from, const QString& to) const;
    JSONValue trashItem(const QString& path) const;

    // Returns once the newest version of the item is on this device; at once for a local item,
    // and for every item when no status is given (nothing here is kept in iCloud).
    static QCoro::Task<void> download(QString location, std::shared_ptr<const CloudItemStatus> cloud = {}, Pause pause = {});

private:
    QString below(const QString& location) const;
    // The pieces as the folders name them, accents matched whatever their form; refuses a piece
    // that matches two names.
    QStringList namesOnDisk(const QStringList& pieces) const;
    JSONValue readChunk(const QString& path, const QString& location, qint64 offset, std::optional<qint64> maxBytes) const;

    QString m_root;
    std::shared_ptr<const RootFolder> m_folder;
    ResolvedHook m_resolved;
    TrashFunction m_trash;
    std::shared_ptr<const CloudItemStatus> m_cloud;
    Pause m_pause;
};

} // namespace tandrel
