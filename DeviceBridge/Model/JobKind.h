#pragma once

#include "DeviceBridge/Model/JSONValue.h"

#include <QHashFunctions>
#include <QString>

#include <functional>
#include <vector>

namespace tandrel {

// The dotted, lower-case name of a job kind ("shortcut.run"). Any text is a kind; whether one is
// supported is the executor registry's business. Its JSON form is the bare text.
struct JobKind {
    QString rawValue;

    JobKind() = default;
    JobKind(QString rawValue) : rawValue(std::move(rawValue)) { }
    JobKind(const char* rawValue) : rawValue(QString::fromUtf8(rawValue)) { }

    static const JobKind homeList;
    static const JobKind homeSet;
    static const JobKind homeScene;
    static const JobKind homeTV;
    static const JobKind shortcutList;
    static const JobKind shortcutRun;
    static const JobKind cloudApprove;
    // The kinds of the Apple-service executors.
    static const JobKind remindersLists;
    static const JobKind remindersList;
    static const JobKind remindersCreate;
    static const JobKind remindersUpdate;
    static const JobKind remindersComplete;
    static const JobKind remindersDelete;
    static const JobKind notesFolders;
    static const JobKind notesList;
    static const JobKind notesRead;
    static const JobKind notesCreate;
    static const JobKind notesUpdate;
    static const JobKind notesDelete;
    static const JobKind driveList;
    static const JobKind driveRead;
    static const JobKind driveWrite;
    static const JobKind driveMkdir;
    static const JobKind driveMove;
    static const JobKind driveTrash;
    static const JobKind photosAlbums;
    static const JobKind photosList;
    static const JobKind photosGet;
    static const JobKind photosSave;
    static const JobKind photosAlbumCreate;
    static const JobKind photosAlbumAdd;
    static const JobKind photosDelete;
    static const JobKind musicNow;
    static const JobKind musicControl;
    static const JobKind musicSearch;
    static const JobKind musicPlay;
    static const JobKind musicPlaylists;
    static const JobKind musicSpeakers;
    static const JobKind musicSetSpeakers;
    static const JobKind tvNow;
    static const JobKind tvControl;
    static const JobKind tvPlay;
    static const JobKind messagesChats;
    static const JobKind messagesRead;
    static const JobKind messagesSend;
    static const JobKind messagesAttachment;
    static const JobKind airdropSend;
    static const JobKind appletvList;
    static const JobKind appletvPair;
    static const JobKind appletvStatus;
    static const JobKind appletvApps;
    static const JobKind appletvOpen;
    static const JobKind appletvKeys;
    // The kinds of the first protocol version, in order.
    static const std::vector<JobKind> v1;

    const QString& description() const { return rawValue; }

    bool operator==(const JobKind&) const = default;
    static JobKind fromJSON(const JSONValue& value);
    JSONValue toJSON() const { return rawValue; }
};

// Inline, so that tables in other files that are built at start-up see them initialised.
inline const JobKind JobKind::homeList { QStringLiteral("home.list") };
inline const JobKind JobKind::homeSet { QStringLiteral("home.set") };
inline const JobKind JobKind::homeScene { QStringLiteral("home.scene") };
inline const JobKind JobKind::homeTV { QStringLiteral("home.tv") };
inline const JobKind JobKind::shortcutList { QStringLiteral("shortcut.list") };
inline const JobKind JobKind::shortcutRun { QStringLiteral("shortcut.run") };
inline const JobKind JobKind::cloudApprove { QStringLiteral("cloud.approve") };
inline const JobKind JobKind::remindersLists { QStringLiteral("reminders.lists") };
inline const JobKind JobKind::remindersList { QStringLiteral("reminders.list") };
inline const JobKind JobKind::remindersCreate { QStringLiteral("reminders.create") };
inline const JobKind JobKind::remindersUpdate { QStringLiteral("reminders.update") };
inline const JobKind JobKind::remindersComplete { QStringLiteral("reminders.complete") };
inline const JobKind JobKind::remindersDelete { QStringLiteral("reminders.delete") };
inline const JobKind JobKind::notesFolders { QStringLiteral("notes.folders") };
inline const JobKind JobKind::notesList { QStringLiteral("notes.list") };
inline const JobKind JobKind::notesRead { QStringLiteral("notes.read") };
inline const JobKind JobKind::notesCreate { QStringLiteral("notes.create") };
inline const JobKind JobKind::notesUpdate { QStringLiteral("notes.update") };
inline const JobKind JobKind::notesDelete { QStringLiteral("notes.delete") };
inline const JobKind JobKind::driveList { QStringLiteral("drive.list") };
inline const JobKind JobKind::driveRead { QStringLiteral("drive.read") };
inline const JobKind JobKind::driveWrite { QStringLiteral("drive.write") };
inline const JobKind JobKind::driveMkdir { QStringLiteral("drive.mkdir") };
inline const JobKind JobKind::driveMove { QStringLiteral("drive.move") };
inline const JobKind JobKind::driveTrash { QStringLiteral("drive.trash") };
inline const JobKind JobKind::photosAlbums { QStringLiteral("photos.albums") };
inline const JobKind JobKind::photosList { QStringLiteral("photos.list") };
inline const JobKind JobKind::photosGet { QStringLiteral("photos.get") };
inline const JobKind JobKind::photosSave { QStringLiteral("photos.save") };
inline const JobKind JobKind::photosAlbumCreate { QStringLiteral("photos.album_create") };
inline const JobKind JobKind::photosAlbumAdd { QStringLiteral("photos.album_add") };
inline const JobKind JobKind::photosDelete { QStringLiteral("photos.delete") };
inline const JobKind JobKind::musicNow { QStringLiteral("music.now") };
inline const JobKind JobKind::musicControl { QStringLiteral("music.control") };
inline const JobKind JobKind::musicSearch { QStringLiteral("music.search") };
inline const JobKind JobKind::musicPlay { QStringLiteral("music.play") };
inline const JobKind JobKind::musicPlaylists { QStringLiteral("music.playlists") };
inline const JobKind JobKind::musicSpeakers { QStringLiteral("music.speakers") };
inline const JobKind JobKind::musicSetSpeakers { QStringLiteral("music.set_speakers") };
inline const JobKind JobKind::tvNow { QStringLiteral("tv.now") };
inline const JobKind JobKind::tvControl { QStringLiteral("tv.control") };
inline const JobKind JobKind::tvPlay { QStringLiteral("tv.play") };
inline const JobKind JobKind::messagesChats { QStringLiteral("messages.chats") };
inline const JobKind JobKind::messagesRead { QStringLiteral("messages.read") };
inline const JobKind JobKind::messagesSend { QStringLiteral("messages.send") };
inline const JobKind JobKind::messagesAttachment { QStringLiteral("messages.attachment") };
inline const JobKind JobKind::airdropSend { QStringLiteral("airdrop.send") };
inline const JobKind JobKind::appletvList { QStringLiteral("appletv.list") };
inline const JobKind JobKind::appletvPair { QStringLiteral("appletv.pair") };
inline const JobKind JobKind::appletvStatus { QStringLiteral("appletv.status") };
inline const JobKind JobKind::appletvApps { QStringLiteral("appletv.apps") };
inline const JobKind JobKind::appletvOpen { QStringLiteral("appletv.open") };
inline const JobKind JobKind::appletvKeys { QStringLiteral("appletv.keys") };
inline const std::vector<JobKind> JobKind::v1 { homeList, homeSet, homeScene, shortcutList, shortcutRun };

inline size_t qHash(const JobKind& kind, size_t seed = 0) noexcept
{
    return qHash(kind.rawValue, seed);
}

} // namespace tandrel

template <>
struct std::hash<tandrel::JobKind> {
    size_t operator()(const tandrel::JobKind& kind) const noexcept { return qHash(kind.rawValue); }
};
