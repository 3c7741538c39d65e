/*
 * Reports arguments that were accepted but not applied, so a caller can tell that from success.
 * Each executor picks one of the name lists; given filters it against the job's arguments, and
 * annotate writes the outcome into the finished result.
 */
#include "DeviceBridge/Calendar/UnsupportedFields.h"

namespace tandrel::UnsupportedFields {

namespace {

bool isGiven(const JSONValue& value)
{
    // The comparison is true only for a real false: a value that is no boolean gives an empty
    // optional, which doesn't equal false.
    if (value.isNull() || value.boolValue() == false)
        return false;
    if (const auto* text = value.string())
        return !text->isEmpty();
    if (const auto* elements = value.array())
        return !elements->empty();
    return true;
}

} // namespace

const QStringList& reminders()
{
    // Built once on first use, so the returned reference stays valid while the process runs.
    static const QStringList names { QStringLiteral("urgent"), QStringLiteral("flagged"), QStringLiteral("flag"),
        QStringLiteral("tags"), QStringLiteral("subtasks"), QStringLiteral("early_reminder") };
    return names;
}

const QStringList& calendar()
{
    static const QStringList names { QStringLiteral("attendees"), QStringLiteral("invitees") };
    return names;
}

const QStringList& contacts()
{
    static const QStringList names { QStringLiteral("note"), QStringLiteral("image"), QStringLiteral("photo"),
        QStringLiteral("linked"), QStringLiteral("relations") };
    return names;
}

QStringList given(const QStringList& names, const JSONObject& args)
{
    QStringList found;
    for (const QString& name : names) {
        const auto value = args.find(name);
        if (value != args.end() && isGiven(value->second))
            found << name;
    }
    return found;
}

JSONValue annotate(JSONValue result, const JSONObject& args, const QStringList& list, const QString& route)
{
    // The pointer reaches into result itself, so the keys written through it are in what is
    // returned.
    auto* object = result.object();
    if (!object)
        return result;
    if (const QStringList names = given(list, args); !names.isEmpty()) {
        JSONArray texts;
        for (const QString& name : names)
            texts.emplace_back(name);
        (*object)[QStringLiteral("unsupported_fields")] = std::move(texts);
    }
    // These flags test for the key alone, not for a given value: {"flagged": false} adds
    // "flagged_applied" but doesn't list "flagged" as unsupported.
    if (args.contains(QStringLiteral("urgent")))
        (*object)[QStringLiteral("urgent_applied")] = false;
    if (args.contains(QStringLiteral("flagged")) || args.contains(QStringLiteral("flag")))
        (*object)[QStringLiteral("flagged_applied")] = false;
    (*object)[QStringLiteral("route")] = route;
    return result;
}

} // namespace tandrel::UnsupportedFields
