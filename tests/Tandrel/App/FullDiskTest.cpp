/*
 * Takes each kind of stored file through the same steps on a small disk of its own: save "Old",
 * fill the disk, try to save "New", free the room and load. A table supplies the change, the load
 * and the expected failure for each store, so covering another store takes only a row. Failures
 * are turned into text, which lets one loop compare stores that throw different errors with one
 * that reports none.
 */
#include "DeviceBridge/Calendar/CalendarExecutor.h"
#include "DeviceBridge/Contacts/ContactsExecutor.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Photos/PhotosExecutor.h"
#include "DeviceBridge/Pipeline/SQLiteLedgerStorage.h"
#include "MacKit/Scripts/ScriptLibrary.h"
#include "Platform/DesktopEntry.h"
#include "Platform/FileContactStore.h"
#include "Platform/PhotoLibrary.h"
#include "Platform/SettingsDefaults.h"
#include "support/Await.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using namespace tandrel;

namespace {

// The marker keeps a file that is missing or can't be opened from looking like an empty one.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// The failure's message, or a note that there was none.
QString failure(const std::function<void()>& call)
{
    // ExecutorError is caught first because its text comes from message(). Any other standard
    // exception gives its what(), and something that is neither passes through and fails the test.
    try {
        call();
    } catch (const ExecutorError& error) {
        return error.message();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("(no failure)");
}

// Runs one job directly on the executor and waits for it. An error of the job is thrown from here,
// which is how it reaches failure().
JSONValue run(JobExecutor& executor, const JobKind& kind, JSONObject args)
{
    return awaitTask(executor.run(Job { QStringLiteral("j1"), kind, std::move(args) }));
}

SavedScript script(const QString& name)
{
    SavedScript saved;
    saved.name = name;
    saved.source = QStringLiteral("return 1");
    saved.createdAt = QDateTime::currentDateTimeUtc();
    return saved;
}

// A single name comes back unchanged. If "New" had been stored too, the result would hold both
// names and differ from "Old".
QString joined(const QStringList& names)
{
    return names.join(u", ");
}

} // namespace

// Every stored file, on a disk with no room left: the change fails with the system's reason (a job
// with its store's own words), the file keeps its old content, and that loads once there is room.
TEST(FullDiskTest, AChangeThatFindsNoRoomFailsAndKeepsTheOldFile)
{
    // A true result ends the test in this process before any disk is mounted.
    if (test::ranInOwnMountNamespace())
        return;
    const QString noSpace = QStringLiteral("No space left on device");
    const struct {
        const char* name;
        QString file; // empty when the store is not one file replaced whole
        // Called twice per row, first with "Old" while there is room and then with "New" on the
        // full disk.
        std::function<void(const QString& folder, const QString& title)> change;
        std::function<QString(const QString& folder)> load;
        QString failure; // the start of the failure, which also gives the reason; empty: it holds in memory
    } cases[] = {
        { "calendar", QStringLiteral("calendar.json"),
            [](const QString& folder, const QString& title) {
                // The executor and its store live for this call only, so the load below has to
                // read the file and can't answer from memory.
                CalendarExecutor executor { EventStore(folder) };
                run(executor, JobKind::calendarCreate, { { "title", title }, { "start", "2026-11-20T18:00:00Z" } });
            },
            [](const QString& folder) {
                QStringList titles;
                // The search covers one UTC day, from midnight on 20 November to the next
                // midnight, and the event starts at 18:00 within it.
                const QDateTime day = QDateTime::fromString(QStringLiteral("2026-11-20T00:00:00Z"), Qt::ISODate);
                for (const EventStore::Event& event : EventStore(folder).events(day, day.addDays(1), std::nullopt))
                    titles << event.title.value_or(QString());
                return joined(titles);
            },
            QStringLiteral("The calendar store could not be saved: ") + noSpace },
        { "photos", QStringLiteral("library.json"),
            [](const QString& folder, const QString& title) {
                PhotosExecutor executor(std::make_shared<PhotoLibrary>(folder));
                run(executor, JobKind::photosAlbumCreate, { { "name", title } });
            },
            [](const QString& folder) {
                QStringList titles;
                for (const PhotoLibrary::Album& album : PhotoLibrary(folder).albums(false))
                    titles << album.title;
                return joined(titles);
            },
            QStringLiteral("The photo library could not be saved: ") + noSpace },
        { "contacts", QStringLiteral("contacts.json"),
            [](const QString& folder, const QString& title) {
                ContactsExecutor executor(std::make_shared<FileContactStore>(folder));
                run(executor, JobKind::contactsCreate, { { "firstName", title } });
            },
            [](const QString& folder) {
                QStringList names;
                FileContactStore(folder).enumerate([&](const Contact& contact) { names << contact.givenName; });
                return joined(names);
            },
            QStringLiteral("The address book could not be saved (") + noSpace },
        { "scripts", QStringLiteral("scripts.json"),
            [](const QString& folder, const QString& title) { ScriptLibrary(folder).save(script(title)); },
            [](const QString& folder) {
                QStringList names;
                for (const SavedScript& saved : ScriptLibrary(folder).all())
                    names << saved.name;
                return joined(names);
            },
            QStringLiteral("Tandrel couldn't save your scripts: ") + noSpace },
        { "job ledger", QString(),
            [](const QString& folder, const QString& title) {
                // The title serves as the job's id, so the keys of the loaded ledger are the
                // titles that were saved.
                SQLiteLedgerStorage::inFolder(folder)->recordAnswer(title, { JobResult::success(title, "done"), 1e15 });
            },
            [](const QString& folder) { return joined(SQLiteLedgerStorage::inFolder(folder)->load().keys()); },
            noSpace },
        { "defaults", QStringLiteral("Tandrel.conf"),
            [](const QString& folder, const QString& title) {
                // This store reports no failure on a full disk. The new value is held by an object
                // that ends with the call, so the next load finds "Old" in the file.
                SettingsDefaults(folder + QStringLiteral("/Tandrel.conf")).setValue(QStringLiteral("bridge.alwaysAllow"), QStringList { title });
            },
            [](const QString& folder) {
                return joined(SettingsDefaults(folder + QStringLiteral("/Tandrel.conf")).stringList(QStringLiteral("bridge.alwaysAllow")).value_or(QStringList()));
            },
            QString() },
        { "autostart entry", QStringLiteral("tandrel.desktop"),
            [](const QString& folder, const QString& title) {
                DesktopEntry::writeApplication(folder + QStringLiteral("/tandrel.desktop"), title, { QStringLiteral("tandrel") });
            },
            [](const QString& folder) {
                const auto entry = DesktopEntry::read(folder + QStringLiteral("/tandrel.desktop"));
                // A missing entry or name becomes an empty string, which then fails the comparison
                // with "Old".
                return entry ? entry->value(QStringLiteral("Name")).value_or(QString()) : QString();
            },
            QStringLiteral("the desktop entry could not be written: ") + noSpace },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // A new disk of 512 * 1024 = 524288 bytes for each row, so no row meets the files or the
        // filling of another.
        test::SmallDisk disk(512 * 1024);
        ASSERT_TRUE(disk.isMounted());
        row.change(disk.path(), QStringLiteral("Old"));
        // Read after the first save and before the disk is filled, so these are the exact bytes
        // the failed change must leave in place.
        const QByteArray before = row.file.isEmpty() ? QByteArray() : contentOf(disk.filePath(row.file));
        disk.fill();

        const QString failed = failure([&] { row.change(disk.path(), QStringLiteral("New")); });
        // An empty text stands for a change that must not fail. The others are searched for rather
        // than compared whole, as a message may go on after the reason: the one for contacts opens
        // a bracket before it.
        if (row.failure.isEmpty())
            EXPECT_EQ(failed, QStringLiteral("(no failure)"));
        else
            EXPECT_TRUE(failed.contains(row.failure)) << failed.toStdString();
        if (!row.file.isEmpty())
            EXPECT_EQ(contentOf(disk.filePath(row.file)), before);
        // Room is made before loading, since the promise is that the old content loads once there
        // is space again.
        disk.free();
        QString loaded;
        // The load goes through failure() as well, so an exception shows up as its message and the
        // remaining rows still run.
        EXPECT_EQ(failure([&] { loaded = row.load(disk.path()); }), QStringLiteral("(no failure)"));
        EXPECT_EQ(loaded.toStdString(), "Old");
        // Catches a load that gave up on the file and moved it aside. Hidden files are included so
        // that none is missed.
        EXPECT_FALSE(QDir(disk.path()).entryList({ QStringLiteral("*.corrupt") }, QDir::Files | QDir::Hidden).size()) << "nothing set aside";
    }
}
