/*
 * Builds a JSON object with one boolean per named flag.
 */
#include "MacKit/Actions/JSONValues.h"

namespace tandrel {

JSONValue jsonValue(const std::map<QString, bool>& flags)
{
    JSONObject object;
    for (const auto& [name, on] : flags)
        object.emplace(name, on);
    return object;
}

} // namespace tandrel
