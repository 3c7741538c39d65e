#include "MacBridge/Keychain/NoRedirectSender.h"

#include "DeviceBridge/Cloud/TLSConfiguration.h"
#include "DeviceBridge/Model/ExecutorError.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

// Keeps no cookie: every answer's cookies are refused, so none is ever sent back.
class ForgetfulCookieJar : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
};

} // namespace

QCoro::Task<HTTPSending::Answer> NoRedirectSender::send(HTTPRequest request)
{
    // Qt adds Accept-Encoding, Accept-Language, User-Agent and Connection of its own when the caller
    // sets none; the caller's header of the same name replaces Qt's.
    // The session and its reply go when the event loop next turns: this runs inside the reply's own
    // finished signal.
    const std::unique_ptr<QNetworkAccessManager, void (*)(QNetworkAccessManager*)> network(
        new QNetworkAccessManager, [](QNetworkAccessManager* manager) { manager->deleteLater(); });
    network->setCookieJar(new ForgetfulCookieJar(network.get()));
    network->setCache(nullptr);
    network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);

    QNetworkRequest networkRequest(request.url);
    networkRequest.setSslConfiguration(TLSConfiguration::standard());
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    networkRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    networkRequest.setTransferTimeout(int(request.timeout.count()));
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);

    QNetworkReply* reply = request.body ? network->sendCustomRequest(networkRequest, request.method, *request.body)
                                        : network->sendCustomRequest(networkRequest, request.method);
    co_await reply;

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        if (reply->error() == QNetworkReply::NoError)
            throw ExecutorError(u"The website gave no answer."_s, ErrorCode::failed);
        if (reply->error() == QNetworkReply::SslHandshakeFailedError)
            TLSConfiguration::logRefusal(request.url.host(), reply->errorString());
        throw TransportError(reply->errorString());
    }
    Answer answer { status.toInt(), {}, reply->readAll() };
    for (const auto& [name, value] : reply->rawHeaderPairs()) {
        // Qt joins repeated Set-Cookie headers with a line feed and the others with ", ".
        const QString text = name.compare("set-cookie", Qt::CaseInsensitive) == 0
            ? QString::fromLatin1(value).replace(u'\n', u", "_s)
            : QString::fromLatin1(value);
        answer.headers.insert_or_assign(QString::fromLatin1(name), text);
    }
    co_return answer;
}

} // namespace tandrel
