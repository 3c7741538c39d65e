// The picture converter the Messages attachments go through where the Mac's own is missing:
//   tandrel-sips -s format jpeg -s formatOptions QUALITY -Z SIDE SOURCE --out OUTPUT
// writes SOURCE as a JPEG of that quality, its longer side at most SIDE pixels (never enlarged),
// over OUTPUT. Exits 1 when the picture cannot be read or written, 64 for any other command line.
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

constexpr int unreadable = 1;
constexpr int badCommandLine = 64;

struct Request {
    int quality = 0;
    int side = 0;
    QString source;
    QString output;
};

std::optional<int> number(const QString& text, int least, int most)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= least && value <= most ? std::optional(value) : std::nullopt;
}

std::optional<Request> parse(const QStringList& arguments)
{
    if (arguments.size() != 11 || arguments[0] != u"-s" || arguments[1] != u"format" || arguments[2] != u"jpeg"
        || arguments[3] != u"-s" || arguments[4] != u"formatOptions" || arguments[6] != u"-Z" || arguments[9] != u"--out")
        return std::nullopt;
    const std::optional<int> quality = number(arguments[5], 0, 100);
    const std::optional<int> side = number(arguments[7], 1, 1 << 16);
    if (!quality || !side)
        return std::nullopt;
    return Request { *quality, *side, arguments[8], arguments[10] };
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<Request> request = parse(app.arguments().mid(1));
    if (!request) {
        std::fputs("Usage: tandrel-sips -s format jpeg -s formatOptions QUALITY -Z SIDE SOURCE --out OUTPUT\n", stderr);
        return badCommandLine;
    }
    QImageReader reader(request->source);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) {
        std::fprintf(stderr, "tandrel-sips: %s: %s\n", qPrintable(request->source), qPrintable(reader.errorString()));
        return unreadable;
    }
    // QImage::scaled would also enlarge a smaller picture.
    if (std::max(image.width(), image.height()) > request->side)
        image = image.scaled(request->side, request->side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImageWriter writer(request->output, "jpeg");
    writer.setQuality(request->quality);
    if (!writer.write(image)) {
        std::fprintf(stderr, "tandrel-sips: %s: %s\n", qPrintable(request->output), qPrintable(writer.errorString()));
        return unreadable;
    }
    return 0;
}
