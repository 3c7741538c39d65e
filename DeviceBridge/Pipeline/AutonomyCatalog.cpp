/*
 * Decodes the service's autonomy settings field by field and answers lookups on the result.
 * Decoding runs top down, with each nested type reading its own object. The lookups scan the
 * decoded lists on each call and cache nothing, so they follow later changes to the fields.
 */
#include "DeviceBridge/Pipeline/AutonomyCatalog.h"

#include "DeviceBridge/Model/JSONRecord.h"
#include "DeviceBridge/Pipeline/ApprovalPolicy.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

AutonomyCatalog::Choice AutonomyCatalog::Choice::fromJSON(const JSONValue& value)
{
    const JSONRecord record(value);
    return { record.required<QString>(u"id"_s), record.required<QString>(u"label"_s) };
}

AutonomyCatalog::Action AutonomyCatalog::Action::fromJSON(const JSONValue& value)
{
    const JSONRecord record(value);
    // Filled by position, so the order must match the struct's members. All three are texts, and a
    // swapped pair would still compile.
    return {
        record.required<QString>(u"id"_s),
        record.required<QString>(u"category"_s),
        record.required<QString>(u"label"_s),
    };
}

AutonomyCatalog::AlwaysAsk AutonomyCatalog::AlwaysAsk::fromJSON(const JSONValue& value)
{
    const JSONRecord record(value);
    return { record.required<QStringList>(u"kinds"_s), record.required<QStringList>(u"homeCharacteristics"_s) };
}

AutonomyCatalog AutonomyCatalog::fromJSON(const JSONValue& value)
{
    const JSONRecord record(value);
    // Also positional: levels and categories share one type, so the compiler would not notice if
    // they changed places.
    return {
        record.required<AutonomyPolicy>(u"policy"_s),
        record.required<QList<Choice>>(u"levels"_s),
        record.required<AutonomyLevel>(u"defaultLevel"_s),
        record.required<QList<Choice>>(u"categories"_s),
        record.required<QList<Action>>(u"allowable"_s),
        record.required<AlwaysAsk>(u"alwaysAsk"_s),
    };
}

QList<AutonomyCatalog::Action> AutonomyCatalog::offerable() const
{
    QList<Action> offered;
    for (const auto& action : allowable) {
        // Filters on the device as well as by the service's own list: with allowable ids a, b and
        // keychain.c, and b among the always-ask kinds, only a is left if neither a nor b is a
        // hard-tap kind.
        if (alwaysAsk.kinds.contains(action.id) || ApprovalPolicy::hardTapKinds().contains(action.id)
            || action.id.startsWith(u"keychain."))
            continue;
        offered.append(action);
    }
    return offered;
}

bool AutonomyCatalog::isOfferable(const QString& id) const
{
    // Kept in a local because begin and end must come from the same list; each offerable call
    // builds a new one.
    const auto offered = offerable();
    return std::any_of(offered.begin(), offered.end(), [&](const Action& action) { return action.id == id; });
}

bool AutonomyCatalog::isAllowable(const QString& id) const
{
    return std::any_of(allowable.begin(), allowable.end(), [&](const Action& action) { return action.id == id; });
}

bool AutonomyCatalog::hasCategory(const QString& id) const
{
    return std::any_of(categories.begin(), categories.end(), [&](const Choice& category) { return category.id == id; });
}

AutonomyLevel AutonomyCatalog::level(const QString& category) const
{
    const auto found = policy.levels.find(category);
    // A category the catalog does not list also gets the default; use hasCategory to tell the two
    // cases apart.
    return found == policy.levels.end() ? defaultLevel : found->second;
}

} // namespace tandrel
