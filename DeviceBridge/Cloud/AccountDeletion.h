#pragma once

#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <variant>

namespace tandrel {

// The outcome of deleting the account: deleted, or refused while a subscription is still active.
struct AccountDeletion {
    struct Deleted {
        qint64 cancelledSubscriptions = 0;
        qint64 pendingCancellations = 0;
        bool operator==(const Deleted&) const = default;
    };
    struct CancelSubscriptionFirst {
        QString message; // the service's own text
        QUrl manageURL; // the service's account page
        bool operator==(const CancelSubscriptionFirst&) const = default;
    };

    std::variant<Deleted, CancelSubscriptionFirst> outcome;

    bool operator==(const AccountDeletion&) const = default;
};

} // namespace tandrel
