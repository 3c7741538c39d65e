/*
 * Decides whether a job needs the guarded prompt and words its title. Password kinds qualify by
 * kind alone; a Home change qualifies only when its characteristic and value together mean
 * unlocking or opening.
 */
#include "DeviceBridge/Wording/GuardedPreview.h"

#include "DeviceBridge/Model/Args.h"
#include "DeviceBridge/Model/Job.h"

namespace tandrel {

std::optional<GuardedPreview> GuardedPreview::from(const Job& job, const QString& text,
    const std::optional<QString>& accessoryName)
{
    if (passwordKinds.contains(job.kind.rawValue))
        return GuardedPreview { QStringLiteral("Let your AI agent use a saved password"), text };
    if (job.kind != JobKind::homeSet)
        return std::nullopt;

    // 0 is the unlocked or open target state of locks and doors.
    const Args args(job);
    const auto characteristic = args.string(QStringLiteral("characteristic"));
    // Locking or closing gets no prompt from here: a lock target of 1 returns none, while 0 goes
    // on to the checks below.
    if (args.number(QStringLiteral("value")) != 0.0 || !characteristic)
        return std::nullopt;
    // With the name "Front Door" the title ends in "the Front Door"; without a name it ends in "a
    // door", for locks as well.
    const QString accessory = accessoryName ? QStringLiteral("the ") + *accessoryName : QStringLiteral("a door");
    if (*characteristic == u"lockTargetState" || *characteristic == u"targetLockMechanismState")
        return GuardedPreview { QStringLiteral("Let your AI agent unlock ") + accessory, text };
    if (*characteristic == u"targetDoorState")
        return GuardedPreview { QStringLiteral("Let your AI agent open ") + accessory, text };
    return std::nullopt;
}

} // namespace tandrel
