/*
 * Runs the photo library against temporary folders holding a JSON index, the originals and the
 * deleted pictures. Changes go through a block and report to a completion that may come from
 * another thread, so a helper turns the event loop until it arrives and hands back the error, or
 * nothing on success. Tests then read the result through the library, through a second library on
 * the same folder, or straight from the files, and some damage the index first to see how the
 * library recovers.
 */
#include "Platform/PhotoLibrary.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;

namespace {

// Encodes a plain one-colour image in memory. Tests give photos different sizes so that a file can
// later be recognised by the size it decodes to.
QByteArray picture(QSize size, const char* format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Runs the event loop until the completion came, from whichever thread it came.
std::optional<QString> perform(PhotoLibrary& library, const std::function<void(PhotoLibrary::Changes&)>& block)
{
    // The outcome is stored before this flag is set, so a loop that sees true also sees the
    // finished error text, even when the completion ran on another thread.
    std::atomic<bool> done = false;
    std::optional<QString> error;
    library.performChanges(block, [&](std::optional<QString> outcome) {
        error = std::move(outcome);
        done = true;
    });
    QDeadlineTimer guard(10'000);
    while (!done && !guard.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(done);
    return error;
}

} // namespace

TEST(PhotoLibrary, keepsPhotosAlbumsAndAccessAcrossRestarts)
{
    QTemporaryDir folder;
    // A fixed clock makes the creation date of the new photos exact, so whole assets can be
    // compared.
    const QDateTime saved(QDate(2026, 3, 1), QTime(9, 30), QTimeZone::utc());
    auto library = std::make_shared<PhotoLibrary>(folder.path(), LocalAuthentication(), [&] { return saved; });
    EXPECT_FALSE(library->isAuthorized());
    EXPECT_TRUE(library->albums(false).empty());
    // The id is read back from the library itself, so this line checks the title, the smart flag
    // and that there is exactly one such album.
    EXPECT_EQ(library->albums(true), (std::vector { PhotoLibrary::Album { library->albums(true).front().id, u"Favorites"_s, true } }));
    ASSERT_TRUE(library->requestAccess());

    QString png, jpeg, album;
    // Ids are handed out inside the block, so a photo can join an album that was made in the same
    // block.
    EXPECT_EQ(perform(*library, [&](PhotoLibrary::Changes& changes) {
        png = changes.createAsset(picture(QSize(600, 40), "PNG"));
        jpeg = changes.createAsset(picture(QSize(30, 20), "JPEG"));
        album = changes.createAlbum(u"Trips"_s);
        // The unknown id is passed over without failing the call; the count of 1 further down
        // shows that only the JPEG went in.
        EXPECT_TRUE(changes.addAssets(album, { jpeg, u"nobody"_s }));
        EXPECT_FALSE(changes.addAssets(library->albums(true).front().id, { png })) << "a smart album takes no additions";
    }),
        std::nullopt);

    // This second object has seen none of the changes, so what it reports comes from the folder.
    const PhotoLibrary reopened(folder.path());
    EXPECT_TRUE(reopened.isAuthorized());
    const std::vector<PhotoLibrary::Asset> assets = reopened.assets(QStringList { png, jpeg });
    ASSERT_EQ(assets.size(), 2u);
    // Both formats draw on one counter: the PNG gets 0001 and the JPEG 0002, with the extension
    // JPG.
    EXPECT_EQ(assets[0], (PhotoLibrary::Asset { png, saved, PhotoLibrary::MediaType::image, 600, 40, false, 0, u"IMG_0001.PNG"_s }));
    EXPECT_EQ(assets[1].resourceName, u"IMG_0002.JPG"_s);
    EXPECT_EQ(reopened.albums(false), (std::vector { PhotoLibrary::Album { album, u"Trips"_s, false } }));
    EXPECT_EQ(reopened.count(reopened.albums(false).front()), 1);
    EXPECT_EQ(reopened.count(reopened.albums(true).front()), 0) << "no favourites yet";
    // A path out of the originals folder and a real file name both find nothing, because neither
    // is an id.
    EXPECT_TRUE(reopened.assets(QStringList { u"../library.json"_s, u"IMG_0001.PNG"_s }).empty()) << "ids are looked up, never opened";
}

TEST(PhotoLibrary, theIndexIsPrivateAndWrittenWithoutAWarning)
{
    // A message handler is a plain function pointer, so its lambda can capture nothing and needs a
    // static list. Clearing it matters when the test is repeated in one process.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
        warnings << message;
    });
    QTemporaryDir folder;
    PhotoLibrary library(folder.path());
    const bool granted = library.requestAccess();
    // The old handler goes back before the first ASSERT, which would otherwise leave the test with
    // the replacement still installed.
    qInstallMessageHandler(previous);
    ASSERT_TRUE(granted);
    EXPECT_EQ(warnings, QStringList());
    // Qt reports the owner's rights twice, as Owner and as User, when the owner is the one asking;
    // together this is mode 0600.
    EXPECT_EQ(QFile::permissions(folder.filePath(u"library.json"_s)), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
}

TEST(PhotoLibrary, aChangeBlockWithBytesThatAreNoPictureChangesNothing)
{
    QTemporaryDir folder;
    auto library = std::make_shared<PhotoLibrary>(folder.path());
    // The album and the first picture are valid and come before the bad bytes, so an empty library
    // afterwards shows that the block is applied as a whole or not at all.
    EXPECT_EQ(perform(*library, [](PhotoLibrary::Changes& changes) {
        changes.createAlbum(u"Kept out"_s);
        changes.createAsset(picture(QSize(4, 4), "PNG"));
        changes.createAsset("not a picture");
    }),
        u"The photo library can't read that image data."_s);
    EXPECT_TRUE(library->albums(false).empty());
    EXPECT_TRUE(library->assets(PhotoLibrary::Fetch {}).empty());
}

TEST(PhotoLibrary, deletedPhotosLeaveOnlyOnceThePersonAgrees)
{
    QTemporaryDir folder;
    bool agree = false;
    // The answer is captured by reference, so changing the variable between two deletions changes
    // what the next prompt gives.
    auto library = std::make_shared<PhotoLibrary>(
        folder.path(), LocalAuthentication([&](const QString&) -> QCoro::Task<bool> { co_return agree; }));
    QString id;
    perform(*library, [&](PhotoLibrary::Changes& changes) { id = changes.createAsset(picture(QSize(4, 4), "PNG")); });

    // A refusal comes back as the error text, and the photo can still be looked up.
    EXPECT_EQ(perform(*library, [&](PhotoLibrary::Changes& changes) { changes.deleteAssets({ id }); }), PhotoLibrary::deletionRefusedText);
    EXPECT_EQ(library->assets(QStringList { id }).size(), 1u);
    agree = true;
    EXPECT_EQ(perform(*library, [&](PhotoLibrary::Changes& changes) { changes.deleteAssets({ id }); }), std::nullopt);
    EXPECT_TRUE(library->assets(QStringList { id }).empty());
    // Agreement moves the file out of the originals and into the deleted folder under the same
    // name; it is not erased.
    EXPECT_FALSE(QFile::exists(folder.filePath(u"Originals/IMG_0001.PNG"_s)));
    EXPECT_TRUE(QFile::exists(folder.filePath(u"Recently Deleted/IMG_0001.PNG"_s)));
}

TEST(PhotoLibrary, anImageRequestAnswersAPreviewThenThePictureFromAnotherThread)
{
    QTemporaryDir folder;
    auto library = std::make_shared<PhotoLibrary>(folder.path());
    QString id;
    perform(*library, [&](PhotoLibrary::Changes& changes) { id = changes.createAsset(picture(QSize(400, 300), "PNG")); });

    // Answers arrive on another thread, so the list is touched only with this lock held, here and
    // in the callback.
    std::mutex lock;
    std::vector<std::pair<QSize, bool>> answers;
    // Starts true and is combined with each answer, so one answer on the main thread is enough to
    // turn it false.
    std::atomic<bool> elsewhere = true;
    library->requestImage(id, QSize(200, 150), [&](const QImage& image, bool degraded) {
        elsewhere = elsewhere && QThread::currentThread() != QCoreApplication::instance()->thread();
        std::lock_guard guard(lock);
        answers.emplace_back(image.size(), degraded);
    });
    QDeadlineTimer guard(10'000);
    // This loop does not run the event loop, so an answer that had to be delivered through the
    // main thread would never arrive. The lock is released at the end of each pass to let the
    // callback in.
    while (!guard.hasExpired()) {
        std::lock_guard held(lock);
        if (answers.size() == 2)
            break;
    }
    std::lock_guard held(lock);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[0].second);
    // The preview comes first and is narrower than asked for; the final picture fits exactly, as
    // 400 by 300 halves to 200 by 150.
    EXPECT_LT(answers[0].first.width(), 200);
    EXPECT_EQ(answers[1], std::pair(QSize(200, 150), false));
    EXPECT_TRUE(elsewhere);
}

namespace {

// A file that cannot be opened reads as empty, so comparing with expected text also fails when the
// file is missing.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Edits the index on disk behind the library's back. The ASSERT ends only this helper, not the
// test that called it.
void rewriteIndex(const QString& path, const std::function<void(QJsonObject&)>& edit)
{
    QJsonObject root = QJsonDocument::fromJson(contentOf(path)).object();
    edit(root);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(root).toJson());
}

// Global because the handler below has to be a plain function without captures.
QStringList logged;
void keepLog(QtMsgType, const QMessageLogContext&, const QString& message) { logged.append(message); }

} // namespace

// A new photo never takes the file of another: not when the index has lost its counter or holds a
// stale one, not over a file the index does not name, not over a name the index holds.
TEST(PhotoLibrary, aNewPhotoTakesANameNoOtherPhotoHas)
{
    // Each row spoils the counter in its own way, and both must end at the same name.
    const struct {
        const char* name;
        std::function<void(QJsonObject&)> edit;
    } cases[] = {
        { "no counter", [](QJsonObject& root) { root.remove(u"next"_s); } },
        { "a stale counter", [](QJsonObject& root) { root[u"next"_s] = 2; } },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        QTemporaryDir folder;
        auto library = std::make_shared<PhotoLibrary>(folder.path());
        ASSERT_TRUE(library->requestAccess());
        QString first, second;
        // The two photos differ in size, so their bytes differ and a mix-up of the files would
        // show.
        ASSERT_EQ(perform(*library, [&](PhotoLibrary::Changes& changes) {
            first = changes.createAsset(picture(QSize(4, 4), "PNG"));
            second = changes.createAsset(picture(QSize(5, 5), "PNG"));
        }),
            std::nullopt);
        const QDir originals(folder.filePath(u"Originals"_s));
        const QByteArray firstBytes = contentOf(originals.filePath(u"IMG_0001.PNG"_s));
        const QByteArray secondBytes = contentOf(originals.filePath(u"IMG_0002.PNG"_s));
        // A file no asset names, as a save that failed half-way could leave it.
        QFile stray(originals.filePath(u"IMG_0003.PNG"_s));
        ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
        stray.write("stray");
        stray.close();
        rewriteIndex(folder.filePath(u"library.json"_s), row.edit);

        QString third;
        ASSERT_EQ(perform(*library, [&](PhotoLibrary::Changes& changes) { third = changes.createAsset(picture(QSize(6, 6), "PNG")); }),
            std::nullopt);
        // Looked up in the order given, so the three results line up with first, second and third.
        const std::vector<PhotoLibrary::Asset> assets = library->assets(QStringList { first, second, third });
        ASSERT_EQ(assets.size(), 3u);
        EXPECT_EQ(assets[0].resourceName, u"IMG_0001.PNG"_s);
        EXPECT_EQ(assets[1].resourceName, u"IMG_0002.PNG"_s);
        // Numbers 1 and 2 belong to photos in the index and 3 to the stray file, so the next free
        // one is 4, whether the counter is gone or says 2.
        EXPECT_EQ(assets[2].resourceName, u"IMG_0004.PNG"_s);
        EXPECT_EQ(contentOf(originals.filePath(u"IMG_0001.PNG"_s)), firstBytes);
        EXPECT_EQ(contentOf(originals.filePath(u"IMG_0002.PNG"_s)), secondBytes);
        EXPECT_EQ(contentOf(originals.filePath(u"IMG_0003.PNG"_s)), "stray");
        EXPECT_EQ(QImage(originals.filePath(assets[2].resourceName)).size(), QSize(6, 6));
    }
}

// An index that cannot be read is named and set aside once: the access check lets the job through,
// so the job says the library could not be read rather than that access was not given; then turning
// Photos on starts a new library.
TEST(PhotoLibrary, anUnreadableIndexIsNamedAndSetAsideOnce)
{
    QTemporaryDir folder;
    const QString index = folder.filePath(u"library.json"_s);
    QFile broken(index);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The text breaks off inside a value, so it does not parse as JSON.
    broken.write("{\"authorized\": tr");
    broken.close();
    auto library = std::make_shared<PhotoLibrary>(folder.path());
    EXPECT_TRUE(library->isAuthorized());

    logged.clear();
    const auto previous = qInstallMessageHandler(keepLog);
    QString refusal;
    // If nothing is thrown the text stays empty and the check of its beginning fails.
    try {
        library->albums(false);
    } catch (const PhotoLibrary::Error& error) {
        refusal = QString::fromUtf8(error.what());
    }
    // The first call has already moved the damaged index aside, so the second finds an empty
    // library and does not throw.
    EXPECT_TRUE(library->albums(false).empty());
    qInstallMessageHandler(previous);
    EXPECT_TRUE(refusal.startsWith(u"The photo library could not be read: its index “%1” is damaged ("_s.arg(index))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(index + u".corrupt"_s)) << refusal.toStdString();
    // Two reads give a single log entry.
    ASSERT_EQ(logged.size(), 1) << "once";
    EXPECT_TRUE(logged[0].contains(index)) << logged[0].toStdString();
    // The damaged bytes are kept unchanged under the new name, so nothing that was in them is
    // lost.
    EXPECT_EQ(contentOf(index + u".corrupt"_s), "{\"authorized\": tr");

    // With the index gone the access it recorded is gone too, until it is asked for again.
    EXPECT_FALSE(library->isAuthorized());
    EXPECT_TRUE(library->requestAccess());
    EXPECT_TRUE(library->isAuthorized());
}

// A library started again (its index set aside) numbers its photos from the start, so a photo
// deleted now may bear the name of one deleted before: each keeps its own file.
TEST(PhotoLibrary, aDeletedPhotoNeverTakesTheFileOfOneDeletedBefore)
{
    QTemporaryDir folder;
    auto library = std::make_shared<PhotoLibrary>(
        folder.path(), LocalAuthentication([](const QString&) -> QCoro::Task<bool> { co_return true; }));
    const QDir deleted(folder.filePath(u"Recently Deleted"_s));
    ASSERT_TRUE(deleted.mkpath(u"."_s));
    // Takes both the plain name and the first numbered variant, so the search for a free name has
    // to go past 2. Each file holds its own name, which would show an overwrite.
    for (const QString& name : { u"IMG_0001.PNG"_s, u"IMG_0001 2.PNG"_s }) {
        QFile before(deleted.filePath(name));
        ASSERT_TRUE(before.open(QIODevice::WriteOnly));
        before.write("deleted before as " + name.toUtf8());
    }
    QString id;
    perform(*library, [&](PhotoLibrary::Changes& changes) { id = changes.createAsset(picture(QSize(7, 7), "PNG")); });
    // The new library counts from 1, which makes the clash with the older deleted file certain.
    ASSERT_EQ(library->assets(QStringList { id }).front().resourceName, u"IMG_0001.PNG"_s);

    EXPECT_EQ(perform(*library, [&](PhotoLibrary::Changes& changes) { changes.deleteAssets({ id }); }), std::nullopt);
    EXPECT_TRUE(library->assets(QStringList { id }).empty());
    EXPECT_FALSE(QFile::exists(folder.filePath(u"Originals/IMG_0001.PNG"_s)));
    EXPECT_EQ(contentOf(deleted.filePath(u"IMG_0001.PNG"_s)), "deleted before as IMG_0001.PNG");
    EXPECT_EQ(contentOf(deleted.filePath(u"IMG_0001 2.PNG"_s)), "deleted before as IMG_0001 2.PNG");
    // The plain name and 2 are taken, so the photo lands at 3; its size of 7 by 7 tells it from
    // the text files.
    EXPECT_EQ(QImage(deleted.filePath(u"IMG_0001 3.PNG"_s)).size(), QSize(7, 7));
}
