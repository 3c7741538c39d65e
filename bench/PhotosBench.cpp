// A large photo handed over by the photos executor beside the same work done directly: the library
// loads the 4000 × 3000 JPEG, fits it into 2048 pixels (with the preview it delivers first) and the
// executor encodes it once at quality 80, then the job's Base64. The direct path loads the file,
// scales it to 2048 and encodes it at quality 80. Target: within 2x.
//
// The hard case stays hard: the fixture is checked before timing to be 4000 × 3000, to come back at
// 2048 × 1536 and to fit at the first quality step, so neither side skips the decode, the scale or
// the encode; nothing is cached between iterations (every job reads the index and the file anew).
// A slower decode, a second encoding step or a copy of the picture per step would break the target.
// Rounds alternate with the direct path; exits 1 past the bound (try a `usleep(300000)` in
// `PhotosExecutor`'s encoding to see it).
#include "DeviceBridge/Photos/PhotosExecutor.h"
#include "bench/Interleaved.h"
#include "tests/support/Await.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <stdexcept>

using namespace tandrel;

namespace {

QByteArray smoothPhoto()
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 4000, 3000);
    sky.setColorAt(0, QColor(30, 80, 160));
    sky.setColorAt(1, QColor(240, 200, 120));
    painter.fillRect(image.rect(), sky);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

struct Fixture {
    QTemporaryDir folder;
    std::shared_ptr<PhotoLibrary> library = std::make_shared<PhotoLibrary>(folder.path());
    PhotosExecutor executor { library };
    QString id;
    QString original;

    Fixture()
    {
        library->requestAccess();
        std::atomic<bool> done = false;
        library->performChanges([&](PhotoLibrary::Changes& changes) { id = changes.createAsset(smoothPhoto()); },
            [&](std::optional<QString>) { done = true; });
        QDeadlineTimer guard(60'000);
        while (!done && !guard.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        original = folder.filePath(QStringLiteral("Originals/IMG_0001.JPG"));
        if (QImageReader(original).size() != QSize(4000, 3000))
            throw std::runtime_error("the photo was not saved at 4000 × 3000");
    }
};

Fixture& fixture()
{
    static Fixture shared;
    return shared;
}

JSONValue getLarge()
{
    return awaitTask(fixture().executor.run(
        Job { .id = QStringLiteral("bench"), .kind = JobKind::photosGet, .args = { { QStringLiteral("id"), fixture().id }, { QStringLiteral("size"), QStringLiteral("large") } } }));
}

QByteArray direct(const QString& path)
{
    const QImage image = QImageReader(path).read().scaled(2048, 2048, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray first = direct(fixture().original);
    const JSONValue answer = getLarge();
    const QImage handed = QImage::fromData(QByteArray::fromBase64(answer.find(QStringLiteral("image"))->string()->toLatin1()), "JPEG");
    if (first.size() >= PhotosExecutor::jpegLimit || handed.size() != QSize(2048, 1536)) {
        std::fprintf(stderr, "the fixture no longer fits at the first quality step at 2048 × 1536\n");
        return 1;
    }
    qsizetype sink = 0;
    const bool holds = bench::compare({ "photos.get large / QImage load, scale, encode", 2, 7 },
                                      [&] { sink += getLarge().isObject(); },
                                      [&] { sink += direct(fixture().original).size(); })
                           .holds;
    std::printf("(%lld)\n", static_cast<long long>(sink % 2));
    return holds ? 0 : 1;
}
