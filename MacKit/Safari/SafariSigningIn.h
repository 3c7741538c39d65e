#pragma once

#include "DeviceBridge/Model/JSONValue.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace tandrel {

// What a sign-in fill into a Safari tab did.
struct SafariSignInFill {
    QString host; // as the page reported it
    bool filledAccount = false;
    bool filledPassword = false;

    bool operator==(const SafariSignInFill&) const = default;
    static SafariSignInFill fromJSON(const JSONValue& value);
    JSONValue toJSON() const;
};

// Safari as the keychain's sign-in fill uses it: which tab, what it shows, whether the site guard
// refuses it, and the fill itself. The password never reaches the AI agent.
class SafariSigningIn {
public:
    struct Tab {
        qint64 window = 0; // Safari's window identifier
        qint64 tab = 0;    // from 1
        bool operator==(const Tab&) const = default;
    };

    virtual ~SafariSigningIn() = default;

    // The current tab of Safari's first window.
    virtual QCoro::Task<Tab> frontTab() = 0;
    virtual QCoro::Task<QString> tabURL(qint64 window, qint64 tab) = 0;
    // The site guard's sentence for the address, or none.
    virtual std::optional<QString> refusal(const QString& url) const = 0;
    // Why no saved password is filled on any of the hosts, or none: the agent ran its own script
    // on one of them.
    virtual std::optional<QString> fillRefusal(const QStringList& hosts) const = 0;
    virtual QCoro::Task<SafariSignInFill> fillSignIn(qint64 window, qint64 tab, QStringList hosts, QString account,
        QByteArray secret) = 0;
};

} // namespace tandrel
