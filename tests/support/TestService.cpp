/*
 * Serves HTTP/1.1 over TLS from the event loop of the thread that made it. accept() gives each
 * socket a buffer, read() cuts complete requests out of it and records them, and each is then
 * either handed over with its socket or answered by its route through respond(). Takeovers are
 * looked up before routes, and by path alone. Handlers run inside read(), so one that blocks holds
 * up every connection.
 */
#include "TestService.h"

#include "TestCertificates.h"

#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

#include <stdexcept>

namespace tandrel::test {

namespace {

// Limits only a head whose closing blank line has not arrived; bodies are not measured against it.
constexpr qsizetype maxHeadBytes = 64 * 1024;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 101: return "Switching Protocols";
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    default: return "Status";
    }
}

} // namespace

// "/a?b=1" gives "/a". Escapes are not decoded, so a route must be registered in the form the
// client sends.
QByteArray RecordedRequest::path() const
{
    const qsizetype query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

// The first of several equal names wins. A header that is present but empty gives an empty value,
// not nullopt.
std::optional<QByteArray> RecordedRequest::header(QByteArrayView name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

Reply Reply::json(int status, QByteArray body)
{
    return Reply { status, std::move(body), { { "Content-Type", "application/json" } } };
}

// What one socket has received but not yet parsed. The readyRead handler holds it by shared
// pointer, so it lives as long as that signal connection.
struct TestService::Connection {
    QSslSocket* socket;
    QByteArray buffer;
};

TestService::TestService(Authority authority)
{
    const TestAuthority& certificates = authority == Authority::trusted ? TestCertificates::trusted()
        : authority == Authority::untrusted                             ? TestCertificates::untrusted()
                                                                        : TestCertificates::notYetValid();
    // The not-yet-valid service is trusted as well, so its start date is what a client has to
    // object to, not an unknown authority.
    if (authority != Authority::untrusted)
        TestCertificates::trust();
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificates.serverCertificate);
    configuration.setPrivateKey(certificates.serverKey);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server.setSslConfiguration(configuration);
    // QSslServer queues a socket once its TLS handshake is done, so accept() gets connections that
    // are ready for HTTP.
    QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] { accept(); });
    // Port 0 lets the system pick a free port, so services can run side by side; port() tells
    // which one it was.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("the test service cannot listen: " + m_server.errorString().toStdString());
}

TestService::~TestService() = default;

QUrl TestService::url(const QString& path) const
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port());
    url.setPath(path);
    return url;
}

void TestService::on(const QByteArray& method, const QByteArray& path, Reply reply)
{
    on(method, path, [reply = std::move(reply)](const RecordedRequest&) { return reply; });
}

void TestService::on(const QByteArray& method, const QByteArray& path, Handler handler)
{
    m_routes[{ method, path }] = std::move(handler);
}

void TestService::takeOver(const QByteArray& path, TakeOver receiver)
{
    m_takeOvers[path] = std::move(receiver);
}

std::vector<RecordedRequest> TestService::requests(const QByteArray& path) const
{
    std::vector<RecordedRequest> found;
    for (const RecordedRequest& request : m_requests)
        if (request.path() == path)
            found.push_back(request);
    return found;
}

void TestService::accept()
{
    // Drains the queue, as several connections may be waiting by the time the signal is handled.
    while (QTcpSocket* next = m_server.nextPendingConnection()) {
        auto* socket = qobject_cast<QSslSocket*>(next);
        socket->setParent(this);
        auto connection = std::make_shared<Connection>(Connection { socket, {} });
        QObject::connect(socket, &QIODevice::readyRead, this, [this, connection] { read(connection.get()); });
        QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes that arrived before readyRead was connected would raise no new signal, so they are
        // read now.
        read(connection.get());
    }
}

// Reads as many complete requests as the buffer holds; a connection is kept alive between them.
void TestService::read(Connection* connection)
{
    QSslSocket* socket = connection->socket;
    connection->buffer += socket->readAll();
    for (;;) {
        QByteArray& buffer = connection->buffer;
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            if (buffer.size() > maxHeadBytes)
                socket->abort();
            return;
        }
        // Splitting at the line feed leaves a carriage return on each line, which trimmed() takes
        // off.
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        RecordedRequest request;
        request.line = lines.first().trimmed();
        const QList<QByteArray> words = request.line.split(' ');
        // Method, target and version. Anything else is answered with 400 and closed, and does not
        // appear in requests().
        if (words.size() != 3) {
            respond(socket, Reply { 400, "bad request line", {} });
            socket->disconnectFromHost();
            return;
        }
        request.method = words[0];
        request.target = words[1];
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            // Skips lines without a colon or without a name. Only the first colon splits, so
            // "Host: a:1" gives "Host" and "a:1".
            if (colon <= 0)
                continue;
            request.headers.append({ line.left(colon), line.mid(colon + 1).trimmed() });
        }
        if (const auto contentLength = request.header("Content-Length"))
            length = contentLength->toLongLong();
        const qsizetype bodyStart = headEnd + 4;
        // The body is still arriving. The buffer stays untouched, so the next read parses the same
        // head again and nothing is recorded twice.
        if (buffer.size() < bodyStart + length)
            return;
        request.body = buffer.mid(bodyStart, length);
        // With the head ending at 100 and a length of 20, the body starts at 104 and 124 bytes go,
        // which leaves the next request at the front.
        buffer.remove(0, bodyStart + length);
        // Recorded before it is answered, so a handler already finds its own request in
        // requests(), and unrouted ones are kept too.
        m_requests.push_back(request);

        if (const auto takeOver = m_takeOvers.find(request.path()); takeOver != m_takeOvers.end()) {
            // Disconnecting drops the last hold on `connection`: nothing of it is touched after this.
            QByteArray rest = std::exchange(buffer, {});
            QObject::disconnect(socket, nullptr, this, nullptr);
            // Without this the socket would still delete itself on disconnect, although the
            // receiver now owns it.
            QObject::disconnect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
            socket->setParent(nullptr);
            takeOver->second(socket, request, std::move(rest));
            return;
        }
        const auto route = m_routes.find({ request.method, request.path() });
        respond(socket,
                route == m_routes.end() ? Reply::json(404, R"({"error":"No route in the test service."})")
                                        : route->second(request));
    }
}

void TestService::respond(QSslSocket* socket, const Reply& reply)
{
    if (reply.delay.count() > 0) {
        Reply later = reply;
        later.delay = {};
        // The socket is the timer's context, so a connection that is gone by then drops the
        // answer. The copy has no delay, which ends the recursion, and it outlives the caller's
        // reply.
        QTimer::singleShot(reply.delay, socket, [this, socket, later] { respond(socket, later); });
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    for (const auto& [name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    // Added to every reply, so a reply's own headers should not name Content-Length again.
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
    socket->write(head + reply.body);
}

} // namespace tandrel::test
