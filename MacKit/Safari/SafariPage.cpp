#include "MacKit/Safari/SafariPage.h"

#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "MacKit/Safari/SafariResource.h"

using namespace Qt::Literals::StringLiterals;

namespace tandrel::SafariPage {

namespace {

// A text as a JavaScript expression: a JSON array of it and "[0]", so no character of it can end
// the literal early.
QString literal(const QString& text)
{
    return JSCompatibleJSON::stringify(JSONArray { text }) + u"[0]"_s;
}

// JSON allows U+2028 and U+2029 inside strings where older JavaScript ends the line.
QString escapeLineSeparators(QString json)
{
    return json.replace(QChar(0x2028), u"\\u2028"_s).replace(QChar(0x2029), u"\\u2029"_s);
}

} // namespace

const QString& script()
{
    static const QString text = safariResource(u"SafariPage.js"_s).trimmed();
    return text;
}

QString call(const QString& operation, const Arguments& arguments)
{
    JSONObject object;
    for (const auto& [key, value] : arguments)
        object.emplace(key, std::visit([](const auto& v) { return JSONValue(v); }, value));
    const QString argumentsJSON = escapeLineSeparators(JSCompatibleJSON::stringify(object));
    return u'(' + script() + u")("_s + escapeLineSeparators(literal(operation)) + u", "_s + argumentsJSON + u')';
}

QString wrap(const QString& agentScript, const std::optional<QString>& expectOrigin)
{
    QString text = u"(function () {\n"_s;
    if (expectOrigin)
        text += u"if (location.origin !== "_s + escapeLineSeparators(literal(*expectOrigin))
            + u") return JSON.stringify({ ok: false, error: \"That tab now shows a different site than the one approved, so nothing was run.\" });\n"_s;
    text += u"try {\nvar __td_r = (function () {\n"_s + agentScript
        + u"\n})();\nreturn JSON.stringify({ ok: true, value: __td_r === undefined ? null : __td_r });\n"
          u"} catch (e) {\n"
          u"return JSON.stringify({ ok: false, error: e !== null && e !== undefined && typeof e.message === \"string\" ? e.message : String(e) });\n"
          u"}\n})()"_s;
    return text;
}

} // namespace tandrel::SafariPage
