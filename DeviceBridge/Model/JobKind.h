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
    // Only decoding and tests make a kind from text; the code names kinds by the constants below.
    explicit JobKind(QString rawValue) : rawValue(std::move(rawValue)) { }
    explicit JobKind(const char* rawValue) : rawValue(QString::fromUtf8(rawValue)) { }

    // The first protocol version's kinds and the approval of another device's job.
    static const JobKind homeList;
    static const JobKind homeSet;
    static const JobKind homeScene;
    static const JobKind homeTV;
    static const JobKind shortcutList;
    static const JobKind shortcutRun;
    static const JobKind cloudApprove;
    // Reminders, calendar, alarms and contacts.
    static const JobKind remindersLists;
    static const JobKind remindersList;
    static const JobKind remindersCreate;
    static const JobKind remindersUpdate;
    static const JobKind remindersComplete;
    static const JobKind remindersDelete;
    static const JobKind calendarCalendars;
    static const JobKind calendarList;
    static const JobKind calendarCreate;
    static const JobKind calendarUpdate;
    static const JobKind calendarDelete;
    static const JobKind calendarCreateCalendar;
    static const JobKind alarmList;
    static const JobKind alarmCreate;
    static const JobKind alarmCancel;
    static const JobKind contactsSearch;
    static const JobKind contactsGet;
    static const JobKind contactsCreate;
    static const JobKind contactsUpdate;
    static const JobKind contactsDelete;
    // Notes, iCloud Drive and Photos.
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
    // Music, the TV app, Messages, AirDrop and Apple TV.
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
    // The Mac: Terminal, scripts, shared folders, app control, Safari, the system and its apps.
    static const JobKind macShellRun;
    static const JobKind macScriptList;
    static const JobKind macScriptRun;
    static const JobKind macScriptEval;
    static const JobKind macFilesList;
    static const JobKind macFilesRead;
    static const JobKind macFilesWrite;
    static const JobKind macUIRead;
    static const JobKind macUIAct;
    static const JobKind macUIScreenshot;
    static const JobKind macUISteps;
    static const JobKind macSafariTabs;
    static const JobKind macSafariOpen;
    static const JobKind macSafariRead;
    static const JobKind macSafariAct;
    static const JobKind macSafariEval;
    static const JobKind macSafariAutofill;
    static const JobKind macSystemStatus;
    static const JobKind macSystemSet;
    static const JobKind macSystemPower;
    static const JobKind macAppsOpen;
    static const JobKind macAppsQuit;
    // Passwords, Health, Wallet and Safari on the iPhone.
    static const JobKind keychainList;
    static const JobKind keychainUse;
    static const JobKind keychainAdd;
    static const JobKind keychainUpdate;
    static const JobKind keychainDelete;
    static const JobKind keychainAudit;
    static const JobKind keychainFill;
    static const JobKind healthTypes;
    static const JobKind healthSummary;
    static const JobKind healthSamples;
    static const JobKind healthWorkouts;
    static const JobKind healthRecords;
    static const JobKind healthProfile;
    static const JobKind healthMedications;
    static const JobKind healthDocuments;
    static const JobKind healthCreate;
    static const JobKind healthImport;
    static const JobKind healthWorkoutCreate;
    static const JobKind healthDocumentImport;
    static const JobKind healthMedicationGuide;
    static const JobKind walletAddPass;
    static const JobKind walletTransactions;
    static const JobKind iosSafariOpen;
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
inline const JobKind JobKind::calendarCalendars { QStringLiteral("calendar.calendars") };
inline const JobKind JobKind::calendarList { QStringLiteral("calendar.list") };
inline const JobKind JobKind::calendarCreate { QStringLiteral("calendar.create") };
inline const JobKind JobKind::calendarUpdate { QStringLiteral("calendar.update") };
inline const JobKind JobKind::calendarDelete { QStringLiteral("calendar.delete") };
inline const JobKind JobKind::calendarCreateCalendar { QStringLiteral("calendar.calendar_create") };
inline const JobKind JobKind::alarmList { QStringLiteral("alarm.list") };
inline const JobKind JobKind::alarmCreate { QStringLiteral("alarm.create") };
inline const JobKind JobKind::alarmCancel { QStringLiteral("alarm.cancel") };
inline const JobKind JobKind::contactsSearch { QStringLiteral("contacts.search") };
inline const JobKind JobKind::contactsGet { QStringLiteral("contacts.get") };
inline const JobKind JobKind::contactsCreate { QStringLiteral("contacts.create") };
inline const JobKind JobKind::contactsUpdate { QStringLiteral("contacts.update") };
inline const JobKind JobKind::contactsDelete { QStringLiteral("contacts.delete") };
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
inline const JobKind JobKind::macShellRun { QStringLiteral("mac.shell.run") };
inline const JobKind JobKind::macScriptList { QStringLiteral("mac.script.list") };
inline const JobKind JobKind::macScriptRun { QStringLiteral("mac.script.run") };
inline const JobKind JobKind::macScriptEval { QStringLiteral("mac.script.eval") };
inline const JobKind JobKind::macFilesList { QStringLiteral("mac.files.list") };
inline const JobKind JobKind::macFilesRead { QStringLiteral("mac.files.read") };
inline const JobKind JobKind::macFilesWrite { QStringLiteral("mac.files.write") };
inline const JobKind JobKind::macUIRead { QStringLiteral("mac.ui.read") };
inline const JobKind JobKind::macUIAct { QStringLiteral("mac.ui.act") };
inline const JobKind JobKind::macUIScreenshot { QStringLiteral("mac.ui.screenshot") };
inline const JobKind JobKind::macUISteps { QStringLiteral("mac.ui.steps") };
inline const JobKind JobKind::macSafariTabs { QStringLiteral("mac.safari.tabs") };
inline const JobKind JobKind::macSafariOpen { QStringLiteral("mac.safari.open") };
inline const JobKind JobKind::macSafariRead { QStringLiteral("mac.safari.read") };
inline const JobKind JobKind::macSafariAct { QStringLiteral("mac.safari.act") };
inline const JobKind JobKind::macSafariEval { QStringLiteral("mac.safari.eval") };
inline const JobKind JobKind::macSafariAutofill { QStringLiteral("mac.safari.autofill") };
inline const JobKind JobKind::macSystemStatus { QStringLiteral("mac.system.status") };
inline const JobKind JobKind::macSystemSet { QStringLiteral("mac.system.set") };
inline const JobKind JobKind::macSystemPower { QStringLiteral("mac.system.power") };
inline const JobKind JobKind::macAppsOpen { QStringLiteral("mac.apps.open") };
inline const JobKind JobKind::macAppsQuit { QStringLiteral("mac.apps.quit") };
inline const JobKind JobKind::keychainList { QStringLiteral("keychain.list") };
inline const JobKind JobKind::keychainUse { QStringLiteral("keychain.use") };
inline const JobKind JobKind::keychainAdd { QStringLiteral("keychain.add") };
inline const JobKind JobKind::keychainUpdate { QStringLiteral("keychain.update") };
inline const JobKind JobKind::keychainDelete { QStringLiteral("keychain.delete") };
inline const JobKind JobKind::keychainAudit { QStringLiteral("keychain.audit") };
inline const JobKind JobKind::keychainFill { QStringLiteral("keychain.fill") };
inline const JobKind JobKind::healthTypes { QStringLiteral("health.types") };
inline const JobKind JobKind::healthSummary { QStringLiteral("health.summary") };
inline const JobKind JobKind::healthSamples { QStringLiteral("health.samples") };
inline const JobKind JobKind::healthWorkouts { QStringLiteral("health.workouts") };
inline const JobKind JobKind::healthRecords { QStringLiteral("health.records") };
inline const JobKind JobKind::healthProfile { QStringLiteral("health.profile") };
inline const JobKind JobKind::healthMedications { QStringLiteral("health.medications") };
inline const JobKind JobKind::healthDocuments { QStringLiteral("health.documents") };
inline const JobKind JobKind::healthCreate { QStringLiteral("health.create") };
inline const JobKind JobKind::healthImport { QStringLiteral("health.import") };
inline const JobKind JobKind::healthWorkoutCreate { QStringLiteral("health.workout_create") };
inline const JobKind JobKind::healthDocumentImport { QStringLiteral("health.document_import") };
inline const JobKind JobKind::healthMedicationGuide { QStringLiteral("health.medication_guide") };
inline const JobKind JobKind::walletAddPass { QStringLiteral("wallet.add_pass") };
inline const JobKind JobKind::walletTransactions { QStringLiteral("wallet.transactions") };
inline const JobKind JobKind::iosSafariOpen { QStringLiteral("ios.safari.open") };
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
