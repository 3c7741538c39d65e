/*
 * Builds the JSON answer to a shortcut listing from a plain list of names, and converts that list
 * to and from text for storage. answer joins the given names with fixed guidance and the starter
 * list, marking the starters already among the names. encode and decode are a pair: what one
 * writes, the other reads back in the same order.
 */
#include "DeviceBridge/Phone/ShortcutListAnswer.h"

#include "DeviceBridge/Model/JSCompatibleJSON.h"

using namespace Qt::Literals::StringLiterals;

namespace tandrel::ShortcutListAnswer {

const QString iPhoneLimit = u"On iPhone and iPad a shortcut starts only while the Tandrel app is on screen: right after the "
                            "person approves it is, and otherwise they get a “Tap to run” notification. A paired Mac runs "
                            "shortcuts any time, in the background."_s;

const std::vector<Starter>& starters()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<Starter> list {
        { u"Tandrel Open App"_s, u"the app's bundle identifier, for example com.apple.Music"_s, u"Opens that app (Shortcuts' Open App)."_s },
        { u"Tandrel Focus"_s, u"the Focus name, for example Do Not Disturb"_s, u"Turns that Focus on (Shortcuts' Set Focus)."_s },
    };
    return list;
}

QString addSteps(const QString& what)
{
    return u"To let an AI agent run "_s + what
        + u", the person adds its exact name (as the Shortcuts app shows it) in the Tandrel app: Settings, What your AI "
          "agent can use, Shortcuts, Add by name. iOS doesn't let apps see the person's shortcuts, so there is no list to "
          "pick from."_s;
}

JSONValue answer(const QStringList& names)
{
    JSONArray shortcuts;
    for (const QString& name : names)
        shortcuts.push_back(JSONObject { { u"name"_s, name } });
    JSONArray starting;
    for (const Starter& starter : starters()) {
        // The match is case-sensitive: with just “tandrel focus” among the names, Tandrel Focus
        // gets on_list false.
        starting.push_back(JSONObject { { u"name"_s, starter.name }, { u"input"_s, starter.input }, { u"does"_s, starter.does },
            { u"on_list"_s, names.contains(starter.name) } });
    }
    return JSONObject { { u"shortcuts"_s, std::move(shortcuts) }, { u"limit"_s, iPhoneLimit },
        { u"how_to_add"_s, addSteps(u"the shortcut"_s) }, { u"starters"_s, std::move(starting) } };
}

QString encode(const QStringList& names)
{
    return QString::fromUtf8(JSCompatibleJSON::utf8(JSONValue(JSONArray(names.begin(), names.end()))));
}

std::optional<QStringList> decode(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    std::optional<JSONValue> value;
    try {
        value = JSONValue::parse(text->toUtf8());
    } catch (...) {
        return std::nullopt;
    }
    // This points into value, which therefore has to stay alive until the loop ends.
    const JSONArray* array = value->array();
    if (!array)
        return std::nullopt;
    QStringList names;
    // One element that is not a string voids the whole list: ["A", 3] gives none rather than A
    // alone, while [] gives an empty list.
    for (const JSONValue& element : *array) {
        const QString* name = element.string();
        if (!name)
            return std::nullopt;
        names << *name;
    }
    return names;
}

} // namespace tandrel::ShortcutListAnswer
