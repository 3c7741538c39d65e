/*
 * Weighs a job's own flags, its kind's rule and the hard-tap test first, and turns to remembered
 * allowances only when those still call for a question. Rules and allowance end times sit in two
 * hashes under one non-recursive lock. Each helper takes that lock for its own short step, so
 * verdict does not hold it while calling rule, isAllowedForAWhile or the store.
 */
#include "DeviceBridge/Pipeline/ApprovalPolicy.h"

#include "DeviceBridge/Home/HomeCharacteristics.h"
#include "DeviceBridge/Model/KindCatalog.h"

namespace tandrel {

ApprovalPolicy::ApprovalPolicy(std::shared_ptr<AlwaysAllowStore> alwaysAllowed, Rules rules, Clock now)
    : m_alwaysAllowed(std::move(alwaysAllowed))
    , m_now(std::move(now))
    , m_rules(std::move(rules))
{
}

const ApprovalPolicy::Rules& ApprovalPolicy::defaultRules()
{
    static const Rules rules {
        { JobKind::homeList, ApprovalRule::serverFlag() },
        { JobKind::shortcutList, ApprovalRule::serverFlag() },
        { JobKind::homeSet, ApprovalRule::serverFlag() },
        { JobKind::homeScene, ApprovalRule::alwaysAskRule() },
        { JobKind::homeTV, ApprovalRule::serverFlag() },
        { JobKind::shortcutRun, ApprovalRule::askUnlessAlwaysAllowed() },
    };
    return rules;
}

const QSet<QString>& ApprovalPolicy::hardTapKinds()
{
    static const QSet<QString> kinds = KindCatalog::texts(KindCatalog::hardTap);
    return kinds;
}

const QSet<QString>& ApprovalPolicy::doorCharacteristics()
{
    static const QSet<QString> names {
        "lockTargetState", "targetDoorState", "securitySystemTargetState", "targetLockMechanismState",
    };
    return names;
}

ApprovalRule ApprovalPolicy::rule(const JobKind& kind) const
{
    std::lock_guard guard(m_lock);
    return m_rules.value(kind, ApprovalRule::alwaysAskRule());
}

void ApprovalPolicy::setRule(const ApprovalRule& rule, const JobKind& kind)
{
    std::lock_guard guard(m_lock);
    m_rules.insert(kind, rule);
}

ApprovalVerdict ApprovalPolicy::verdict(
    const Job& job, bool deviceForcesConfirm, const std::optional<QString>& alwaysAllowKey)
{
    // A decision already on the job settles it: an approved job runs even when the executor
    // insists on confirmation.
    if (job.approval)
        return job.approval->decision == Approval::Decision::approved ? ApprovalVerdict::run : ApprovalVerdict::declined;
    if (job.isHeld())
        return ApprovalVerdict::ask;
    // An unset autonomous flag counts as false. A needsConfirm flag or a kind starting with
    // "health." sends the job on to the checks below.
    if (job.autonomous.value_or(false) && !job.needsConfirm && !keepsItsTap(job))
        return ApprovalVerdict::run;

    const ApprovalRule kindRule = rule(job.kind);
    const bool hardTap = isHardTap(job);
    // Nothing asks for confirmation here except possibly a hard tap: under the default serverFlag
    // rule, an unflagged homeSet on lockTargetState still asks.
    if (!job.needsConfirm && !kindRule.alwaysAsk && !deviceForcesConfirm)
        return hardTap ? ApprovalVerdict::ask : ApprovalVerdict::run;
    // Comes before the allowances, so a remembered one cannot let a hard-tap job past this point.
    if (hardTap)
        return ApprovalVerdict::ask;
    if (alwaysAllowKey && !deviceForcesConfirm) {
        if (kindRule.allowsAlwaysAllow && m_alwaysAllowed->contains(job.kind, *alwaysAllowKey))
            return ApprovalVerdict::run;
        if (kindRule.allowWindow && isAllowedForAWhile(job.kind, *alwaysAllowKey))
            return ApprovalVerdict::run;
    }
    return ApprovalVerdict::ask;
}

bool ApprovalPolicy::mayOfferAlwaysAllow(
    const Job& job, bool deviceForcesConfirm, const std::optional<QString>& alwaysAllowKey) const
{
    if (job.isHeld())
        return false;
    const ApprovalRule kindRule = rule(job.kind);
    return alwaysAllowKey && !deviceForcesConfirm && (kindRule.allowsAlwaysAllow || kindRule.allowWindow);
}

void ApprovalPolicy::allowForAWhile(const JobKind& kind, const QString& key)
{
    const ApprovalRule kindRule = rule(kind); // takes the lock itself: it is not re-entrant
    if (!kindRule.allowWindow)
        return;
    // With the clock at 1000 and a window of 600 the entry ends at 1600. The insert replaces an
    // earlier end, so a repeated grant counts from now.
    const double until = m_now() + *kindRule.allowWindow;
    std::lock_guard guard(m_lock);
    m_allowedUntil.insert(AlwaysAllowStore::combinedKey(kind, key), until);
}

bool ApprovalPolicy::isAllowedForAWhile(const JobKind& kind, const QString& key)
{
    const QString combined = AlwaysAllowStore::combinedKey(kind, key);
    std::lock_guard guard(m_lock);
    const auto found = m_allowedUntil.constFind(combined);
    if (found == m_allowedUntil.constEnd())
        return false;
    // The end itself lies outside the window: an end of 1600 still holds at 1599 and has expired
    // at 1600. The clock runs under the lock here, so it must not call back into this policy.
    if (*found > m_now())
        return true;
    m_allowedUntil.remove(combined);
    return false;
}

void ApprovalPolicy::endAllowances()
{
    std::lock_guard guard(m_lock);
    m_allowedUntil.clear();
}

bool ApprovalPolicy::keepsItsTap(const Job& job)
{
    return job.kind.rawValue.startsWith(u"health.");
}

bool ApprovalPolicy::isHardTap(const Job& job)
{
    const QString& kind = job.kind.rawValue;
    if (hardTapKinds().contains(kind) || kind.startsWith(u"keychain.") || kind.startsWith(u"wallet."))
        return true;
    if (job.kind != JobKind::homeSet)
        return false;
    const auto found = job.args.find(QStringLiteral("characteristic"));
    // A missing or non-text characteristic becomes an empty QString, which the two lookups below
    // then judge like any other name.
    const QString characteristic = found != job.args.end() && found->second.isString() ? *found->second.string() : QString();
    return doorCharacteristics().contains(characteristic) || HomeCharacteristics::asksByDefault(characteristic);
}

} // namespace tandrel
