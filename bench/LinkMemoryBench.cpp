// Peak resident memory while the live link takes in one 16 MiB job frame: from the TLS socket
// through the WebSocket reader and the frame's decoding to the job handed on once its claim is
// confirmed. The job carries one 16 MiB text argument, as a file written through a job does; its
// decoded form alone is twice the frame (UTF-16). Prints the idle figure, the peak above it against
// the target of 3x the frame's size, and the part of that peak the socket reached by itself before it
// handed the message over (the frame once: its payload is read straight into one buffer, which the
// decoding hands back as it reads it). The run fails (exit 1) when the peak is above the target: one
// more whole copy of the frame anywhere on the way (a socket buffer that holds it, a UTF-16 text of it,
// a re-encoding, bytes kept while their string is built) puts it there. The service's side sends the
// frame in small pieces, its TLS records not yet sent included, from bytes made before the idle figure
// is read, so its own buffers stay out of the peak; the job's content is checked whole before the
// figures are printed.

#include "DeviceBridge/Cloud/DeviceConnection.h"
#include "DeviceBridge/Cloud/MemoryTokenStore.h"
#include "DeviceBridge/Cloud/NetworkTransport.h"
#include "DeviceBridge/Cloud/WebSocketClient.h"
#include "bench/Interleaved.h"
#include "bench/ResidentMemory.h"
#include "support/TestService.h"
#include "support/WebSocketPeer.h"

#include <QCoreApplication>
#include <QFile>
#include <QSslSocket>

#include <cstdio>
#include <malloc.h>

using namespace tandrel;
using namespace tandrel::test;
using namespace std::chrono_literals;

namespace {

constexpr qsizetype frameBytes = 16 * 1024 * 1024;
constexpr qint64 piece = 256 * 1024;

// Keeps what the link hands over, as the runner would while it runs the job.
class KeepingHandler : public LinkHandler {
public:
    QCoro::Task<> handle(InboundMessage message) override
    {
        if (message.as<Job>())
            jobs.push_back(std::move(message));
        co_return;
    }
    QCoro::Task<> run(Job) override { co_return; }
    QCoro::Task<> replaceOffers(std::vector<PendingApproval>) override
    {
        ++fetches;
        co_return;
    }
    std::vector<InboundMessage> jobs;
    int fetches = 0;
};

QByteArray jobFrame(const QByteArray& id, qsizetype size)
{
    const QByteArray head = R"({"type":"job","job":{"id":")" + id + R"(","kind":"drive.write","args":{"content":")";
    const QByteArray tail = R"("},"needsConfirm":false,"expiresAt":1}})";
    QByteArray content(size - head.size() - tail.size(), Qt::Uninitialized);
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = alphabet[(i * 7 + i / 64) % 64];
    return head + content + tail;
}

double mebibytes(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestService service;
    service.on("GET", "/device/approvals", Reply::json(200, R"({"approvals":[]})"));
    WebSocketPeer peer(service);
    peer.onText([&](WebSocketPeer::Link&, const QByteArray& text) {
        if (text.startsWith(R"({"jobId":")") && text.endsWith(R"(","type":"got"})"))
            peer.sendText(R"({"type":"claimed","jobId":")" + text.mid(10, text.size() - 10 - 15) + "\"}");
    });
    auto handler = std::make_shared<KeepingHandler>();
    DeviceConnection connection(DeviceAPI(service.url(), std::make_shared<NetworkTransport>(),
                                          std::make_shared<MemoryTokenStore>(QStringLiteral("device-token"))),
        handler, { QStringLiteral("drive") }, {}, LinkTiming { 60s, 60s, 60s, 1ms }, [] { return 0.0; });
    connection.start();
    if (!WebSocketPeer::waitUntil([&] { return handler->fetches == 1; })) {
        std::fprintf(stderr, "the link did not come up\n");
        return 1;
    }

    // A small job first, so that every path the big one takes has run once.
    peer.sendText(jobFrame("warm", 64 * 1024));
    if (!WebSocketPeer::waitUntil([&] { return handler->jobs.size() == 1; })) {
        std::fprintf(stderr, "the first job did not arrive\n");
        return 1;
    }
    handler->jobs.clear();

    const QByteArray wire = WebSocketPeer::frame(0x1, jobFrame("big", frameBytes));
    // Freed memory kept by the allocator would let the link's copies reuse pages counted as idle.
    malloc_trim(0);
    const qint64 idle = bench::statusBytes("VmRSS:");
    if (idle < 0 || !bench::resetPeak()) {
        std::fprintf(stderr, "this system does not report or reset the peak resident memory\n");
        return 1;
    }
    // Read while the socket hands the message over, after the connection has taken its copy.
    qint64 socketPeak = -1;
    QObject::connect(connection.findChild<WebSocketClient*>(), &WebSocketClient::textReceived,
        [&](const QByteArray& text) {
            if (text.size() > frameBytes / 2)
                socketPeak = bench::statusBytes("VmHWM:");
        });
    QSslSocket* socket = peer.last().socket;
    qint64 written = 0;
    const auto writeMore = [&] {
        // The TLS layer keeps its own buffer of records not yet sent: it counts as well.
        while (written < wire.size() && socket->bytesToWrite() + socket->encryptedBytesToWrite() < piece) {
            const qint64 size = std::min(piece, wire.size() - written);
            socket->write(wire.constData() + written, size);
            written += size;
        }
    };
    QObject::connect(socket, &QIODevice::bytesWritten, writeMore);
    QObject::connect(socket, &QSslSocket::encryptedBytesWritten, writeMore);
    writeMore();
    if (!WebSocketPeer::waitUntil([&] { return handler->jobs.size() == 1; }, 120000)) {
        std::fprintf(stderr, "the 16 MiB job did not arrive\n");
        return 1;
    }
    const qint64 peak = bench::statusBytes("VmHWM:");
    const Job* job = handler->jobs.front().as<Job>();
    const auto content = job->args.find(QStringLiteral("content"));
    if (job->id != QStringLiteral("big") || content == job->args.end() || !content->second.isString()
        || content->second.string()->size() < frameBytes - 200) {
        std::fprintf(stderr, "the 16 MiB job arrived incomplete\n");
        return 1;
    }
    const qint64 above = peak - idle;
    const double ratio = double(above) / double(frameBytes);
    std::printf("frame %.1f MiB: idle %.1f MiB, peak %.1f MiB, %.1f MiB above idle = %.2fx the frame (target 3x)\n",
        mebibytes(frameBytes), mebibytes(idle), mebibytes(peak), mebibytes(above), ratio);
    std::printf("the socket alone, up to handing the message over: %.1f MiB above idle = %.2fx the frame\n",
        mebibytes(socketPeak - idle), double(socketPeak - idle) / double(frameBytes));
    return bench::reportBound("link peak memory over a 16 MiB frame, times the frame", ratio, 3.0) ? 0 : 1;
}
