#pragma once

#include "DeviceBridge/Cloud/AccountDeletion.h"
#include "DeviceBridge/Cloud/AccountPairing.h"
#include "DeviceBridge/Cloud/AppAccount.h"
#include "DeviceBridge/Cloud/ConnectApproval.h"
#include "DeviceBridge/Cloud/ConnectRequest.h"
#include "DeviceBridge/Cloud/ExistingAccountPairing.h"
#include "DeviceBridge/Cloud/HTTPTransport.h"
#include "DeviceBridge/Cloud/PasskeyAssertion.h"
#include "DeviceBridge/Cloud/PasskeyOptions.h"
#include "DeviceBridge/Cloud/PasskeyRegistration.h"
#include "DeviceBridge/Cloud/TokenStore.h"
#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Model/PairedDevice.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace tandrel {

// The client of the account side of the service ("/app/v1/"): passkey sessions, pairing this
// device from a sign-in, account deletion and the connect requests of AI clients. It keeps the
// session token in a store of its own and saves a device token it is issued into the store the
// device client reads, so a device paired here is paired for the device client too. A value: copies
// share the transport and the stores, and a call may outlive the copy it was made on.
class AppConnectAPI {
public:
    // This device as it asks to be paired.
    struct Device {
        QString name;
        DevicePlatform platform = DevicePlatform::unknown;
    };
    struct Session {
        AppAccount account;
        bool canReuseICloud = false;
        bool operator==(const Session&) const = default;
    };
    // The passkey ceremony of the caller: an assertion, none when the person has no passkey to
    // offer, or a failure.
    using SignIn = std::function<QCoro::Task<std::optional<PasskeyAssertion>>(PasskeyOptions)>;

    AppConnectAPI(QUrl baseURL, std::shared_ptr<HTTPTransport> transport, std::shared_ptr<TokenStore> session,
        std::shared_ptr<TokenStore> deviceTokens);

    const QUrl& baseURL() const { return m_baseURL; }

    // Whether a non-empty session token is stored; a store that fails counts as signed out.
    bool isSignedIn() const;

    QCoro::Task<PasskeyOptions> sessionOptions(bool create) const;
    QCoro::Task<Session> signIn(PasskeyOptions options, PasskeyAssertion assertion) const;
    QCoro::Task<Session> registerPasskey(PasskeyOptions options, PasskeyRegistration registration) const;
    // An assertion is preferred when both answers are given.
    QCoro::Task<AccountPairing> signInAndPair(PasskeyOptions options, std::optional<PasskeyAssertion> assertion,
        std::optional<PasskeyRegistration> registration, Device as) const;
    // Fetches sign-in options, runs the ceremony once with them, and pairs with its assertion.
    QCoro::Task<ExistingAccountPairing> pairWithExistingAccount(Device as, SignIn ceremony) const;
    // Ends the session here whatever the service says; never fails.
    QCoro::Task<void> signOut() const;
    QCoro::Task<PasskeyOptions> deleteAccountOptions() const;
    QCoro::Task<AccountDeletion> deleteAccount(PasskeyOptions options, PasskeyAssertion assertion) const;

    // 22 characters of the URL-safe Base64 alphabet: the only text that goes into a request path.
    static bool isRequestID(const QString& text);
    // None when the service no longer has the request.
    QCoro::Task<std::optional<ConnectRequest>> request(QString id) const;
    QCoro::Task<PasskeyOptions> approvalOptions(QString id) const;
    // pairAs asks to pair this device with the account in the same step; deviceName is sent only
    // without it.
    QCoro::Task<ConnectApproval> approve(QString id, PasskeyOptions options, PasskeyAssertion assertion,
        std::optional<Device> pairAs, std::optional<QString> deviceName) const;
    QCoro::Task<void> decline(QString id) const;

    // Reads a service's options answer: {"mode": "get" or "create", "publicKey": ...}.
    static PasskeyOptions decodeOptions(const QByteArray& body);

private:
    QCoro::Task<QByteArray> send(QByteArray method, QString path, std::optional<JSONValue> body, bool authorised) const;
    QCoro::Task<Session> openSession(PasskeyOptions options, JSONValue credential) const;
    static JSONObject passkeyAnswer(const PasskeyOptions& options, JSONValue credential);
    static void checkRequestID(const QString& id);

    QUrl m_baseURL;
    std::shared_ptr<HTTPTransport> m_transport;
    std::shared_ptr<TokenStore> m_session;
    std::shared_ptr<TokenStore> m_deviceTokens;
};

} // namespace tandrel
