// Peak resident memory of the keychain's sender while a website streams a 600 MiB answer, measured
// in a child process so that the serving side's buffers stay out of it. The child sends one small
// request first, so that the network library and TLS have set themselves up, reads its idle figure,
// resets the peak and sends the big one, keeping 4 MiB of the body (the breach check's share, the
// largest a caller keeps) and counting the rest. Prints the idle figure and the peak above it against
// the target of 64 MiB; the run fails (exit 1) past the target or when the answer's length is not the
// whole stream: a sender that holds the answer, or a buffer that grows with it, puts it there.

#include "MacBridge/Keychain/NoRedirectSender.h"
#include "bench/Interleaved.h"
#include "bench/ResidentMemory.h"
#include "support/Await.h"
#include "support/TestService.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSslSocket>

#include <cstdio>
#include <malloc.h>

using namespace tandrel;
using namespace tandrel::test;
using namespace std::chrono_literals;

namespace {

constexpr qint64 streamBytes = 600LL * 1024 * 1024;
constexpr qint64 keptBytes = 4 * 1024 * 1024;
constexpr qint64 targetBytes = 64 * 1024 * 1024;
constexpr qint64 piece = 256 * 1024;

double mebibytes(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

HTTPRequest get(const QString& base, const char* path)
{
    HTTPRequest request;
    request.url = QUrl(base + QString::fromLatin1(path));
    request.headers = { { "Authorization", "Bearer not-a-real-password" } };
    request.timeout = 300s;
    return request;
}

// The child: prints "idle peak length" in bytes.
int measure(const QString& base)
{
    NoRedirectSender sender([] { return CancellationToken(); });
    if (awaitTask(sender.send(get(base, "/small"), keptBytes)).status != 200) {
        std::fprintf(stderr, "the small answer did not come\n");
        return 1;
    }
    malloc_trim(0);
    const qint64 idle = bench::statusBytes("VmRSS:");
    if (idle < 0 || !bench::resetPeak()) {
        std::fprintf(stderr, "this system does not report or reset the peak resident memory\n");
        return 1;
    }
    const HTTPSending::Answer answer = awaitTask(sender.send(get(base, "/stream"), keptBytes));
    const qint64 peak = bench::statusBytes("VmHWM:");
    std::printf("%lld %lld %lld\n", static_cast<long long>(idle), static_cast<long long>(peak),
        static_cast<long long>(answer.length));
    return answer.body.size() == keptBytes ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0)
        return measure(QString::fromLocal8Bit(argv[2]));

    TestService service;
    service.on("GET", "/small", Reply { 200, "small", {} });
    const QByteArray chunk(piece, 'x');
    service.takeOver("/stream", [&chunk](QSslSocket* socket, const RecordedRequest&, QByteArray) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(streamBytes) + "\r\n\r\n");
        auto written = std::make_shared<qint64>(0);
        const auto writeMore = [socket, written, &chunk] {
            while (*written < streamBytes && socket->bytesToWrite() + socket->encryptedBytesToWrite() < piece) {
                const qint64 size = std::min(piece, streamBytes - *written);
                socket->write(chunk.constData(), size);
                *written += size;
            }
        };
        QObject::connect(socket, &QIODevice::bytesWritten, socket, writeMore);
        QObject::connect(socket, &QSslSocket::encryptedBytesWritten, socket, writeMore);
        QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        writeMore();
    });

    // The child trusts the service through SSL_CERT_FILE, which the service has set for this process.
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QEventLoop loop;
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--child"), service.url(QString()).toString() });
    loop.exec();
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || figures.size() != 3) {
        std::fprintf(stderr, "the child did not measure the stream\n");
        return 1;
    }
    const qint64 idle = figures[0].toLongLong();
    const qint64 peak = figures[1].toLongLong();
    const qint64 length = figures[2].toLongLong();
    const qint64 above = peak - idle;
    std::printf("a %.0f MiB answer, %.0f MiB kept: idle %.1f MiB, peak %.1f MiB, %.1f MiB above idle (target %.0f MiB)\n",
        mebibytes(streamBytes), mebibytes(keptBytes), mebibytes(idle), mebibytes(peak), mebibytes(above),
        mebibytes(targetBytes));
    if (length != streamBytes) {
        std::fprintf(stderr, "the answer's length was %lld, not the whole stream\n", static_cast<long long>(length));
        return 1;
    }
    return bench::reportBound("keychain sender peak over a 600 MiB answer, MiB above idle", mebibytes(above),
                              mebibytes(targetBytes))
        ? 0
        : 1;
}
