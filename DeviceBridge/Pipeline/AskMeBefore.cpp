/*
 * Supplies the wording of the autonomy choice and picks the entry to show as selected. The list
 * offers three of the four levels, so shown and note both fold full into sends; a new level needs
 * a place in all three.
 */
#include "DeviceBridge/Pipeline/AskMeBefore.h"

#include "DeviceBridge/Pipeline/StandingOrders.h"

namespace tandrel {

const QList<AskMeBefore::Choice>& AskMeBefore::choices()
{
    static const QList<Choice> list {
        { AutonomyLevel::sends, QStringLiteral("Nothing else") },
        { AutonomyLevel::sensitive, QStringLiteral("Sensitive actions") },
        { AutonomyLevel::all, QStringLiteral("Every change") },
    };
    return list;
}

QString AskMeBefore::note(AutonomyLevel level)
{
    switch (level) {
    case AutonomyLevel::sensitive:
        return QStringLiteral("Sending, deleting and changes in your home ask you. Everything else runs without asking.");
    case AutonomyLevel::all:
        return QStringLiteral("Changes ask you first. Reading never does.");
    // Both levels leave the switch for the shared text below. Without a default label, a compiler
    // can warn when a new level is not handled.
    case AutonomyLevel::full:
    case AutonomyLevel::sends:
        break;
    }
    return QStringLiteral("Everything else runs without asking.");
}

std::optional<QString> AskMeBefore::alwaysNote(bool health, bool wallet)
{
    if (health && wallet)
        return QStringLiteral("Apple Health entries and Wallet actions always ask.");
    if (health)
        return QStringLiteral("Apple Health entries always ask.");
    if (wallet)
        return QStringLiteral("Wallet actions always ask.");
    return std::nullopt;
}

AutonomyLevel AskMeBefore::shown(const StandingOrders& orders)
{
    // Orders without a common level fall back to the catalog's default, which may itself be full,
    // so the folding below has to come after the fallback.
    const AutonomyLevel level = orders.askLevel().value_or(orders.catalog().defaultLevel);
    return level == AutonomyLevel::full ? AutonomyLevel::sends : level;
}

} // namespace tandrel
