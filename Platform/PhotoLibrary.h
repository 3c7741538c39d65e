#pragma once

#include "Platform/LocalAuthentication.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tandrel {

// The photo library of this machine: a JSON index and the photos' files in one folder, written
// durably and kept across restarts; a fresh library is empty. It holds the albums the person made
// and one smart album, "Favorites", of the favourite photos. Identifiers are looked up in the index
// and never become paths. Reads block on the file system briefly; image requests and changes answer
// from another thread. Made with std::make_shared: a change keeps the library until it completes.
class PhotoLibrary : public std::enable_shared_from_this<PhotoLibrary> {
public:
    // The numbers are the platform's own.
    enum class MediaType { unknown = 0, image = 1, video = 2, audio = 3 };

    struct Asset {
        QString id;
        std::optional<QDateTime> created;
        MediaType mediaType = MediaType::image;
        int pixelWidth = 0;
        int pixelHeight = 0;
        bool favorite = false;
        double duration = 0; // seconds
        QString resourceName; // the file name of its one resource, empty when it has none
        bool operator==(const Asset&) const = default;
    };

    struct Album {
        QString id;
        QString title;
        bool smart = false;
        bool operator==(const Album&) const = default;
    };

    // What an asset fetch keeps, newest first; a limit of 0 or below keeps all.
    struct Fetch {
        std::optional<QDateTime> since;
        std::optional<QDateTime> until;
        bool favoritesOnly = false;
        std::optional<MediaType> mediaType;
        qint64 limit = 0;
    };

    // A failure the library reports itself, worded as it words it.
    class Error : public std::runtime_error {
    public:
        explicit Error(const QString& message);
    };

    // The requests of one change block; the identifiers they give are those the changes will have.
    class Changes {
    public:
        QString createAsset(QByteArray photo);
        QString createAlbum(QString title);
        // False when the album takes no additions (a smart album, or none of that id).
        bool addAssets(const QString& albumId, QStringList assetIds);
        void deleteAssets(QStringList assetIds);

    private:
        friend class PhotoLibrary;
        explicit Changes(const PhotoLibrary& library) : m_library(library) { }
        struct NewAsset {
            QString id;
            QByteArray photo;
        };
        const PhotoLibrary& m_library;
        std::vector<NewAsset> m_assets;
        std::vector<Album> m_albums;
        std::vector<std::pair<QString, QStringList>> m_additions;
        QStringList m_deletions;
    };

    using Clock = std::function<QDateTime()>;
    // An image and whether it is only a preview; called more than once, from another thread.
    using ImageHandler = std::function<void(const QImage& image, bool degraded)>;
    // None on success, else the library's error; called once, from another thread.
    using Completion = std::function<void(std::optional<QString> error)>;

    static const QString favoritesTitle;
    static const QString deletionRefusedText;

    // Deletions go ahead only once the person confirms through `authentication`; the clock dates
    // new photos. The folder is made when the first change is written.
    explicit PhotoLibrary(QString folder, LocalAuthentication authentication = {}, Clock clock = {});
    // The library under the platform data folder, "photos" in $XDG_DATA_HOME/tandrel-platform.
    static std::shared_ptr<PhotoLibrary> ofThisProcess();

    bool isAuthorized() const;
    // Grants read-write access and keeps it; true once it is granted. Never throws.
    bool requestAccess();

    // The albums the person made, in the order made, or the smart albums.
    std::vector<Album> albums(bool smart) const;
    std::optional<Album> album(const QString& id) const;
    qint64 count(const Album& album) const;
    // Newest first, inside the album when one is given.
    std::vector<Asset> assets(const Fetch& fetch, const std::optional<QString>& albumId = std::nullopt) const;
    // The assets of those identifiers that exist, in the order given, each once.
    std::vector<Asset> assets(const QStringList& ids) const;
    // Copies the asset's resource to `destination`; throws Error.
    void writeResource(const Asset& asset, const QString& destination) const;

    // The picture's size as its file gives it, without reading the picture; invalid when the file
    // can't tell. Blocks on the file system.
    QSize imageSize(const QString& id) const;
    // Delivers the picture fitted into `target` (aspect fit, exact size): a preview first, then
    // the picture itself; a null image when it cannot be read.
    void requestImage(const QString& id, QSize target, ImageHandler handler) const;
    // Records the block's requests, then applies them all or none.
    void performChanges(const std::function<void(Changes&)>& block, Completion completion);

private:
    struct Index;
    QString indexPath() const;
    // Throws Error; an index that cannot be read or decoded is set aside first.
    Index read() const;
    Index readIndex() const;
    void write(const Index& index) const;
    // Saves a new photo's file under the next number free on disk and in the index; gives its name.
    QString savePhoto(Index& index, const QByteArray& bytes, const QString& extension) const;
    // Applies the changes, or gives the error that kept them all out.
    std::optional<QString> apply(const Changes& changes);
    QString newIdentifier() const;
    // The file of the asset's picture; empty when it has none.
    QString resourcePath(const QString& id) const;

    QString m_folder;
    LocalAuthentication m_authentication;
    Clock m_clock;
    mutable std::mutex m_lock;
};

} // namespace tandrel
