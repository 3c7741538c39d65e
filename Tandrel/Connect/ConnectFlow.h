#pragma once

#include "DeviceBridge/Cloud/AppConnectAPI.h"
#include "Platform/PasskeyCeremony.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace tandrel {

class ActivityLog;
class BridgeGlue;

// Where a step of the connect flow left the request.
struct ConnectOutcome {
    enum class Case {
        // The request, to show with the account it asks for.
        waiting,
        // The service no longer has it.
        gone,
        // `text` says why; the request stays as it was.
        failed,
        // The person closed the passkey sheet.
        cancelled,
        connected,
        declined,
    };

    Case outcome = Case::failed;
    std::optional<ConnectRequest> request;
    QString account;
    QString text;
    std::optional<ConnectApproval> approval;
};

// An AI client's request to connect to the person's account, reached by a connect link: read from the
// link, shown once the account is signed in, then approved with a passkey (which pairs this Mac too
// while it is not paired) or declined. The steps answer what happened and never throw; a window shows
// them. Nothing is approved without the person's passkey.
class ConnectFlow : public QObject {
    Q_OBJECT
public:
    static inline const QString appScheme = QStringLiteral("tandrelmac");

    struct Parts {
        // None without a service address: every step then fails saying so.
        std::optional<AppConnectAPI> account;
        std::shared_ptr<PasskeyCeremony> passkeys;
        // The hosts whose https connect links are ours.
        QStringList hosts;
        QString appName;
        std::shared_ptr<ActivityLog> log;
        BridgeGlue* bridge = nullptr;
        // The name this Mac goes by.
        std::function<QString()> deviceName;
    };

    explicit ConnectFlow(Parts parts, QObject* parent = nullptr);

    // Takes a connect link: keeps its request id and announces it. False for any other link.
    bool take(const QUrl& link);
    // The id of the last link taken; empty before one.
    const QString& requestID() const { return m_requestID; }

    // Signs in first when the account is not, then fetches the request.
    QCoro::Task<ConnectOutcome> load(QString id);
    QCoro::Task<ConnectOutcome> approve(QString id, ConnectRequest request);
    QCoro::Task<ConnectOutcome> decline(QString id, ConnectRequest request);

signals:
    void requested(const QString& id);

private:
    std::optional<ConnectOutcome> notConfigured() const;
    // The platform's sheet over the options; throws what it throws.
    static QCoro::Task<PasskeyAssertion> assertion(std::shared_ptr<PasskeyCeremony> passkeys, PasskeyOptions options);
    // A failure as the person reads it.
    static ConnectOutcome failure(const std::exception_ptr& error, const QString& appName);

    Parts m_parts;
    // The signed-in account's name, once signed in during this run.
    QString m_accountName;
    QString m_requestID;
};

} // namespace tandrel
