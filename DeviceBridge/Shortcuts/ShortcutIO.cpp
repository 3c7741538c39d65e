#include "DeviceBridge/Shortcuts/ShortcutIO.h"

#include "DeviceBridge/Calendar/Route.h"
#include "DeviceBridge/Model/Args.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Model/PerceivedText.h"

#include <algorithm>
#include <cmath>

namespace tandrel::ShortcutIO {

std::optional<QString> inputText(const JSONObject& args)
{
    const auto input = args.find(QStringLiteral("input"));
    if (input == args.end() || input->second.isNull())
        return std::nullopt;
    const auto type = args.find(QStringLiteral("input_type"));
    const bool asJSON = type != args.end() && type->second.string() && *type->second.string() == u"json";
    const QString text = asJSON || !input->second.string() ? JSCompatibleJSON::stringify(input->second)
                                                           : *input->second.string();
    if (PerceivedText::count(text) > maxInput)
        throw ExecutorError(QStringLiteral("\"input\" is at most %1 characters.").arg(maxInput), ErrorCode::invalidInput);
    return text;
}

int timeout(const JSONObject& args)
{
    const auto seconds = Args(args).number(QStringLiteral("timeout_s"));
    if (!seconds)
        return defaultTimeout;
    return int(std::clamp(std::trunc(*seconds), double(minTimeout), double(maxTimeout)));
}

JSONValue result(const QString& name, const std::optional<QString>& output, const QDateTime& ranAt)
{
    JSONObject object { { QStringLiteral("shortcut"), name }, { QStringLiteral("name"), name },
        { QStringLiteral("ran_at"), Args::iso(ranAt) }, { QStringLiteral("route"), Route::shortcuts } };
    if (!output || output->isEmpty()) {
        object[QStringLiteral("output")] = jsonNull;
        object[QStringLiteral("output_type")] = QStringLiteral("none");
        object[QStringLiteral("output_truncated")] = false;
        return object;
    }
    const bool truncated = PerceivedText::count(*output) > maxOutput;
    object[QStringLiteral("output")] = truncated ? PerceivedText::prefix(*output, maxOutput) : *output;
    object[QStringLiteral("output_truncated")] = truncated;
    const auto json = truncated ? std::nullopt : jsonOutput(*output);
    object[QStringLiteral("output_type")] = json ? QStringLiteral("json") : QStringLiteral("text");
    if (json)
        object[QStringLiteral("output_json")] = *json;
    return object;
}

std::optional<JSONValue> jsonOutput(const QString& output)
{
    const QString trimmed = output.trimmed();
    if (!trimmed.startsWith(u'{') && !trimmed.startsWith(u'['))
        return std::nullopt;
    try {
        return JSONValue::parse(trimmed);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

} // namespace tandrel::ShortcutIO
