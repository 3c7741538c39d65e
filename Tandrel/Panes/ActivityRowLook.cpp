/*
 * Turns a log entry's kind into the fixed symbol, tone and status word of its row. It keeps no
 * state, so equal kinds give looks that compare equal.
 */
#include "Tandrel/Panes/ActivityRowLook.h"

namespace tandrel {

ActivityRowLook ActivityRowLook::of(ActivityLog::Kind kind)
{
    using Kind = ActivityLog::Kind;
    switch (kind) {
    case Kind::action:
        return { QStringLiteral("bolt"), QStringLiteral("ok"), QStringLiteral("Done") };
    case Kind::approved:
        return { QStringLiteral("checkmark.seal"), QStringLiteral("ok"), QStringLiteral("Approved") };
    case Kind::declined:
        return { QStringLiteral("xmark"), QStringLiteral("neutral"), QStringLiteral("Declined") };
    case Kind::failed:
        return { QStringLiteral("exclamationmark.triangle"), QStringLiteral("danger"), QStringLiteral("Failed") };
    case Kind::setting:
        return { QStringLiteral("gearshape"), QStringLiteral("accent"), QStringLiteral("Setting") };
    // Pairing leaves the switch for the return below, so a value outside the named kinds gets a
    // look too.
    case Kind::pairing:
        break;
    }
    return { QStringLiteral("link"), QStringLiteral("accent"), QStringLiteral("Connection") };
}

} // namespace tandrel
