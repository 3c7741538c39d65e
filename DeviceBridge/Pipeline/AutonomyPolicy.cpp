#include "DeviceBridge/Pipeline/AutonomyPolicy.h"

#include "DeviceBridge/Model/JSONRecord.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

// The field's value, or none when it is missing or does not decode as T.
template <typename T>
std::optional<T> lenient(const JSONRecord& record, const QString& key)
{
    try {
        return record.optional<T>(key);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

} // namespace

AutonomyPolicy AutonomyPolicy::fromJSON(const JSONValue& value)
{
    const JSONRecord record(value);
    AutonomyPolicy policy;
    policy.v = lenient<qint64>(record, u"v"_s).value_or(1);
    if (const auto levels = lenient<JSONObject>(record, u"levels"_s)) {
        // An object of texts; one value that is not a text spoils the whole field.
        const bool allTexts = std::all_of(levels->begin(), levels->end(),
            [](const auto& entry) { return entry.second.isString(); });
        for (const auto& [category, level] : allTexts ? *levels : JSONObject {}) {
            if (const auto known = fromWire<AutonomyLevel>(*level.string()))
                policy.levels.emplace(category, *known);
        }
    }
    policy.alwaysAllow = lenient<QStringList>(record, u"alwaysAllow"_s).value_or(QStringList());
    policy.updatedAt = lenient<double>(record, u"updatedAt"_s);
    return policy;
}

JSONValue AutonomyPolicy::toJSON() const
{
    JSONObject levelTexts;
    for (const auto& [category, level] : levels)
        levelTexts.emplace(category, toWire(level));
    JSONObject object {
        { u"v"_s, v },
        { u"levels"_s, levelTexts },
        { u"alwaysAllow"_s, encodeJSON(alwaysAllow) },
    };
    insertIfPresent(object, u"updatedAt"_s, updatedAt);
    return object;
}

} // namespace tandrel
