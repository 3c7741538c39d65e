#include "MacBridge/Keychain/NoRedirectSender.h"

#include "DeviceBridge/Async/Worker.h"
#include "DeviceBridge/Cloud/TLSConfiguration.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "MacBridge/Gate/AgentControlGate.h"
#include "MacKit/Safari/PasswordForms.h"

#include <QCoreApplication>

#include <curl/curl.h>

#include <algorithm>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

// What one send gathers on its thread.
struct Transfer {
    qint64 keep = 0;
    CancellationToken stop;
    std::shared_ptr<std::atomic<bool>> quitting;
    bool answered = false; // a status line came
    std::map<QString, QString> headers;
    QByteArray body;
    qint64 length = 0;
};

QString headerText(const QByteArray& bytes)
{
    return utf8Text(bytes).value_or(QString::fromLatin1(bytes));
}

size_t takeHeader(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    if (line.startsWith("HTTP/")) {
        // The headers of an interim (1xx) answer give way to the final one's.
        transfer->answered = true;
        transfer->headers.clear();
        return size * count;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon > 0) {
        const QString name = QString::fromLatin1(line.left(colon).trimmed());
        const QString value = headerText(line.mid(colon + 1).trimmed());
        auto [known, added] = transfer->headers.try_emplace(name, value);
        if (!added)
            known->second += u", "_s + value;
    }
    return size * count;
}

size_t takeBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const qint64 bytes = qint64(size * count);
    const qint64 kept = std::clamp(transfer->keep - transfer->body.size(), qint64(0), bytes);
    transfer->body.append(data, qsizetype(kept));
    transfer->length += bytes;
    return size * count;
}

int checkStop(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* transfer = static_cast<Transfer*>(user);
    return transfer->stop.isCancelled() || transfer->quitting->load() ? 1 : 0;
}

QString secondsText(std::chrono::milliseconds limit)
{
    const qint64 seconds = std::max<qint64>(1, (limit.count() + 999) / 1000);
    return seconds == 1 ? u"1 second"_s : QString::number(seconds) + u" seconds"_s;
}

HTTPSending::Answer perform(const HTTPRequest& request, Transfer& transfer)
{
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (initialised != CURLE_OK)
        throw TransportError(QString::fromUtf8(curl_easy_strerror(initialised)), TransportError::Kind::other);
    const std::unique_ptr<CURL, void (*)(CURL*)> handle(curl_easy_init(), curl_easy_cleanup);
    if (!handle)
        throw TransportError(u"The network library could not start a request."_s, TransportError::Kind::other);
    CURL* easy = handle.get();
    char error[CURL_ERROR_SIZE] = {};

    const QByteArray url = request.url.toEncoded();
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // One attempt on a connection of its own: a connection reused, or an HTTP/2 stream refused,
    // would have the library send the request again by itself.
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // No proxy variable may reroute a password.
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(request.timeout.count()));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray certFile = qgetenv("SSL_CERT_FILE");
    if (!certFile.isEmpty()) {
        // The file in addition to the system's authorities, which the built-in folder holds.
        char* systemFolder = nullptr;
        curl_easy_getinfo(easy, CURLINFO_CAPATH, &systemFolder);
        const QByteArray folder = systemFolder ? QByteArray(systemFolder) : QByteArray("/etc/ssl/certs");
        curl_easy_setopt(easy, CURLOPT_CAINFO, certFile.constData());
        curl_easy_setopt(easy, CURLOPT_CAPATH, folder.constData());
    }

    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.constData());
    if (request.method == "HEAD")
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    if (request.body) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body->size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body->constData());
    }
    // Only the caller's headers: the library's own Accept, Expect and form Content-Type go.
    curl_slist* list = nullptr;
    bool hasAccept = false;
    bool hasContentType = false;
    for (const auto& [name, value] : request.headers) {
        hasAccept = hasAccept || name.compare("accept", Qt::CaseInsensitive) == 0;
        hasContentType = hasContentType || name.compare("content-type", Qt::CaseInsensitive) == 0;
        // "Name;" is how the library sends a header with an empty value.
        list = curl_slist_append(list, (value.isEmpty() ? name + ';' : name + ": " + value).constData());
    }
    if (!hasAccept)
        list = curl_slist_append(list, "Accept:");
    if (!hasContentType)
        list = curl_slist_append(list, "Content-Type:");
    list = curl_slist_append(list, "Expect:");
    const std::unique_ptr<curl_slist, void (*)(curl_slist*)> ownedList(list, curl_slist_free_all);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);

    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, takeHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, takeBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, checkStop);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode result = curl_easy_perform(easy);
    const QString reason = QString::fromUtf8(error[0] ? error : curl_easy_strerror(result));
    switch (result) {
    case CURLE_OK:
        break;
    case CURLE_ABORTED_BY_CALLBACK:
        throw ExecutorError(u"Stopped on this Mac."_s, ErrorCode::cancelled);
    case CURLE_OPERATION_TIMEDOUT:
        throw ExecutorError(u"The website didn't answer in "_s + secondsText(request.timeout) + u'.', ErrorCode::failed);
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        if (!transfer.answered)
            throw ExecutorError(u"The website closed the connection before answering."_s, ErrorCode::failed);
        throw TransportError(reason);
    case CURLE_COULDNT_RESOLVE_HOST:
        throw TransportError(u"The website's address couldn't be found."_s);
    case CURLE_COULDNT_CONNECT:
        throw TransportError(u"The website couldn't be reached."_s);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
        TLSConfiguration::logRefusal(request.url.host(), reason);
        throw TransportError(reason, TransportError::Kind::other);
    default:
        throw TransportError(reason);
    }
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (status <= 0)
        throw ExecutorError(u"The website gave no answer."_s, ErrorCode::failed);
    return HTTPSending::Answer { int(status), std::move(transfer.headers), std::move(transfer.body), transfer.length };
}

} // namespace

NoRedirectSender::NoRedirectSender(StopToken stopToken)
    : m_stopToken(stopToken ? std::move(stopToken) : StopToken([] { return AgentControlGate::shared().stopToken(); }))
    , m_quitting(std::make_shared<std::atomic<bool>>(false))
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [quitting = m_quitting] { quitting->store(true); });
}

NoRedirectSender::~NoRedirectSender() = default;

QCoro::Task<HTTPSending::Answer> NoRedirectSender::send(HTTPRequest request, qint64 keep)
{
    auto transfer = std::make_shared<Transfer>();
    transfer->keep = keep;
    transfer->stop = m_stopToken();
    transfer->quitting = m_quitting;
    transfer->body.reserve(qsizetype(std::min<qint64>(keep, 64 * 1024)));
    // Named, not temporaries in the co_await: the compiler mishandles those.
    auto work = [request = std::move(request), transfer] { return perform(request, *transfer); };
    QCoro::Task<Answer> sending = Async::onOwnThread(std::move(work));
    Answer answer = co_await std::move(sending);
    co_return answer;
}

} // namespace tandrel
