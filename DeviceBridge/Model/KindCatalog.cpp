#include "DeviceBridge/Model/KindCatalog.h"

#include <QHash>

namespace tandrel {

namespace KindCatalog {

const std::vector<Row>& rows()
{
    using K = JobKind;
    static const QString reminders = QStringLiteral("reminders"), calendar = QStringLiteral("calendar"),
                         alarms = QStringLiteral("alarms"), contacts = QStringLiteral("contacts"),
                         notes = QStringLiteral("notes"), drive = QStringLiteral("drive"),
                         photos = QStringLiteral("photos"), music = QStringLiteral("music"), tv = QStringLiteral("tv"),
                         appletv = QStringLiteral("appletv"), messages = QStringLiteral("messages"),
                         airdrop = QStringLiteral("airdrop"), none;
    // The reads come before the writes of each service, and the services in this order, so that the
    // quiet runner's kinds come out in the order it fetches them.
    static const std::vector<Row> table {
        { K::remindersLists, reminders, mayRerun | quietRead },
        { K::remindersList, reminders, mayRerun | quietRead },
        { K::remindersCreate, reminders, changesData },
        { K::remindersUpdate, reminders, changesData },
        { K::remindersComplete, reminders, changesData },
        { K::remindersDelete, reminders, changesData },

        { K::calendarCalendars, calendar, mayRerun | quietRead },
        { K::calendarList, calendar, mayRerun | quietRead },
        { K::calendarCreate, calendar, changesData },
        { K::calendarUpdate, calendar, changesData },
        { K::calendarDelete, calendar, changesData },
        { K::calendarCreateCalendar, calendar, changesData },

        { K::alarmList, alarms },
        { K::alarmCreate, alarms, changesData },
        { K::alarmCancel, alarms, changesData },

        { K::contactsSearch, contacts },
        { K::contactsGet, contacts },
        { K::contactsCreate, contacts, changesData },
        { K::contactsUpdate, contacts, changesData },
        { K::contactsDelete, contacts, changesData },

        { K::notesFolders, notes },
        { K::notesList, notes },
        { K::notesRead, notes },
        { K::notesCreate, notes, changesData },
        { K::notesUpdate, notes, changesData },
        { K::notesDelete, notes, changesData },

        { K::driveList, drive },
        { K::driveRead, drive },
        { K::driveWrite, drive, changesData },
        { K::driveMkdir, drive, changesData },
        { K::driveMove, drive, changesData },
        { K::driveTrash, drive, changesData },

        { K::photosAlbums, photos },
        { K::photosList, photos },
        { K::photosGet, photos },
        { K::photosSave, photos, changesData },
        { K::photosAlbumCreate, photos, changesData },
        { K::photosAlbumAdd, photos, changesData },
        { K::photosDelete, photos, changesData },

        // Music, TV, Apple TV, Messages and AirDrop: their executors decide confirmation themselves.
        { K::musicNow, music },
        { K::musicControl, music },
        { K::musicSearch, music },
        { K::musicPlay, music },
        { K::musicPlaylists, music },
        { K::musicSpeakers, music },
        { K::musicSetSpeakers, music },

        { K::tvNow, tv },
        { K::tvControl, tv },
        { K::tvPlay, tv },

        { K::appletvList, appletv },
        { K::appletvPair, appletv },
        { K::appletvStatus, appletv },
        { K::appletvApps, appletv },
        { K::appletvOpen, appletv },
        { K::appletvKeys, appletv },

        { K::messagesChats, messages },
        { K::messagesRead, messages },
        { K::messagesSend, messages },
        { K::messagesAttachment, messages },

        { K::airdropSend, airdrop },

        { K::shortcutList, none, mayRerun | quietRead },
        { K::shortcutRun, none },

        { K::homeList, none, mayRerun },
        { K::homeSet, none },
        { K::homeScene, none, hardTap },
        { K::homeTV, none },

        { K::cloudApprove, none, hardTap },

        { K::macShellRun, none },
        { K::macScriptList, none },
        { K::macScriptRun, none },
        { K::macScriptEval, none, hardTap },
        { K::macFilesList, none },
        { K::macFilesRead, none },
        { K::macFilesWrite, none },

        { K::macUIRead, none, agentControl },
        { K::macUIAct, none, agentControl },
        { K::macUIScreenshot, none, agentControl },
        { K::macUISteps, none, agentControl },

        { K::macSafariTabs, none, agentControl },
        { K::macSafariOpen, none, agentControl },
        { K::macSafariRead, none, agentControl },
        { K::macSafariAct, none, agentControl },
        { K::macSafariEval, none, agentControl | hardTap },
        { K::macSafariAutofill, none, agentControl | hardTap | password },

        { K::macSystemStatus, none },
        { K::macSystemSet, none, agentControl },
        { K::macSystemPower, none, agentControl },
        { K::macAppsOpen, none, agentControl },
        { K::macAppsQuit, none, agentControl },

        { K::keychainList, none, hardTap },
        { K::keychainUse, none, hardTap | password },
        { K::keychainAdd, none, hardTap },
        { K::keychainUpdate, none, hardTap },
        { K::keychainDelete, none, hardTap },
        { K::keychainAudit, none, hardTap },
        { K::keychainFill, none, hardTap | password },

        { K::healthTypes, none, mayRerun },
        { K::healthSummary, none, mayRerun },
        { K::healthSamples, none, mayRerun },
        { K::healthWorkouts, none, mayRerun },
        { K::healthRecords, none, mayRerun },
        { K::healthProfile, none, mayRerun },
        { K::healthMedications, none, mayRerun },
        { K::healthDocuments, none, mayRerun },
        { K::healthCreate, none, hardTap },
        { K::healthImport, none, hardTap },
        { K::healthWorkoutCreate, none, hardTap },
        { K::healthDocumentImport, none, hardTap },
        { K::healthMedicationGuide, none },

        { K::walletAddPass, none, hardTap },
        { K::walletTransactions, none, hardTap },

        { K::iosSafariOpen, none, hardTap },
    };
    return table;
}

const Row* find(const JobKind& kind)
{
    static const QHash<JobKind, const Row*> byKind = [] {
        QHash<JobKind, const Row*> index;
        for (const Row& row : rows())
            index.insert(row.kind, &row);
        return index;
    }();
    return byKind.value(kind, nullptr);
}

bool has(const JobKind& kind, Trait trait)
{
    const Row* row = find(kind);
    return row && row->has(trait);
}

std::vector<JobKind> kinds(Trait trait)
{
    std::vector<JobKind> chosen;
    for (const Row& row : rows()) {
        if (row.has(trait))
            chosen.push_back(row.kind);
    }
    return chosen;
}

QSet<QString> texts(Trait trait)
{
    QSet<QString> chosen;
    for (const JobKind& kind : kinds(trait))
        chosen.insert(kind.rawValue);
    return chosen;
}

} // namespace KindCatalog

} // namespace tandrel
