/*
 * Turns photo jobs into library calls and JSON answers. run picks the work by job kind; lookups
 * and JPEG encoding go to a worker because they can block, while picture requests and library
 * changes report through callbacks that a OneShot makes awaitable. Saving, creating, adding and
 * deleting pass through change, which hands back the library's error text or none. Access is
 * checked in precheck and not again in run, so precheck has to come first. Refusals travel as
 * ExecutorError, but a failed save, album creation or addition throws PhotoLibrary::Error with the
 * library's text.
 */
#include "DeviceBridge/Photos/PhotosExecutor.h"

#include "DeviceBridge/Async/OneShot.h"
#include "DeviceBridge/Async/Worker.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Wording/ServiceText.h"

#include <QBuffer>
#include <QLocale>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

const QString PhotosExecutor::capability = u"photos"_s;
const QString PhotosExecutor::noAccessText
    = u"Tandrel doesn't have access to Photos on this device. The user can allow it in the app (or in Settings, Privacy, Photos)."_s;
const QString PhotosExecutor::noPhotoText = u"No photo with that id."_s;
const QString PhotosExecutor::notLoadedText = u"The photo could not be loaded (it may still be downloading from iCloud)."_s;
const QString PhotosExecutor::tooLargeText = u"That photo is too large to send at this size. Ask for a smaller size."_s;
const QString PhotosExecutor::badBase64Text = u"\"base64\" isn't a valid image."_s;
const QString PhotosExecutor::noIdsFoundText = u"None of those photo ids were found."_s;
const QString PhotosExecutor::notDeletedText = u"The photos were not deleted (the user may have said no in Apple's prompt)."_s;

namespace {

using Asset = PhotoLibrary::Asset;
using Album = PhotoLibrary::Album;
using Library = std::shared_ptr<PhotoLibrary>;

// Kept in falling order, because jpegData stops at the first step that fits and would otherwise
// give up quality needlessly.
constexpr int qualitySteps[] = { 80, 65, 50, 35 };
constexpr qsizetype namedPhotos = 5;
constexpr qsizetype titleShown = 80;
constexpr qint64 listLimit = 50;

[[noreturn]] void refuse(const QString& message)
{
    throw ExecutorError(message, ErrorCode::failed);
}

int maxPixels(const QString& word)
{
    if (word == u"small")
        return 512;
    if (word == u"large")
        return 2048;
    // Any word other than small and large ends here, so an unknown size is treated as medium
    // instead of being refused.
    return 1024;
}

std::optional<QByteArray> qtJpeg(const QImage& image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A null image or a missing JPEG writer makes save return false, which becomes none and lets
    // jpegData move on to its next step.
    if (!image.save(&buffer, "JPEG", quality))
        return std::nullopt;
    return bytes;
}

// Standard Base64 and nothing else: Qt's strict decoder still takes text without its padding.
std::optional<QByteArray> strictBase64(const std::optional<QString>& text)
{
    // The length test catches what the decoder lets through: “YWI” has three characters and is
    // refused, “YWI=” has four and decodes to “ab”.
    if (!text || text->size() % 4 != 0)
        return std::nullopt;
    const QByteArray::FromBase64Result decoded
        = QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

PhotoLibrary::Fetch listFetch(const Args& args)
{
    PhotoLibrary::Fetch fetch;
    fetch.since = args.date(u"since"_s);
    fetch.until = args.date(u"until"_s);
    // False and absent mean the same here: no filter. Asking for favorites false does not select
    // the photos that are not favorites.
    fetch.favoritesOnly = args.boolean(u"favorites"_s) == true;
    const std::optional<QString> media = args.string(u"media"_s);
    if (media == u"image"_s)
        fetch.mediaType = PhotoLibrary::MediaType::image;
    else if (media == u"video"_s)
        fetch.mediaType = PhotoLibrary::MediaType::video;
    fetch.limit = args.integer(u"limit"_s).value_or(listLimit);
    return fetch;
}

// Albums the person made are listed even when empty, smart albums just when they hold something.
// The person's own come first, the same order findAlbum searches in.
JSONValue albums(const PhotoLibrary& library)
{
    JSONArray entries;
    for (const Album& album : library.albums(false))
        entries.push_back(PhotosExecutor::albumEntry(album, library.count(album)));
    for (const Album& album : library.albums(true)) {
        if (const qint64 count = library.count(album); count > 0)
            entries.push_back(PhotosExecutor::albumEntry(album, count));
    }
    return JSONObject { { u"albums"_s, std::move(entries) } };
}

JSONValue list(const PhotoLibrary& library, const Args& args)
{
    const PhotoLibrary::Fetch fetch = listFetch(args);
    std::optional<QString> album;
    // The album is resolved before the fetch, so an unknown name is refused instead of looking
    // like an album without photos.
    if (const std::optional<QString> named = args.string(u"album"_s))
        album = PhotosExecutor::findAlbum(library, *named).id;
    JSONArray entries;
    for (const Asset& asset : library.assets(fetch, album))
        entries.push_back(PhotosExecutor::photoEntry(asset));
    // Taken before entries is moved into the answer: the braces are evaluated left to right, so
    // reading the size there would come after the move. It counts the entries returned, not the
    // whole library.
    const qint64 count = qint64(entries.size());
    return JSONObject { { u"photos"_s, std::move(entries) }, { u"count"_s, count } };
}

std::vector<Asset> foundAssets(const PhotoLibrary& library, const QStringList& ids)
{
    std::vector<Asset> found = library.assets(ids);
    // Refuses just when nothing at all was found. If two of three ids turn up, the job goes on
    // with those two and the third is not reported.
    if (found.empty())
        refuse(PhotosExecutor::noIdsFoundText);
    return found;
}

// Callers pass on these ids instead of the requested ones, so the number they report is that of
// the photos found.
QStringList idsOf(const std::vector<Asset>& assets)
{
    QStringList ids;
    for (const Asset& asset : assets)
        ids << asset.id;
    return ids;
}

} // namespace

// An empty encoder is replaced by qtJpeg here, which is why jpegData can call the encoder without
// testing it.
PhotosExecutor::PhotosExecutor(std::shared_ptr<PhotoLibrary> library, JpegEncoder encoder)
    : m_library(std::move(library))
    , m_encoder(encoder ? std::move(encoder) : JpegEncoder(qtJpeg))
{
}

std::vector<JobKind> PhotosExecutor::kinds() const
{
    return { JobKind::photosAlbums, JobKind::photosList, JobKind::photosGet, JobKind::photosSave, JobKind::photosAlbumCreate,
        JobKind::photosAlbumAdd, JobKind::photosDelete };
}

QStringList PhotosExecutor::capabilities() const
{
    return { capability };
}

bool PhotosExecutor::isAuthorized(const PhotoLibrary& library)
{
    return library.isAuthorized();
}

QCoro::Task<bool> PhotosExecutor::requestAccess(std::shared_ptr<PhotoLibrary> library)
{
    // The worker's function owns a share of the library, so the library outlives the wait even if
    // the caller lets go of it.
    QCoro::Task<bool> asking = Async::onWorker([library] { return library->requestAccess(); });
    co_return co_await std::move(asking);
}

QCoro::Task<void> PhotosExecutor::precheck(const Job&)
{
    if (!isAuthorized(*m_library))
        refuse(noAccessText);
    // Makes this function a coroutine, so the refusal above arrives through the awaited task like
    // any other job error.
    co_return;
}

JSONObject PhotosExecutor::photoEntry(const Asset& asset)
{
    const bool video = asset.mediaType == PhotoLibrary::MediaType::video;
    QString kind = u"other"_s;
    if (video)
        kind = u"video"_s;
    else if (asset.mediaType == PhotoLibrary::MediaType::image)
        kind = u"image"_s;
    // Each key is present for every kind of photo; duration is null instead of missing when the
    // asset is not a video.
    return {
        { u"id"_s, asset.id },
        { u"date"_s, Args::iso(asset.created) },
        { u"kind"_s, kind },
        { u"width"_s, asset.pixelWidth },
        { u"height"_s, asset.pixelHeight },
        { u"favorite"_s, asset.favorite },
        { u"duration"_s, video ? JSONValue(asset.duration) : JSONValue(jsonNull) },
    };
}

JSONObject PhotosExecutor::albumEntry(const Album& album, qint64 count)
{
    return { { u"id"_s, album.id }, { u"name"_s, album.title }, { u"count"_s, count }, { u"smart"_s, album.smart } };
}

PhotoLibrary::Album PhotosExecutor::findAlbum(const PhotoLibrary& library, const QString& album)
{
    // The identifier wins over titles, so an album titled with another album's identifier cannot
    // hide that album.
    if (std::optional<Album> byId = library.album(album))
        return *byId;
    // false asks for the person's own albums and true for the smart ones. With an own album
    // “Trips” and a smart one “TRIPS”, the text “trips” gives the own one.
    for (const bool smart : { false, true }) {
        for (const Album& candidate : library.albums(smart)) {
            if (candidate.title.compare(album, Qt::CaseInsensitive) == 0)
                return candidate;
        }
    }
    refuse(u"No album named “"_s + album + u"”. List them with photos_list_albums."_s);
}

PhotoLibrary::Asset PhotosExecutor::findPhoto(const PhotoLibrary& library, const QString& id)
{
    std::vector<Asset> found = library.assets(QStringList { id });
    if (found.empty())
        refuse(noPhotoText);
    return std::move(found.front());
}

std::optional<QByteArray> PhotosExecutor::jpegData(const QImage& image, const JpegEncoder& encoder)
{
    // A step that cannot encode counts as one too large.
    for (const int quality : qualitySteps) {
        std::optional<QByteArray> jpeg = encoder(image, quality);
        // The limit itself is excluded. A picture of 400000 bytes at quality 80 and 330000 at 65
        // is returned at 65, and steps 50 and 35 are not tried.
        if (jpeg && jpeg->size() < jpegLimit)
            return jpeg;
    }
    return std::nullopt;
}

QString PhotosExecutor::photoNames(const std::vector<Asset>& assets)
{
    const QLocale locale;
    QStringList names;
    for (const Asset& asset : assets) {
        if (names.size() == namedPhotos)
            break;
        QString name = asset.resourceName.isEmpty() ? u"photo"_s : asset.resourceName;
        // QLocale has no medium style: the short date and the short time.
        if (asset.created) {
            const QDateTime local = asset.created->toLocalTime();
            name += u" ("_s + locale.toString(local.date(), QLocale::ShortFormat) + u' '
                + locale.toString(local.time(), QLocale::ShortFormat) + u')';
        }
        names << name;
    }
    QString list = names.join(u", "_s);
    // With seven photos, five names are joined and “ and 2 more” follows; with five or fewer
    // nothing is added. An empty list gives empty text, which describe avoids by leaving earlier.
    if (qsizetype(assets.size()) > names.size())
        list += u" and "_s + QString::number(qsizetype(assets.size()) - names.size()) + u" more"_s;
    return list;
}

QCoro::Task<QString> PhotosExecutor::describe(const Job& job)
{
    const Args args(job);
    const bool adding = job.kind == JobKind::photosAlbumAdd;
    // Adding and deleting get a text that names the photos, which needs the library; other kinds
    // use the general wording without a lookup.
    if (!adding && job.kind != JobKind::photosDelete)
        co_return ServiceText::describe(job);
    QCoro::Task<std::vector<Asset>> fetching
        = Async::onWorker([library = m_library, ids = args.strings(u"ids"_s)] { return library->assets(ids); });
    const std::vector<Asset> found = co_await std::move(fetching);
    // A description does not fail over unknown ids: it falls back to the general wording, and the
    // refusal comes from foundAssets when the job runs.
    if (found.empty())
        co_return ServiceText::describe(job);
    const QString list = photoNames(found);
    if (adding) {
        // This is the album text as the job gave it, cut to 80 characters and not looked up, so it
        // may be an identifier instead of a title.
        const QString album = args.string(u"album"_s).value_or(QString()).left(titleShown);
        co_return u"Add "_s + list + u" to the album “"_s + album + u"”"_s;
    }
    co_return u"Delete "_s + list + u" (to Recently Deleted)"_s;
}

// A QCoro task starts when it is created, so the chosen work is already under way before the final
// co_await. An unknown kind is refused before work is awaited, since an unassigned task has
// nothing to wait for.
QCoro::Task<JSONValue> PhotosExecutor::run(const Job& job)
{
    const Args args(job);
    const Library library = m_library;
    // Named tasks, not temporaries of the co_await: GCC 12 destroys those twice when they throw.
    QCoro::Task<JSONValue> work;
    if (job.kind == JobKind::photosAlbums)
        work = Async::onWorker([library] { return albums(*library); });
    else if (job.kind == JobKind::photosList)
        work = Async::onWorker([library, args] { return list(*library, args); });
    else if (job.kind == JobKind::photosGet)
        work = getPhoto(args);
    else if (job.kind == JobKind::photosSave)
        work = savePhoto(args);
    else if (job.kind == JobKind::photosAlbumCreate)
        work = createAlbum(args);
    else if (job.kind == JobKind::photosAlbumAdd)
        work = addToAlbum(args);
    else if (job.kind == JobKind::photosDelete)
        work = deletePhotos(args);
    else
        refuse(u"This device can't do “"_s + job.kind.rawValue + u"”."_s);
    co_return co_await std::move(work);
}

QCoro::Task<JSONValue> PhotosExecutor::getPhoto(Args args) const
{
    const QString id = args.need(u"id"_s);
    // An index without the picture's size would make the target a single pixel: the file tells it.
    QCoro::Task<Asset> finding = Async::onWorker([library = m_library, id] {
        Asset found = findPhoto(*library, id);
        if (found.pixelWidth < 1 || found.pixelHeight < 1) {
            // When the file gives no size either, the asset keeps its values and the later steps
            // have to cope with zero.
            if (const QSize size = library->imageSize(found.id); !size.isEmpty()) {
                found.pixelWidth = size.width();
                found.pixelHeight = size.height();
            }
        }
        return found;
    });
    const Asset asset = co_await std::move(finding);

    const int most = maxPixels(args.string(u"size"_s).value_or(u"medium"_s));
    // The 1 keeps the division below defined when both sides are zero. For 4032 by 3024 at medium
    // the scale is 1024 / 4032 and the target 1024 by 768; 800 by 600 has scale 1 and stays as it
    // is.
    const int longest = std::max({ asset.pixelWidth, asset.pixelHeight, 1 });
    // Never enlarged.
    const double scale = std::min(double(most) / longest, 1.0);
    const QSize target(int(std::lround(asset.pixelWidth * scale)), int(std::lround(asset.pixelHeight * scale)));

    // The previews come first and are passed over; the first full picture resumes the job, once.
    OneShot<QImage> delivered;
    // The callback holds its own copy of delivered, which resumes the same wait, so it does not
    // depend on this function's local variable.
    m_library->requestImage(asset.id, target, [delivered](const QImage& image, bool degraded) mutable {
        if (!degraded)
            delivered.resume(image);
    });
    const std::optional<QImage> image = co_await delivered;
    // Both no delivery and a delivered null picture count as not loaded, and the encoder is not
    // reached with either.
    if (!image || image->isNull())
        refuse(notLoadedText);

    QCoro::Task<std::optional<QByteArray>> encoding
        = Async::onWorker([encoder = m_encoder, image = *image] { return jpegData(image, encoder); });
    const std::optional<QByteArray> jpeg = co_await std::move(encoding);
    if (!jpeg)
        refuse(tooLargeText);
    // Width and height in the entry are the photo's own, not those of the picture sent: 4032 by
    // 3024 may come with an image of 1024 by 768.
    JSONObject entry = photoEntry(asset);
    // Base64 turns three bytes into four characters, so a JPEG under 345000 bytes gives at most
    // 460000 characters here.
    entry[u"image"_s] = QString::fromLatin1(jpeg->toBase64());
    entry[u"mimeType"_s] = u"image/jpeg"_s;
    co_return entry;
}

// The block may run after this function has suspended, so what it refers to must last until the
// task completes. Callers therefore either capture copies or await the task while their variables
// are alive.
QCoro::Task<std::optional<QString>> PhotosExecutor::change(std::function<void(PhotoLibrary::Changes&)> block) const
{
    OneShot<std::optional<QString>> completed;
    m_library->performChanges(block, [completed](std::optional<QString> error) mutable { completed.resume(std::move(error)); });
    const std::optional<std::optional<QString>> outcome = co_await completed;
    // The outer optional tells whether the completion reported at all, the inner one whether it
    // carried an error. No report becomes an error with empty text, because none would read as
    // success.
    co_return outcome ? *outcome : std::optional(QString());
}

QCoro::Task<JSONValue> PhotosExecutor::savePhoto(Args args) const
{
    // The image is decoded and the album found before any change starts, so bad Base64 or an
    // unknown album leaves nothing saved.
    const std::optional<QByteArray> bytes = strictBase64(args.string(u"base64"_s));
    if (!bytes)
        refuse(badBase64Text);
    std::optional<Album> album;
    if (const std::optional<QString> named = args.string(u"album"_s)) {
        QCoro::Task<Album> finding = Async::onWorker([library = m_library, name = *named] { return findAlbum(*library, name); });
        album = co_await std::move(finding);
    }
    // The change block fills this in and the answer reads it after the wait; sharing it keeps the
    // text alive for both.
    auto id = std::make_shared<QString>();
    // bytes and album are captured by reference, which holds because this coroutine's frame keeps
    // them while it awaits changing. The photo is created first, as its new id is what the album
    // receives, all within one change.
    QCoro::Task<std::optional<QString>> changing = change([&, id](PhotoLibrary::Changes& changes) {
        *id = changes.createAsset(*bytes);
        // An album that takes no additions gets none; the photo is saved all the same.
        if (album)
            changes.addAssets(album->id, { *id });
    });
    if (const std::optional<QString> error = co_await std::move(changing))
        throw PhotoLibrary::Error(*error);
    // A change that succeeded without giving an id still reports saved, with id null instead of
    // empty text.
    co_return JSONObject { { u"saved"_s, true }, { u"id"_s, id->isEmpty() ? JSONValue(jsonNull) : JSONValue(*id) } };
}

QCoro::Task<JSONValue> PhotosExecutor::createAlbum(Args args) const
{
    const QString name = args.need(u"name"_s);
    auto id = std::make_shared<QString>();
    // No search for an album of the same title comes first. Where titles repeat, findAlbum later
    // takes the first match, so the returned id is the sure way to name this one.
    QCoro::Task<std::optional<QString>> changing = change([name, id](PhotoLibrary::Changes& changes) { *id = changes.createAlbum(name); });
    if (const std::optional<QString> error = co_await std::move(changing))
        throw PhotoLibrary::Error(*error);
    co_return JSONObject { { u"created"_s, true }, { u"id"_s, id->isEmpty() ? JSONValue(jsonNull) : JSONValue(*id) }, { u"name"_s, name } };
}

QCoro::Task<JSONValue> PhotosExecutor::addToAlbum(Args args) const
{
    const QString named = args.need(u"album"_s);
    using Found = std::pair<Album, std::vector<Asset>>;
    // Both lookups share one trip to the worker. The album comes first, so an unknown album is the
    // error reported even when the ids are unknown too.
    QCoro::Task<Found> finding = Async::onWorker([library = m_library, named, ids = args.strings(u"ids"_s)] {
        Album album = findAlbum(*library, named);
        return Found { std::move(album), foundAssets(*library, ids) };
    });
    const Found found = co_await std::move(finding);
    // A reference into found, which stays in the coroutine's frame until the answer is built.
    const Album& album = found.first;
    // A smart album keeps itself: an addition would be accepted and then do nothing.
    if (album.smart)
        refuse(u"Photos can't be added to the smart album “"_s + album.title + u"”."_s);
    const QStringList ids = idsOf(found.second);
    QCoro::Task<std::optional<QString>> changing = change([id = album.id, ids](PhotoLibrary::Changes& changes) { changes.addAssets(id, ids); });
    if (const std::optional<QString> error = co_await std::move(changing))
        throw PhotoLibrary::Error(*error);
    co_return JSONObject { { u"added"_s, qint64(ids.size()) }, { u"album"_s, album.title } };
}

QCoro::Task<JSONValue> PhotosExecutor::deletePhotos(Args args) const
{
    QCoro::Task<std::vector<Asset>> finding
        = Async::onWorker([library = m_library, ids = args.strings(u"ids"_s)] { return foundAssets(*library, ids); });
    const QStringList ids = idsOf(co_await std::move(finding));
    // The ids are captured by value, so the block keeps its own list while the same ids are
    // counted for the answer.
    QCoro::Task<std::optional<QString>> changing = change([ids](PhotoLibrary::Changes& changes) { changes.deleteAssets(ids); });
    // Whatever kept the deletion out, the person's answer included, is worded the one way.
    if (co_await std::move(changing))
        refuse(notDeletedText);
    co_return JSONObject { { u"deleted"_s, qint64(ids.size()) }, { u"where"_s, u"Recently Deleted"_s } };
}

} // namespace tandrel
