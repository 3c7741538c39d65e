/*
 * Remembers the origins where agent scripts ran, in a set that mirrors a JSON array of strings on
 * disk. The constructor loads the file, add() rewrites it whole and holdsHost() answers from
 * memory alone. Without a path the file steps are skipped.
 */
#include "MacKit/Safari/ScriptedOrigins.h"

#include "DeviceBridge/Files/PrivateFile.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Model/JSONValue.h"

#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

const QString ScriptedOrigins::fileName = u"scripted-sites.json"_s;

ScriptedOrigins::ScriptedOrigins(QString path)
    : m_path(std::move(path))
{
    if (m_path.isEmpty())
        return;
    try {
        PrivateFile::read(m_path, u"the record of sites where agent scripts ran"_s, [this](QByteArrayView content) {
            const JSONValue document = JSONValue::parse(content);
            const JSONArray* origins = document.array();
            if (!origins)
                throw DecodingError(u"the record is not a JSON array"_s);
            // An item that is not a string is passed over, and the rest still count.
            for (const JSONValue& origin : *origins)
                if (const QString* text = origin.string())
                    m_origins.insert(*text);
        });
    } catch (const PrivateFile::Error&) {
        // Set aside with its log line; the record starts again from what runs next.
    }
}

void ScriptedOrigins::add(const QString& origin)
{
    const QString key = origin.toLower();
    const std::lock_guard lock(m_lock);
    // A known origin needs no second write, because it stays in the set only once its write has
    // succeeded.
    if (!m_origins.insert(key).second || m_path.isEmpty())
        return;
    JSONArray origins;
    for (const QString& known : m_origins)
        origins.push_back(known);
    // The origin must leave the set again when the write fails; otherwise the next add() would
    // find it there and return as if it were on disk.
    try {
        PrivateFile::write(m_path, JSCompatibleJSON::utf8(JSONValue(std::move(origins))));
    } catch (...) {
        // Only what is on disk outlives this run.
        m_origins.erase(key);
        throw;
    }
}

bool ScriptedOrigins::holdsHost(const QString& host) const
{
    const QString wanted = host.toLower();
    const std::lock_guard lock(m_lock);
    for (const QString& origin : m_origins)
        if (QUrl(origin).host() == wanted)
            return true;
    return false;
}

} // namespace tandrel
