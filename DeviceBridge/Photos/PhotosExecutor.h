#pragma once

#include "DeviceBridge/Model/Args.h"
#include "DeviceBridge/Pipeline/JobExecutor.h"
#include "Platform/PhotoLibrary.h"

#include <QByteArray>
#include <QImage>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tandrel {

// The person's photo library: albums, photos and their pictures, saving an image, making albums,
// adding to them and moving photos to Recently Deleted. Holds nothing between jobs.
class PhotosExecutor : public JobExecutor {
public:
    // A picture as JPEG at a quality from 0 to 100; none when it cannot be encoded.
    using JpegEncoder = std::function<std::optional<QByteArray>(const QImage& image, int quality)>;

    static const QString capability;
    static const QString noAccessText;
    static const QString noPhotoText;
    static const QString notLoadedText;
    static const QString tooLargeText;
    static const QString badBase64Text;
    static const QString noIdsFoundText;
    static const QString notDeletedText;
    // A picture handed over stays under this many bytes of JPEG.
    static constexpr qsizetype jpegLimit = 345000;

    // Without an encoder, QImage's.
    explicit PhotosExecutor(std::shared_ptr<PhotoLibrary> library, JpegEncoder encoder = {});

    std::vector<JobKind> kinds() const override;
    QStringList capabilities() const override;
    QCoro::Task<JSONValue> run(const Job& job) override;
    QCoro::Task<void> precheck(const Job& job) override;
    QCoro::Task<QString> describe(const Job& job) override;

    // Full or limited read-write access to the library.
    static bool isAuthorized(const PhotoLibrary& library);
    // Asks for read-write access; true once it is given. Never throws.
    static QCoro::Task<bool> requestAccess(std::shared_ptr<PhotoLibrary> library);

    static JSONObject photoEntry(const PhotoLibrary::Asset& asset);
    static JSONObject albumEntry(const PhotoLibrary::Album& album, qint64 count);
    // The album of that identifier, else the first album the person made, then the first smart
    // album, whose title is the text in any letter case. ExecutorError when none is. Blocks.
    static PhotoLibrary::Album findAlbum(const PhotoLibrary& library, const QString& album);
    // The photo of that identifier; ExecutorError when there is none. Blocks.
    static PhotoLibrary::Asset findPhoto(const PhotoLibrary& library, const QString& id);
    // The first encoding, from the highest quality step down, that is under the limit; none when
    // none is.
    static std::optional<QByteArray> jpegData(const QImage& image, const JpegEncoder& encoder);
    // At most five names, each the photo's file name and its date in the person's locale, then how
    // many more there are.
    static QString photoNames(const std::vector<PhotoLibrary::Asset>& assets);

private:
    QCoro::Task<JSONValue> getPhoto(Args args) const;
    QCoro::Task<JSONValue> savePhoto(Args args) const;
    QCoro::Task<JSONValue> createAlbum(Args args) const;
    QCoro::Task<JSONValue> addToAlbum(Args args) const;
    QCoro::Task<JSONValue> deletePhotos(Args args) const;
    // Runs one change block and waits for its completion; none on success, else the library's error.
    QCoro::Task<std::optional<QString>> change(std::function<void(PhotoLibrary::Changes&)> block) const;

    std::shared_ptr<PhotoLibrary> m_library;
    JpegEncoder m_encoder;
};

} // namespace tandrel
