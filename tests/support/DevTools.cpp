/*
 * Drives Chromium's tabs over two channels: HTTP requests to the /json paths list, open and close
 * tabs, and a WebSocket to a single tab carries the commands that load addresses and run
 * expressions. Navigating and evaluating each open a Session of their own and drop it on return,
 * so no protocol state lasts between calls. Loading an address runs from open() through navigate()
 * to waitUntilComplete(), which polls with evaluate(). Waits for the network run a local event
 * loop, so other handlers of the calling thread can run in the middle of a call.
 */
#include "DevTools.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <chrono>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace tandrel::test {

namespace {

// Bounds each wait by itself: the connection, one command's answer, an HTTP transfer, a page's
// loading. A call made of several waits can take longer than this in all.
constexpr auto answerLimit = 20s;

// One session on a tab: commands in order, each waiting for its answer; events are kept.
class Session {
public:
    explicit Session(const QString& url)
    {
        QEventLoop loop;
        QObject::connect(&m_socket, &QWebSocket::connected, &loop, &QEventLoop::quit);
        QObject::connect(&m_socket, &QWebSocket::disconnected, &loop, &QEventLoop::quit);
        // Answers and events share one list. This handler is connected before the loops in
        // command(), and Qt calls handlers in the order they were connected, so a message is
        // already in the list when it ends such a loop.
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
            m_messages.append(QJsonDocument::fromJson(text.toUtf8()).object());
        });
        QTimer::singleShot(answerLimit, &loop, &QEventLoop::quit);
        m_socket.open(QUrl(url));
        loop.exec();
        // The loop ends the same way on connection, disconnection and timeout; only the socket's
        // state tells them apart.
        if (m_socket.state() != QAbstractSocket::ConnectedState)
            throw DevTools::Error("DevTools: cannot reach the tab: " + m_socket.errorString().toStdString());
    }

    QJsonObject command(const QString& method, const QJsonObject& params = {})
    {
        // Ids start at 1 because an event has no id and reads as 0 below, which must match no
        // command.
        const int id = ++m_lastId;
        m_socket.sendTextMessage(QString::fromUtf8(QJsonDocument(QJsonObject {
            { u"id"_s, id }, { u"method"_s, method }, { u"params"_s, params } }).toJson(QJsonDocument::Compact)));
        QDeadlineTimer deadline(answerLimit);
        while (!deadline.hasExpired()) {
            // The list is searched before any waiting, and again after each wake. Taking the
            // answer out leaves the events behind for events().
            for (qsizetype i = 0; i < m_messages.size(); ++i) {
                if (m_messages[i].value(u"id"_s).toInt() == id) {
                    const QJsonObject message = m_messages.takeAt(i);
                    if (message.contains(u"error"_s))
                        throw DevTools::Error(("DevTools: " + method + ": " + message.value(u"error"_s).toObject().value(u"message"_s).toString()).toStdString());
                    return message.value(u"result"_s).toObject();
                }
            }
            // Checked after the search, so an answer that came just before the socket closed is
            // still returned.
            if (m_socket.state() != QAbstractSocket::ConnectedState)
                break;
            QEventLoop loop;
            QObject::connect(&m_socket, &QWebSocket::textMessageReceived, &loop, &QEventLoop::quit);
            QObject::connect(&m_socket, &QWebSocket::disconnected, &loop, &QEventLoop::quit);
            // Wakes the loop at least every 100 ms, so the deadline and the socket's state are
            // looked at even when nothing arrives.
            QTimer::singleShot(100ms, &loop, &QEventLoop::quit);
            loop.exec();
        }
        throw DevTools::Error(("DevTools: no answer to " + method).toStdString());
    }

    const QList<QJsonObject>& events() const { return m_messages; }

private:
    QWebSocket m_socket;
    QList<QJsonObject> m_messages;
    int m_lastId = 0;
};

// Unpacks the answer to Runtime.evaluate. A script that throws is still a successful command: the
// exception comes inside the result, so command() does not notice it.
QJsonValue evaluated(const QJsonObject& result)
{
    if (result.contains(u"exceptionDetails"_s)) {
        const QJsonObject details = result.value(u"exceptionDetails"_s).toObject();
        const QString description = details.value(u"exception"_s).toObject().value(u"description"_s).toString();
        // A thrown Error object has a description with its message and stack; a thrown string has
        // none, and the general text stands in.
        throw DevTools::Error((description.isEmpty() ? details.value(u"text"_s).toString() : description).toStdString());
    }
    const QJsonObject value = result.value(u"result"_s).toObject();
    // A JavaScript null has the type "object" and a null value, so callers can tell it from
    // undefined.
    return value.value(u"type"_s).toString() == u"undefined"_s ? QJsonValue(QJsonValue::Undefined) : value.value(u"value"_s);
}

} // namespace

DevTools::DevTools(quint16 port)
    : m_port(port)
{
}

// The verb is passed as given, so one method serves the GETs and the PUT that opens a tab. Network
// and HTTP errors throw.
QJsonValue DevTools::http(const QByteArray& method, const QString& path) const
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(u"http://127.0.0.1:%1%2"_s.arg(m_port).arg(path)));
    request.setTransferTimeout(int(std::chrono::milliseconds(answerLimit).count()));
    QNetworkReply* reply = network.sendCustomRequest(request, method);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    const bool failed = reply->error() != QNetworkReply::NoError;
    const QString error = reply->errorString();
    // The reply goes only after its body and error text have been copied out, and before the
    // manager that owns it.
    delete reply;
    if (failed)
        throw Error(("DevTools: " + path + ": " + error).toStdString());
    // A body that is not JSON, such as the plain sentence /json/close answers with, gives an empty
    // object and no error.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

QList<DevTools::Page> DevTools::pages() const
{
    QList<Page> found;
    for (const QJsonValue& target : http("GET", u"/json/list"_s).toArray()) {
        const QJsonObject object = target.toObject();
        if (object.value(u"type"_s).toString() == u"page"_s)
            found.append({ object.value(u"id"_s).toString(), object.value(u"url"_s).toString(), object.value(u"title"_s).toString() });
    }
    return found;
}

std::optional<DevTools::Page> DevTools::page(const QString& id) const
{
    for (const Page& page : pages())
        if (page.id == id)
            return page;
    return std::nullopt;
}

QString DevTools::socketURL(const QString& id) const
{
    return u"ws://127.0.0.1:%1/devtools/page/%2"_s.arg(m_port).arg(id);
}

QString DevTools::open(const QString& url) const
{
    // A blank tab first: its navigation then waits for the page, as a new tab with the address does not.
    const QString id = http("PUT", u"/json/new?about:blank"_s).toObject().value(u"id"_s).toString();
    // An answer without an id reads as an empty string, so this also catches an unexpected body.
    if (id.isEmpty())
        throw Error("DevTools: no new tab");
    if (!url.isEmpty() && url != u"about:blank"_s)
        navigate(id, url);
    return id;
}

// An error counts only while the tab is still listed. The check is itself a request, and throws
// its own Error when Chromium cannot be reached.
void DevTools::close(const QString& id) const
{
    try {
        http("GET", u"/json/close/"_s + id);
    } catch (const Error&) {
        // A tab that went away on its own meanwhile (the first one, while Chromium starts) is closed.
        if (page(id))
            throw;
    }
}

void DevTools::navigate(const QString& id, const QString& url) const
{
    Session session(socketURL(id));
    const QJsonObject result = session.command(u"Page.navigate"_s, { { u"url"_s, url } });
    // A failed load, such as a host that does not resolve, is no protocol error: the command
    // succeeds and names the failure in errorText.
    if (result.contains(u"errorText"_s))
        throw Error(("DevTools: cannot load " + url + ": " + result.value(u"errorText"_s).toString()).toStdString());
    // The command's answer does not wait for the page's resources, so completion is polled.
    waitUntilComplete(id);
}

void DevTools::waitUntilComplete(const QString& id) const
{
    QDeadlineTimer deadline(answerLimit);
    // Each round opens a new Session. The deadline is looked at only after a poll, so a page that
    // is already complete passes at once.
    while (evaluate(id, u"document.readyState"_s).toString() != u"complete"_s) {
        if (deadline.hasExpired())
            throw Error("DevTools: the page never finished loading");
        QThread::msleep(20);
    }
}

QJsonValue DevTools::evaluate(const QString& id, const QString& expression, const std::optional<QString>& frameOrigin) const
{
    Session session(socketURL(id));
    // By value, the result is JSON data rather than a handle to an object in the tab, which would
    // be of no use once this session ends.
    QJsonObject params { { u"expression"_s, expression }, { u"returnByValue"_s, true } };
    if (frameOrigin) {
        // Enabling reports every context that exists before the answer arrives.
        session.command(u"Runtime.enable"_s);
        std::optional<int> context;
        for (const QJsonObject& event : session.events()) {
            const QJsonObject ctx = event.value(u"params"_s).toObject().value(u"context"_s).toObject();
            // The default context is the one the frame's own scripts run in, as opposed to an
            // isolated world. The origin must match exactly, and when several frames share it the
            // last one reported wins.
            if (event.value(u"method"_s).toString() == u"Runtime.executionContextCreated"_s
                && ctx.value(u"origin"_s).toString() == *frameOrigin
                && ctx.value(u"auxData"_s).toObject().value(u"isDefault"_s).toBool())
                context = ctx.value(u"id"_s).toInt();
        }
        if (!context)
            throw Error(("DevTools: no frame of " + *frameOrigin).toStdString());
        params.insert(u"contextId"_s, *context);
    }
    return evaluated(session.command(u"Runtime.evaluate"_s, params));
}

} // namespace tandrel::test
