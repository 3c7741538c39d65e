#pragma once

#include "DeviceBridge/Model/Job.h"
#include "DeviceBridge/Pipeline/AlwaysAllowStore.h"
#include "DeviceBridge/Pipeline/ApprovalRule.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace tandrel {

// Decides for each job whether it runs, must wait for a person's approval, or was declined: from the
// job's flags, the kind's rule, the hard-tap list, the executor's insistence and the remembered
// allowances. May be called from any thread.
class ApprovalPolicy {
public:
    using Rules = QHash<JobKind, ApprovalRule>;
    // Seconds since 1970; callable from any thread.
    using Clock = std::function<double()>;

    ApprovalPolicy(std::shared_ptr<AlwaysAllowStore> alwaysAllowed, Rules rules, Clock now);

    static const Rules& defaultRules();
    static const QSet<QString>& hardTapKinds();
    static const QSet<QString>& doorCharacteristics();

    // A kind without a rule always asks.
    ApprovalRule rule(const JobKind& kind) const;
    void setRule(const ApprovalRule& rule, const JobKind& kind);

    // Drops an allowance it finds expired.
    ApprovalVerdict verdict(const Job& job, bool deviceForcesConfirm, const std::optional<QString>& alwaysAllowKey);
    bool mayOfferAlwaysAllow(const Job& job, bool deviceForcesConfirm, const std::optional<QString>& alwaysAllowKey) const;

    // Starts (or restarts) the kind's allowance window for the key; nothing when its rule has none.
    void allowForAWhile(const JobKind& kind, const QString& key);
    bool isAllowedForAWhile(const JobKind& kind, const QString& key);
    void endAllowances();

    static bool keepsItsTap(const Job& job);
    static bool isHardTap(const Job& job);

private:
    std::shared_ptr<AlwaysAllowStore> m_alwaysAllowed;
    Clock m_now;
    mutable std::mutex m_lock;
    Rules m_rules;
    QHash<QString, double> m_allowedUntil;
};

} // namespace tandrel
