#pragma once

#include "DeviceBridge/Cloud/HTTPTransport.h"
#include "DeviceBridge/Model/Args.h"
#include "DeviceBridge/Pipeline/JobExecutor.h"
#include "MacBridge/Framework/MacDescribing.h"
#include "MacBridge/Keychain/KeychainAudit.h"
#include "MacBridge/Keychain/KeychainItemID.h"
#include "MacBridge/Keychain/PasswordGenerator.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace tandrel {

class ActionLogger;
class HTTPSending;
class KeychainStore;
class PasswordMatcher;
class PasswordExportPicking;
class SafariSigningIn;

// The seven keychain kinds: list the login keychain's password names, add, replace, delete and audit
// passwords, and (with the parts that come with them) use and fill them. The agent never sees a
// password. Unless a job is autonomous, unflagged and not held, the person confirms it with Touch
// ID or the Mac password first.
class KeychainExecutor : public JobExecutor, public MacDescribing {
public:
    using Authenticate = std::function<QCoro::Task<bool>(QString reason)>;

    struct Parts {
        std::shared_ptr<KeychainStore> store;
        std::shared_ptr<HTTPSending> sender;
        // Callable from any thread; true when the person confirmed.
        Authenticate authenticate;
        std::shared_ptr<ActionLogger> log;
        // The Keychain switch ("settings.keychain"), read afresh on every call; callable from any thread.
        std::function<bool()> isOn;
        // None: no sign-in can be filled.
        std::shared_ptr<SafariSigningIn> safari;
        // None: no Passwords export can be picked.
        std::shared_ptr<PasswordExportPicking> exports;
        // This app's "CFBundleIdentifier": its own items are out of reach.
        QString bundleIdentifier;
        // The breach check's range API, an https address ending in "/range/".
        QString rangeURL = QString::fromLatin1(KeychainAudit::defaultRangeURL);
        // The time the audit counts an item's age from.
        std::function<QDateTime()> now = &QDateTime::currentDateTimeUtc;
        PasswordGenerator::RandomBytes random = PasswordGenerator::systemRandom();
    };

    // The Safari tab a fill job is pinned to between its precheck and its run.
    struct FillTarget {
        qint64 window = 0;
        qint64 tab = 0;
        QString host;
        bool operator==(const FillTarget&) const = default;
    };

    // The one HTTPS request of a job that uses a password, checked against its item.
    struct Request {
        QUrl url;
        QString method;
        std::map<QString, QString> headers;
        std::optional<QString> body;
    };
    // Header names a request may not set (compared lower-cased and trimmed), besides every "proxy-" one.
    static const QStringList refusedRequestHeaders;
    // The response headers the agent is shown.
    static const QStringList shownResponseHeaders;

    static const QString capability;

    explicit KeychainExecutor(Parts parts);

    std::vector<JobKind> kinds() const override;
    QStringList capabilities() const override;
    QCoro::Task<JSONValue> run(const Job& job) override;
    QCoro::Task<void> precheck(const Job& job) override;
    QCoro::Task<bool> mustConfirm(const Job& job) override;
    QCoro::Task<QString> describe(const Job& job) override;
    QCoro::Task<std::optional<QString>> alwaysAllowKey(const Job& job) override;
    QCoro::Task<ApprovalDetail> approvalDetail(const Job& job) override;

    // The text-valued members of a header object; members of other types are dropped.
    static std::map<QString, QString> stringHeaders(const JSONValue* headers);
    // Where "{{secret}}" stands in a raw request object, for the person to read.
    static QString secretPlacement(const JSONObject& request);

    // The job's request, refused unless it may carry the item's password; reads no keychain.
    static Request request(const Args& args, const KeychainItemID& item);
    // The request to send, with the password and the account put in.
    static HTTPRequest urlRequest(const Request& request, const QByteArray& secret, const QString& account);
    // The bytes of an answer's body kept for the agent: what it is shown and, past that, enough to see
    // a password that the cut would split.
    static qint64 keptBody(const PasswordMatcher& password);
    // The answer for the agent, with every recognisable form of the password taken out: `body` is the
    // kept start of a body of `length` bytes.
    static JSONValue redactedAnswer(int status, const std::map<QString, QString>& headers, const QByteArray& body,
        qint64 length, const PasswordMatcher& password);

private:
    QString describeNow(const Job& job) const;
    // The item the argument "id" names; refuses a malformed id and a protected item.
    KeychainItemID item(const Args& args) const;
    // The password an add or update saves, and whether it was made up.
    std::pair<QByteArray, bool> newSecret(const Args& args) const;

    QCoro::Task<JSONValue> list(Args args);
    QCoro::Task<JSONValue> add(Args args);
    QCoro::Task<JSONValue> update(Args args);
    QCoro::Task<JSONValue> remove(Args args);
    QCoro::Task<JSONValue> audit(Args args);
    QCoro::Task<JSONValue> use(Args args);
    // The Safari tab a fill goes into, checked against the item: at precheck, and again at run.
    QCoro::Task<FillTarget> fillTarget(Args args);
    QCoro::Task<JSONValue> fill(Args args, QString jobId);
    void unpin(const QString& jobId);
    // The passwords of the login keychain that can be read without asking; the others are listed
    // as not checked.
    std::vector<KeychainAudit::Entry> keychainEntries(JSONArray& notChecked) const;

    Parts m_parts;
    QString m_makerPrefix;
    mutable std::mutex m_lock; // guards m_fillTargets, for single map operations only
    std::map<QString, FillTarget> m_fillTargets;
};

} // namespace tandrel
