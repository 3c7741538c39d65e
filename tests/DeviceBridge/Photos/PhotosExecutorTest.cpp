#include "DeviceBridge/Photos/PhotosExecutor.h"

#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Photos/PhotoExport.h"
#include "DeviceBridge/Wording/ServiceText.h"
#include "support/Await.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;

namespace {

Job photosJob(const JobKind& kind, JSONObject args = {})
{
    Job made;
    made.id = u"photos-1"_s;
    made.kind = kind;
    made.args = std::move(args);
    return made;
}

QByteArray png(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkRed);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The executor over a library in a temporary folder, dated by the test's clock, with access given.
struct PhotosExecutorTest : ::testing::Test {
    QTemporaryDir folder;
    QDateTime now = QDateTime(QDate(2026, 11, 20), QTime(18, 45), Qt::LocalTime);
    bool deletionAllowed = false;
    std::shared_ptr<PhotoLibrary> library = std::make_shared<PhotoLibrary>(folder.path(),
        LocalAuthentication([this](const QString&) -> QCoro::Task<bool> { co_return deletionAllowed; }), [this] { return now; });
    PhotosExecutor executor { library };

    void SetUp() override { ASSERT_TRUE(library->requestAccess()); }

    JSONValue run(const JobKind& kind, JSONObject args = {}) { return awaitTask(executor.run(photosJob(kind, std::move(args)))); }
    std::optional<ExecutorError> refusal(const JobKind& kind, JSONObject args)
    {
        return executorErrorOf(executor.run(photosJob(kind, std::move(args))));
    }
    QString save(QSize size)
    {
        const JSONValue saved = run(JobKind::photosSave, { { "base64", QString::fromLatin1(png(size).toBase64()) } });
        return *saved.find(u"id"_s)->string();
    }
    QSize delivered(const JSONValue& answer) const
    {
        return QImage::fromData(QByteArray::fromBase64(answer.find(u"image"_s)->string()->toLatin1()), "JPEG").size();
    }
};

} // namespace

TEST_F(PhotosExecutorTest, aPictureIsFittedToTheSizeWordAndNeverEnlarged)
{
    const QString big = save(QSize(4000, 3000));
    const QString little = save(QSize(300, 200));
    EXPECT_EQ(delivered(run(JobKind::photosGet, { { "id", big }, { "size", "small" } })), QSize(512, 384));
    EXPECT_EQ(delivered(run(JobKind::photosGet, { { "id", big }, { "size", "huge" } })), QSize(1024, 768)) << "an unknown word is medium";
    EXPECT_EQ(delivered(run(JobKind::photosGet, { { "id", big } })), QSize(1024, 768));
    // The full picture, never the preview the library delivers first.
    EXPECT_EQ(delivered(run(JobKind::photosGet, { { "id", little }, { "size", "large" } })), QSize(300, 200));
}

TEST_F(PhotosExecutorTest, aSizeTheIndexLacksIsReadFromTheFile)
{
    const QString id = save(QSize(300, 200));
    // An index written without the sizes, as by hand or by an older version.
    QFile index(folder.filePath(u"library.json"_s));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    QJsonObject stored = QJsonDocument::fromJson(index.readAll()).object();
    index.close();
    QJsonArray assets = stored[u"assets"_s].toArray();
    ASSERT_EQ(assets.size(), 1);
    QJsonObject asset = assets[0].toObject();
    asset[u"width"_s] = 0;
    asset.remove(u"height"_s);
    assets[0] = asset;
    stored[u"assets"_s] = assets;
    ASSERT_TRUE(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
    index.write(QJsonDocument(stored).toJson());
    index.close();

    const JSONValue answer = run(JobKind::photosGet, { { "id", id }, { "size", "large" } });
    EXPECT_EQ(delivered(answer), QSize(300, 200));
    EXPECT_EQ(*answer.find(u"width"_s)->doubleValue(), 300);
    EXPECT_EQ(*answer.find(u"height"_s)->doubleValue(), 200);
}

TEST_F(PhotosExecutorTest, theQualityStepsDownAndAPictureThatNeverFitsIsRefused)
{
    const QString id = save(QSize(64, 48));
    std::vector<int> tried;
    PhotosExecutor stepping(library, [&](const QImage&, int quality) -> std::optional<QByteArray> {
        tried.push_back(quality);
        if (quality == 65)
            return std::nullopt; // a step that cannot encode counts as too large
        return QByteArray(quality == 35 ? 344999 : 345000, 'j');
    });
    const JSONValue answer = awaitTask(stepping.run(photosJob(JobKind::photosGet, { { "id", id } })));
    EXPECT_EQ(tried, (std::vector { 80, 65, 50, 35 }));
    EXPECT_EQ(answer.find(u"image"_s)->string()->size(), QByteArray(344999, 'j').toBase64().size());

    PhotosExecutor never(library, [](const QImage&, int) { return std::optional(QByteArray(400000, 'j')); });
    EXPECT_EQ(executorErrorOf(never.run(photosJob(JobKind::photosGet, { { "id", id } }))),
        ExecutorError(u"That photo is too large to send at this size. Ask for a smaller size."_s, ErrorCode::failed));
}

TEST_F(PhotosExecutorTest, aPhotoWhoseFileCannotBeReadIsNotHandedOver)
{
    const QString id = save(QSize(10, 10));
    QFile::resize(folder.filePath(u"Originals/IMG_0001.PNG"_s), 10);
    EXPECT_EQ(refusal(JobKind::photosGet, { { "id", id } }),
        ExecutorError(u"The photo could not be loaded (it may still be downloading from iCloud)."_s, ErrorCode::failed));
    EXPECT_EQ(refusal(JobKind::photosGet, { { "id", "nobody" } }), ExecutorError(u"No photo with that id."_s, ErrorCode::failed));
}

TEST_F(PhotosExecutorTest, deletionWaitsForThePersonsYes)
{
    const QString id = save(QSize(10, 10));
    EXPECT_EQ(refusal(JobKind::photosDelete, { { "ids", JSONArray { id } } }),
        ExecutorError(u"The photos were not deleted (the user may have said no in Apple's prompt)."_s, ErrorCode::failed));
    EXPECT_EQ(library->assets(QStringList { id }).size(), 1u);

    deletionAllowed = true;
    EXPECT_EQ(JSCompatibleJSON::utf8(run(JobKind::photosDelete, { { "ids", JSONArray { id, u"nobody"_s } } })),
        R"({"deleted":1,"where":"Recently Deleted"})");
    EXPECT_TRUE(library->assets(QStringList { id }).empty());
}

TEST_F(PhotosExecutorTest, describesDeletionsAndAdditionsByTheirPhotos)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QStringList ids;
    for (int i = 0; i < 8; ++i)
        ids << save(QSize(4, 4));
    const QString date = u" (11/20/26 6:45 PM)"_s;
    QStringList five;
    for (int i = 1; i <= 5; ++i)
        five << QStringLiteral("IMG_%1.PNG").arg(i, 4, 10, QChar(u'0')) + date;

    const JSONArray all(ids.begin(), ids.end());
    EXPECT_EQ(awaitTask(executor.describe(photosJob(JobKind::photosDelete, { { "ids", all } }))),
        u"Delete "_s + five.join(u", "_s) + u" and 3 more (to Recently Deleted)"_s);
    EXPECT_EQ(awaitTask(executor.describe(photosJob(JobKind::photosAlbumAdd, { { "ids", JSONArray { ids[1] } }, { "album", QString(100, u'T') } }))),
        u"Add IMG_0002.PNG"_s + date + u" to the album “"_s + QString(80, u'T') + u"”"_s);
    const Job unknown = photosJob(JobKind::photosDelete, { { "ids", JSONArray { "nobody" } } });
    EXPECT_EQ(awaitTask(executor.describe(unknown)), ServiceText::describe(unknown));
    QLocale::setDefault(previous);
}

TEST_F(PhotosExecutorTest, withoutAccessEveryJobIsRefusedBeforeApproval)
{
    const std::shared_ptr<PhotoLibrary> closed = std::make_shared<PhotoLibrary>(folder.filePath(u"closed"_s));
    PhotosExecutor refusing(closed);
    EXPECT_FALSE(PhotosExecutor::isAuthorized(*closed));
    EXPECT_EQ(executorErrorOf(refusing.precheck(photosJob(JobKind::photosAlbums))),
        ExecutorError(u"Tandrel doesn't have access to Photos on this device. The user can allow it in the app (or in Settings, "
                      "Privacy, Photos)."_s,
            ErrorCode::failed));
    EXPECT_TRUE(awaitTask(PhotosExecutor::requestAccess(closed)));
    EXPECT_TRUE(PhotosExecutor::isAuthorized(PhotoLibrary(folder.filePath(u"closed"_s)))) << "access is kept";
    EXPECT_FALSE(executorErrorOf(refusing.precheck(photosJob(JobKind::photosAlbums))));
    EXPECT_EQ(executorErrorOf(refusing.run(photosJob(JobKind::driveList))),
        ExecutorError(u"This device can't do “drive.list”."_s, ErrorCode::failed));
}

// An exported photo's private folder goes once the job is done with it, a failed export leaves none,
// and the folders an earlier run left go at a start once an hour old.
TEST_F(PhotosExecutorTest, anExportLeavesNoFolderBehind)
{
    QTemporaryDir temporary;
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    const auto restore = qScopeGuard([&] { previous.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", previous); });
    const auto left = [&] { return QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name); };
    const PhotoExport exporting(library, [] { return true; });
    const QString id = save(QSize(6, 4));

    const QString file = awaitTask(exporting(id));
    const QFileInfo made(QFileInfo(file).path());
    EXPECT_TRUE(made.fileName().startsWith(u"td-photo-"_s)) << file.toStdString();
    EXPECT_EQ(made.permissions() & 0x0077, 0) << "private";
    EXPECT_EQ(QImage(file).size(), QSize(6, 4));
    const QString original = folder.filePath(u"Originals/IMG_0001.PNG"_s);
    PhotoExport::removeExported(original);
    EXPECT_TRUE(QFile::exists(original)) << "no export, left alone";
    PhotoExport::removeExported(file);
    EXPECT_EQ(left(), QStringList {});

    ASSERT_TRUE(QFile::remove(original));
    const std::optional<ExecutorError> failed = executorErrorOf(exporting(id));
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->message().startsWith(PhotoExport::notLoadedText)) << failed->message().toStdString();
    EXPECT_EQ(left(), QStringList {}) << "a failed export leaves no folder";

    for (const char* name : { "td-photo-left", "other-left" })
        ASSERT_TRUE(QDir(temporary.path()).mkpath(QString::fromLatin1(name) + u"/inside"_s));
    PhotoExport::removeLeftovers();
    EXPECT_EQ(left(), (QStringList { u"other-left"_s, u"td-photo-left"_s })) << "too new to be an earlier run's";
    PhotoExport::removeLeftovers(QDateTime::currentDateTimeUtc().addSecs(3700));
    EXPECT_EQ(left(), QStringList { u"other-left"_s });
}
