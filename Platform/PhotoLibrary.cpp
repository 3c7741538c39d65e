/*
 * Keeps photos, albums and an access flag in one JSON index beside folders of picture files.
 * Queries that need the index take m_lock, read it whole from disk and answer with copies; nothing
 * of it is cached between calls. A change is first recorded in a Changes, waits for confirmation
 * when it deletes, and is then carried out by apply() on a pool thread, which writes the index
 * last. The lock is not recursive: album(), count() and resourcePath() leave locking to the
 * methods they call, while read(), readIndex(), write() and savePhoto() expect the caller to hold
 * it.
 */
#include "Platform/PhotoLibrary.h"

#include "Platform/DurableFile.h"

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QThreadPool>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

const QString PhotoLibrary::favoritesTitle = u"Favorites"_s;
const QString PhotoLibrary::deletionRefusedText = u"The person did not allow the deletion."_s;

namespace {

const QString indexName = u"library.json"_s;
const QString originals = u"Originals"_s;
const QString recentlyDeleted = u"Recently Deleted"_s;
// The one smart album; its identifier is fixed, so it survives every restart.
const QString favoritesId = u"smart-album-favorites"_s;
const QString unreadableText = u"The photo library can't read that image data."_s;

// The date is turned to UTC and keeps its milliseconds, so a moment read back compares equal to
// the one saved: 14:00 at +02:00 is written as 12:00:00.000Z of the same day.
QString isoDate(const std::optional<QDateTime>& date)
{
    return date ? date->toUTC().toString(Qt::ISODateWithMs) : QString();
}

// A missing key, a value that is no string and text that is no date in this form end alike, as no
// date. The asset is then kept as undated rather than refused.
std::optional<QDateTime> parseDate(const QJsonValue& value)
{
    const QDateTime date = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

// The extension a photo's file takes after its format, as a camera names it.
QString extension(const QByteArray& format)
{
    static const std::map<QByteArray, QString> known { { "jpeg", u"JPG"_s }, { "jpg", u"JPG"_s }, { "png", u"PNG"_s },
        { "gif", u"GIF"_s }, { "bmp", u"BMP"_s }, { "webp", u"WEBP"_s } };
    // The lookup is in lower case, so "JPEG" finds "JPG"; a format outside the table gives its own
    // name in capitals, as "tiff" gives "TIFF".
    const auto found = known.find(format.toLower());
    return found == known.end() ? QString::fromLatin1(format.toUpper()) : found->second;
}

} // namespace

// toStdString() encodes as UTF-8, and apply() decodes what() as UTF-8 again, so paths and
// quotation marks in a message survive the trip.
PhotoLibrary::Error::Error(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

// The whole library as one value, read and written in one piece. A method that changes it must
// hold m_lock from the read to the write, or a change made in between would be lost.
struct PhotoLibrary::Index {
    struct StoredAlbum {
        QString id;
        QString title;
        // Asset identifiers in the order added. apply() adds one only if it is not there yet, and
        // takes it out when the asset is deleted.
        QStringList assets;
    };
    bool authorized = false;
    // The number savePhoto() tries next. Its advance lasts only if the index is written
    // afterwards.
    int nextNumber = 1;
    std::vector<Asset> assets; // in the order saved
    std::vector<StoredAlbum> albums; // in the order made

    // Gives a pointer into `assets`, or null when the identifier is unknown. Adding or erasing an
    // asset may leave the pointer dangling, so it must not be kept across either.
    const Asset* asset(const QString& id) const
    {
        const auto found = std::find_if(assets.begin(), assets.end(), [&](const Asset& asset) { return asset.id == id; });
        return found == assets.end() ? nullptr : &*found;
    }
};

// An empty clock is replaced here because calling an empty std::function throws; apply() can then
// call m_clock without testing it.
PhotoLibrary::PhotoLibrary(QString folder, LocalAuthentication authentication, Clock clock)
    : m_folder(std::move(folder))
    , m_authentication(std::move(authentication))
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
{
}

std::shared_ptr<PhotoLibrary> PhotoLibrary::ofThisProcess()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return std::make_shared<PhotoLibrary>(data + u"/tandrel-platform/photos"_s);
}

namespace {

// Why the index could not be read; thrown before anything is set aside.
struct Unreadable {
    QString reason;
};

} // namespace

QString PhotoLibrary::indexPath() const
{
    return QDir(m_folder).filePath(indexName);
}

// Wraps readIndex() and turns its Unreadable into the Error that callers handle. Once the damaged
// file is out of the way, the next call finds no index and gets an empty library without access,
// so the damage is reported by the call that met it.
PhotoLibrary::Index PhotoLibrary::read() const
{
    try {
        return readIndex();
    } catch (const Unreadable& unreadable) {
        // Out of the way, so the next write cannot destroy it unseen; this job says why it failed.
        const QString path = indexPath();
        DurableFile::setAside(path, u"The photo library's index"_s, unreadable.reason);
        // The three values go into one arg() call, which fills the places in a single pass; a path
        // that itself holds “%2” is therefore not filled in again.
        throw Error(u"The photo library could not be read: its index “%1” is damaged (%2). It was set aside as “%3”; "
                    u"turning Photos on again in Tandrel starts a new library."_s.arg(path, unreadable.reason, DurableFile::setAsidePath(path)));
    }
}

// A missing file is a new library: empty, without access, numbering from 1. A file that is there
// but cannot be opened or parsed throws Unreadable instead, so that it is never taken for an empty
// library and overwritten.
PhotoLibrary::Index PhotoLibrary::readIndex() const
{
    Index index;
    QFile file(indexPath());
    if (!file.exists())
        return index;
    if (!file.open(QIODevice::ReadOnly))
        throw Unreadable { file.errorString() };
    QJsonParseError problem {};
    // A file of no bytes is a parse error here, unlike a missing file.
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &problem);
    if (problem.error != QJsonParseError::NoError)
        throw Unreadable { problem.errorString() };
    if (!document.isObject())
        throw Unreadable { u"not a JSON object"_s };
    const QJsonObject root = document.object();
    index.authorized = root[u"authorized"_s].toBool();
    // A missing or unusable number becomes 1, and a smaller one is raised to 1. Starting too low
    // does no harm, since savePhoto() passes over names in use.
    index.nextNumber = std::max(1, root[u"next"_s].toInt(1));
    for (const QJsonValue& value : root[u"assets"_s].toArray()) {
        const QJsonObject stored = value.toObject();
        Asset asset;
        asset.id = stored[u"id"_s].toString();
        asset.created = parseDate(stored[u"created"_s]);
        // The clamp keeps the cast inside the enumeration: a stored 7 becomes 3, audio, and a
        // missing value becomes 0, unknown.
        asset.mediaType = MediaType(std::clamp(stored[u"media"_s].toInt(), 0, 3));
        asset.pixelWidth = stored[u"width"_s].toInt();
        asset.pixelHeight = stored[u"height"_s].toInt();
        asset.favorite = stored[u"favorite"_s].toBool();
        asset.duration = stored[u"duration"_s].toDouble();
        asset.resourceName = stored[u"resource"_s].toString();
        // An asset without an identifier could not be looked up or deleted, so it is dropped; the
        // next write leaves it out of the file. Albums are treated the same way below.
        if (!asset.id.isEmpty())
            index.assets.push_back(std::move(asset));
    }
    for (const QJsonValue& value : root[u"albums"_s].toArray()) {
        const QJsonObject stored = value.toObject();
        Index::StoredAlbum album { stored[u"id"_s].toString(), stored[u"title"_s].toString(), {} };
        for (const QJsonValue& id : stored[u"assets"_s].toArray())
            album.assets << id.toString();
        if (!album.id.isEmpty())
            index.albums.push_back(std::move(album));
    }
    return index;
}

// Replaces the whole index file. The keys must match those in readIndex(), and a new field has to
// be added to both, or it is lost at the next change. Failures of DurableFile are turned into
// Error, the type that requestAccess() and apply() catch.
void PhotoLibrary::write(const Index& index) const
{
    QJsonArray assets;
    for (const Asset& asset : index.assets) {
        QJsonObject stored { { u"id"_s, asset.id }, { u"media"_s, int(asset.mediaType) }, { u"width"_s, asset.pixelWidth },
            { u"height"_s, asset.pixelHeight }, { u"favorite"_s, asset.favorite }, { u"duration"_s, asset.duration },
            { u"resource"_s, asset.resourceName } };
        // An undated asset gets no key at all, which parseDate() reads back as no date.
        if (asset.created)
            stored[u"created"_s] = isoDate(asset.created);
        assets.append(stored);
    }
    QJsonArray albums;
    for (const Index::StoredAlbum& album : index.albums)
        albums.append(QJsonObject { { u"id"_s, album.id }, { u"title"_s, album.title }, { u"assets"_s, QJsonArray::fromStringList(album.assets) } });
    const QJsonObject root { { u"authorized"_s, index.authorized }, { u"next"_s, index.nextNumber }, { u"assets"_s, assets },
        { u"albums"_s, albums } };

    try {
        DurableFile::makeFolder(m_folder);
    } catch (const DurableFile::Error&) {
        throw Error(u"The photo library's folder could not be made."_s);
    }
    try {
        DurableFile::replace(indexPath(), QJsonDocument(root).toJson(QJsonDocument::Compact));
    } catch (const DurableFile::Error& error) {
        throw Error(u"The photo library could not be saved: "_s + error.reason() + u'.');
    }
}

QString PhotoLibrary::savePhoto(Index& index, const QByteArray& bytes, const QString& extension) const
{
    const QDir folder(QDir(m_folder).filePath(originals));
    for (int attempt = 0;; ++attempt) {
        // Four digits are a minimum, not a limit: 7 gives IMG_0007, 12345 gives IMG_12345.
        const QString name = QStringLiteral("IMG_%1.").arg(index.nextNumber++, 4, 10, QChar(u'0')) + extension;
        // An indexed asset may have lost its file. Reusing its name would make that asset show the
        // new photo.
        if (std::any_of(index.assets.begin(), index.assets.end(), [&](const Asset& asset) { return asset.resourceName == name; }))
            continue;
        try {
            DurableFile::create(folder.filePath(name), bytes);
            return name;
        } catch (const DurableFile::Error& error) {
            // Only a name taken on disk is worth another number; a full disk, for one, would fail
            // the same way again.
            if (error.errorNumber() != EEXIST || attempt == 100'000)
                throw Error(u"The photo could not be saved: "_s + error.reason() + u'.');
        }
    }
}

// The identifier contains slashes and serves only as a key; the file's name comes from savePhoto()
// instead.
QString PhotoLibrary::newIdentifier() const
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + u"/L0/001"_s;
}

bool PhotoLibrary::isAuthorized() const
{
    std::lock_guard guard(m_lock);
    try {
        // readIndex() rather than read(), so that asking about access does not move a damaged
        // index away. The next read() does that and reports it.
        return readIndex().authorized;
    } catch (const Unreadable&) {
        // Let the job through to the library, which says the index could not be read: the access
        // the person gave is not known, and "turned off" would send them looking in the wrong place.
        return true;
    }
}

// Adds the flag to the index that is there, keeping its photos and albums. After a damaged index
// was set aside, `index` is still the empty one it began as, and writing it starts the new
// library. If the damaged file is still in place, the error is thrown on and the answer is false,
// so it is not overwritten.
bool PhotoLibrary::requestAccess()
{
    std::lock_guard guard(m_lock);
    try {
        Index index;
        try {
            index = read();
        } catch (const Error&) {
            // Set aside: access starts a new library.
            if (QFile::exists(indexPath()))
                throw;
        }
        // Access already given needs no write, so asking again leaves the file alone.
        if (!index.authorized) {
            index.authorized = true;
            write(index);
        }
        return true;
    } catch (const Error&) {
        return false;
    }
}

std::vector<PhotoLibrary::Album> PhotoLibrary::albums(bool smart) const
{
    // The smart album is not stored in the index, so this answer needs neither the lock nor the
    // disk.
    if (smart)
        return { Album { favoritesId, favoritesTitle, true } };
    std::lock_guard guard(m_lock);
    std::vector<Album> made;
    for (const Index::StoredAlbum& album : read().albums)
        made.push_back({ album.id, album.title, false });
    return made;
}

// Calls albums(), which takes m_lock, so it must not be called with the lock held. The fixed
// identifier is tested first and is found even when the index is damaged.
std::optional<PhotoLibrary::Album> PhotoLibrary::album(const QString& id) const
{
    if (id == favoritesId)
        return Album { favoritesId, favoritesTitle, true };
    for (const Album& album : albums(false)) {
        if (album.id == id)
            return album;
    }
    return std::nullopt;
}

// Counts by fetching with an empty Fetch, so the number agrees with what assets() lists for the
// album; each call reads the index.
qint64 PhotoLibrary::count(const Album& album) const
{
    return qint64(assets(Fetch {}, album.id).size());
}

std::vector<PhotoLibrary::Asset> PhotoLibrary::assets(const Fetch& fetch, const std::optional<QString>& albumId) const
{
    std::lock_guard guard(m_lock);
    const Index index = read();
    std::optional<std::set<QString>> members;
    // `members` stays unset when no stored album limits the fetch. An unknown album sets it to an
    // empty set, which gives no assets rather than the whole library.
    if (albumId && *albumId != favoritesId) {
        const auto found = std::find_if(index.albums.begin(), index.albums.end(), [&](const auto& album) { return album.id == *albumId; });
        members.emplace();
        if (found != index.albums.end())
            members->insert(found->assets.begin(), found->assets.end());
    }
    // Favorites has no member list: it is the favourite filter applied to the whole library.
    const bool favoritesOnly = fetch.favoritesOnly || (albumId && *albumId == favoritesId);
    std::vector<Asset> kept;
    for (const Asset& asset : index.assets) {
        if (members && !members->contains(asset.id))
            continue;
        if ((favoritesOnly && !asset.favorite) || (fetch.mediaType && asset.mediaType != *fetch.mediaType))
            continue;
        // Both bounds are inclusive. An undated asset fails either bound, so it appears only in a
        // fetch that sets neither.
        if ((fetch.since && (!asset.created || *asset.created < *fetch.since))
            || (fetch.until && (!asset.created || *asset.created > *fetch.until)))
            continue;
        kept.push_back(asset);
    }
    // Newest first; of two saved at the same moment, the later saved.
    std::reverse(kept.begin(), kept.end());
    // The sort must be stable to keep the reversed order among equal moments: A, then B saved at
    // the same time come out as B, A. An undated asset compares as an invalid QDateTime, which Qt
    // orders before valid ones, so it goes to the end.
    std::stable_sort(kept.begin(), kept.end(), [](const Asset& a, const Asset& b) {
        return a.created.value_or(QDateTime()) > b.created.value_or(QDateTime());
    });
    // The cut comes after the sort, so a limit of 10 keeps the ten newest matches and not the
    // first ten saved.
    if (fetch.limit > 0 && qint64(kept.size()) > fetch.limit)
        kept.resize(fetch.limit);
    return kept;
}

std::vector<PhotoLibrary::Asset> PhotoLibrary::assets(const QStringList& ids) const
{
    std::lock_guard guard(m_lock);
    const Index index = read();
    std::vector<Asset> found;
    std::set<QString> seen;
    for (const QString& id : ids) {
        const Asset* asset = index.asset(id);
        // Unknown identifiers are passed over, and insert() reports false for a repeated one: X,
        // Y, X gives X, Y.
        if (asset && seen.insert(id).second)
            found.push_back(*asset);
    }
    return found;
}

// Works from the caller's copy of the asset and takes no lock. If the photo's file has moved to
// Recently Deleted since, opening it fails and the caller gets that error.
void PhotoLibrary::writeResource(const Asset& asset, const QString& destination) const
{
    // The stored name is ours, but only its last piece is trusted to name a file of the library.
    const QString name = QFileInfo(asset.resourceName).fileName();
    if (name.isEmpty())
        throw Error(u"That photo has no resource."_s);
    QFile source(QDir(m_folder).filePath(originals + u'/' + name));
    if (!source.open(QIODevice::ReadOnly))
        throw Error(source.errorString());
    const QByteArray bytes = source.readAll();
    // readAll() returns what it got even after a failure, so the error is checked before a
    // shortened copy could be written.
    if (source.error() != QFileDevice::NoError)
        throw Error(source.errorString());
    try {
        DurableFile::create(destination, bytes);
    } catch (const DurableFile::Error& error) {
        throw Error(error.reason());
    }
}

// An unknown identifier and an asset without a file name both give an empty path, which
// imageSize() and requestImage() test for. A path is no promise that the file is still there.
QString PhotoLibrary::resourcePath(const QString& id) const
{
    const std::vector<Asset> found = assets(QStringList { id });
    if (found.empty() || QFileInfo(found.front().resourceName).fileName().isEmpty())
        return QString();
    return QDir(m_folder).filePath(originals + u'/' + QFileInfo(found.front().resourceName).fileName());
}

QSize PhotoLibrary::imageSize(const QString& id) const
{
    const QString path = resourcePath(id);
    return path.isEmpty() ? QSize() : QImageReader(path).size();
}

// The path is looked up on the calling thread, so an unreadable index throws Error to the caller.
// Reading and scaling run in the pool, where the handler is called once with a null image on
// failure, or twice on success. The task captures values and not the library, so it may outlive
// it.
void PhotoLibrary::requestImage(const QString& id, QSize target, ImageHandler handler) const
{
    const QString path = resourcePath(id);
    QThreadPool::globalInstance()->start([path, target, handler = std::move(handler)] {
        QImage image = path.isEmpty() ? QImage() : QImageReader(path).read();
        if (image.isNull()) {
            handler(QImage(), false);
            return;
        }
        // A target side below 1 is raised to 1. The picture is shrunk or enlarged to fit:
        // 4000x3000 into 800x800 gives 800x600, and 100x50 into 400x400 gives 400x200.
        const QSize fitted = image.size().scaled(target.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio);
        // An eighth of the fitted size, scaled the fast way: 800x600 gives a preview within
        // 101x76. The added pixel keeps a side of 3, whose eighth rounds to 0, from vanishing.
        handler(image.scaled(fitted / 8 + QSize(1, 1), Qt::KeepAspectRatio, Qt::FastTransformation), true);
        // `fitted` already has the picture's proportions; keeping the aspect ratio a second time
        // could round a side off by a pixel.
        if (fitted != image.size())
            image = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        handler(image, false);
    });
}

// The identifier is made now, so the same block can pass it to addAssets(). The bytes are not
// looked at until apply(), where unreadable ones fail the whole change.
QString PhotoLibrary::Changes::createAsset(QByteArray photo)
{
    m_assets.push_back({ m_library.newIdentifier(), std::move(photo) });
    return m_assets.back().id;
}

QString PhotoLibrary::Changes::createAlbum(QString title)
{
    m_albums.push_back({ m_library.newIdentifier(), std::move(title), false });
    return m_albums.back().id;
}

// An album made earlier in the same block is not in the index yet, so the block's own albums are
// searched first. Otherwise the library is asked, which takes its lock.
bool PhotoLibrary::Changes::addAssets(const QString& albumId, QStringList assetIds)
{
    const bool made = std::any_of(m_albums.begin(), m_albums.end(), [&](const Album& album) { return album.id == albumId; });
    const std::optional<Album> existing = made ? std::nullopt : m_library.album(albumId);
    if (!made && (!existing || existing->smart))
        return false;
    m_additions.emplace_back(albumId, std::move(assetIds));
    return true;
}

// Unknown or repeated identifiers are accepted here and passed over in apply().
void PhotoLibrary::Changes::deleteAssets(QStringList assetIds)
{
    m_deletions += assetIds;
}

namespace {

// Asks the person about deletions on the event loop's thread, then applies the changes on another.
QCoro::Task<void> confirmThenApply(std::shared_ptr<PhotoLibrary> library, LocalAuthentication authentication, qsizetype deletions,
    std::function<std::optional<QString>()> apply, PhotoLibrary::Completion completion)
{
    // Without deletions nobody is asked and the changes go straight to the pool. The parameters
    // are taken by value because the coroutine's frame outlives the call that started it while it
    // waits for the answer.
    bool confirmed = true;
    if (deletions > 0)
        confirmed = co_await authentication.authenticate(QStringLiteral("delete %1 photos").arg(deletions));
    QThreadPool::globalInstance()->start([library, confirmed, apply = std::move(apply), completion = std::move(completion)] {
        // A refusal drops the whole block, its new photos and albums included, and is reported
        // from the pool thread like other results.
        completion(confirmed ? apply() : std::optional(PhotoLibrary::deletionRefusedText));
    });
}

} // namespace

void PhotoLibrary::performChanges(const std::function<void(Changes&)>& block, Completion completion)
{
    // The constructor of Changes is private, which std::make_shared could not reach. The object is
    // shared because the block's requests are needed after this call has returned.
    auto changes = std::shared_ptr<Changes>(new Changes(*this));
    block(*changes);
    // Throws std::bad_weak_ptr when no shared_ptr owns the library. Holding `self` also keeps
    // valid the library reference inside Changes.
    auto self = shared_from_this();
    // Runs by itself; its frame ends when the changes are handed to the other thread.
    confirmThenApply(self, m_authentication, changes->m_deletions.size(), [self, changes] { return self->apply(*changes); },
        std::move(completion));
}

// Reads the index, changes it in memory and writes it under one hold of the lock, so two changes
// on this object cannot overwrite each other. The order matters: new photos and albums go in
// before the additions that may name them, and deletions come last, so a photo both added and
// deleted ends up in no album.
std::optional<QString> PhotoLibrary::apply(const Changes& changes)
{
    struct Decoded {
        QString id;
        QByteArray bytes;
        QString extension;
        QSize size;
    };
    std::vector<Decoded> decoded;
    // Decoding needs no index and can be slow, so it is done before the lock is taken. One
    // unreadable picture ends the change before a file is written.
    for (const Changes::NewAsset& asset : changes.m_assets) {
        QBuffer buffer;
        buffer.setData(asset.photo);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // The format is asked for before read() moves the buffer on from the start of the data.
        const QByteArray format = reader.format();
        const QImage image = reader.read();
        if (image.isNull())
            return unreadableText;
        decoded.push_back({ asset.id, asset.photo, extension(format), image.size() });
    }

    std::lock_guard guard(m_lock);
    const QDir folder(m_folder);
    // The photos saved by a change that then fails go again: the index never names them.
    QStringList saved;
    const auto removeSaved = [&] {
        for (const QString& name : saved)
            QFile::remove(folder.filePath(originals + u'/' + name));
    };
    try {
        Index index = read();
        if (!decoded.empty()) {
            try {
                DurableFile::makeFolder(folder.filePath(originals));
            } catch (const DurableFile::Error&) {
                return u"The photo library's folder could not be made."_s;
            }
        }
        // The clock is read once, so the photos of one change share a moment and assets() orders
        // them by when they were saved.
        const QDateTime now = m_clock();
        for (const Decoded& photo : decoded) {
            Asset asset;
            asset.id = photo.id;
            asset.created = now;
            asset.pixelWidth = photo.size.width();
            asset.pixelHeight = photo.size.height();
            asset.resourceName = savePhoto(index, photo.bytes, photo.extension);
            // Noted as soon as its file exists, so a failure at a later photo still removes this
            // one.
            saved << asset.resourceName;
            index.assets.push_back(std::move(asset));
        }
        for (const Album& album : changes.m_albums)
            index.albums.push_back({ album.id, album.title, {} });
        for (const auto& [albumId, assetIds] : changes.m_additions) {
            // The album was there when addAssets() accepted it, but the index may have been set
            // aside and begun anew since; its additions are then passed over.
            const auto album = std::find_if(index.albums.begin(), index.albums.end(), [&](const auto& stored) { return stored.id == albumId; });
            if (album == index.albums.end())
                continue;
            for (const QString& id : assetIds) {
                // Looking in the index keeps unknown identifiers out, and photos created by this
                // same change are already found there.
                if (index.asset(id) && !album->assets.contains(id))
                    album->assets << id;
            }
        }
        if (!changes.m_deletions.isEmpty()) {
            folder.mkpath(recentlyDeleted);
            for (const QString& id : changes.m_deletions) {
                // An identifier given twice is not found the second time, since the first round
                // erased it.
                const Asset* asset = index.asset(id);
                if (!asset)
                    continue;
                const QString name = QFileInfo(asset->resourceName).fileName();
                // A photo deleted before may bear the same name (a library started again numbers
                // from the start): this one takes a free name beside it.
                try {
                    if (!name.isEmpty())
                        DurableFile::moveToFreeName(
                            folder.filePath(originals + u'/' + name), folder.filePath(recentlyDeleted));
                } catch (const DurableFile::Error&) {
                    // As a photo whose file is gone: it leaves the library, and a file that could not
                    // move stays in Originals, never lost.
                }
                // The distance from the start of the vector turns the pointer into a position.
                // `asset` is not valid after this line, which is why the name was copied earlier.
                index.assets.erase(index.assets.begin() + (asset - index.assets.data()));
                for (Index::StoredAlbum& album : index.albums)
                    album.assets.removeAll(id);
            }
        }
        // Until this write the changes to the index exist only in memory; if it fails, the file on
        // disk still describes the library as it was.
        write(index);
    } catch (const Error& error) {
        removeSaved();
        return QString::fromUtf8(error.what());
    }
    return std::nullopt;
}

} // namespace tandrel
