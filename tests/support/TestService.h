#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslServer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class QSslSocket;

namespace tandrel::test {

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

// One request as it arrived on the wire.
struct RecordedRequest {
    QByteArray line;   // the raw request line, "POST /device/pair HTTP/1.1"
    QByteArray method;
    QByteArray target; // the raw request target, escapes as sent
    HeaderList headers; // in arrival order, names as sent
    QByteArray body;

    QByteArray path() const; // the target up to its "?"
    std::optional<QByteArray> header(QByteArrayView name) const; // case-insensitive name
};

struct Reply {
    int status = 200;
    QByteArray body;
    HeaderList headers;
    std::chrono::milliseconds delay { 0 }; // how long after the request the answer is written

    static Reply json(int status, QByteArray body);
};

// The cloud service of the tests: one TLS listener on 127.0.0.1 that reads HTTP/1.1 itself, records
// every request and answers what the test tells it. A request for a path given to takeOver() is handed
// over with its connection, so a WebSocket peer can speak on the same port as the REST calls.
class TestService : public QObject {
public:
    // Whose certificate the service shows: the trusted authority's, the one nothing trusts, or the
    // trusted authority's that is valid only from tomorrow.
    enum class Authority { trusted, untrusted, notYetValid };
    using Handler = std::function<Reply(const RecordedRequest&)>;
    // Gets the socket after the request head; `rest` holds bytes that arrived after it. The receiver
    // owns the socket from then on.
    using TakeOver = std::function<void(QSslSocket* socket, const RecordedRequest& request, QByteArray rest)>;

    // A service of the trusted authority also makes it trusted (SSL_CERT_FILE) for the process.
    explicit TestService(Authority authority = Authority::trusted);
    ~TestService() override;

    // The base URL, "https://127.0.0.1:PORT" followed by the given path.
    QUrl url(const QString& path = QStringLiteral("/")) const;
    quint16 port() const { return m_server.serverPort(); }

    // Answers for a method and a path (the target without its query); a later call replaces an earlier
    // one. Unrouted requests get 404.
    void on(const QByteArray& method, const QByteArray& path, Reply reply);
    void on(const QByteArray& method, const QByteArray& path, Handler handler);
    void takeOver(const QByteArray& path, TakeOver receiver);

    const std::vector<RecordedRequest>& requests() const { return m_requests; }
    // The requests so far for one path, in order.
    std::vector<RecordedRequest> requests(const QByteArray& path) const;

private:
    struct Connection;
    void accept();
    void read(Connection* connection);
    void respond(QSslSocket* socket, const Reply& reply);

    QSslServer m_server;
    std::map<std::pair<QByteArray, QByteArray>, Handler> m_routes;
    std::map<QByteArray, TakeOver> m_takeOvers;
    std::vector<RecordedRequest> m_requests;
};

} // namespace tandrel::test
