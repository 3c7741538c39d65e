#include "DeviceBridge/Siri/SiriCatalog.h"

#include "DeviceBridge/Model/JSONRecord.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

std::span<const WireName<CatalogKind>> wireNames(CatalogKind)
{
    static constexpr WireName<CatalogKind> names[] {
        { CatalogKind::device, u"device" },     { CatalogKind::speaker, u"speaker" },
        { CatalogKind::room, u"room" },         { CatalogKind::accessory, u"accessory" },
        { CatalogKind::scene, u"scene" },       { CatalogKind::tv, u"tv" },
        { CatalogKind::tvApp, u"tv_app" },      { CatalogKind::script, u"script" },
    };
    return names;
}

CatalogItem::CatalogItem(CatalogKind kind, const QString& key, QString name, std::optional<QString> detail,
                         std::optional<QString> ref, std::optional<QString> on, std::optional<bool> isThisDevice)
    : m_id(id(kind, key))
    , m_kind(kind)
    , m_name(std::move(name))
    , m_detail(std::move(detail))
    , m_ref(ref ? std::move(*ref) : m_name)
    , m_on(std::move(on))
    , m_isThisDevice(isThisDevice)
{
}

QString CatalogItem::id(CatalogKind kind, const QString& key)
{
    return toWire(kind) + u':' + key;
}

CatalogItem CatalogItem::fromJSON(const JSONValue& value)
{
    const JSONRecord record(value);
    CatalogItem item;
    item.m_id = record.required<QString>(u"id"_s);
    item.m_kind = record.required<CatalogKind>(u"kind"_s);
    item.m_name = record.required<QString>(u"name"_s);
    item.m_detail = record.optional<QString>(u"detail"_s);
    item.m_ref = record.required<QString>(u"ref"_s);
    item.m_on = record.optional<QString>(u"on"_s);
    item.m_isThisDevice = record.optional<bool>(u"isThisDevice"_s);
    return item;
}

JSONValue CatalogItem::toJSON() const
{
    JSONObject object {
        { u"id"_s, m_id },
        { u"kind"_s, toWire(m_kind) },
        { u"name"_s, m_name },
        { u"ref"_s, m_ref },
    };
    insertIfPresent(object, u"detail"_s, m_detail);
    insertIfPresent(object, u"on"_s, m_on);
    insertIfPresent(object, u"isThisDevice"_s, m_isThisDevice);
    return object;
}

SiriCatalog::SiriCatalog(std::vector<CatalogItem> items, double updatedAt)
    : m_updatedAt(updatedAt)
{
    QSet<QString> seen;
    for (CatalogItem& item : items) {
        if (!seen.contains(item.id())) {
            seen.insert(item.id());
            m_items.push_back(std::move(item));
        }
    }
}

std::vector<CatalogItem> SiriCatalog::items(CatalogKind kind) const
{
    std::vector<CatalogItem> found;
    std::copy_if(m_items.begin(), m_items.end(), std::back_inserter(found),
                 [kind](const CatalogItem& item) { return item.kind() == kind; });
    return found;
}

std::vector<CatalogItem> SiriCatalog::otherDevices() const
{
    std::vector<CatalogItem> found;
    std::copy_if(m_items.begin(), m_items.end(), std::back_inserter(found), [](const CatalogItem& item) {
        return item.kind() == CatalogKind::device && item.isThisDevice() != true;
    });
    return found;
}

const CatalogItem* SiriCatalog::item(const QString& id) const
{
    const auto found = std::find_if(m_items.begin(), m_items.end(), [&id](const CatalogItem& item) { return item.id() == id; });
    return found == m_items.end() ? nullptr : &*found;
}

namespace {

bool isWordBreak(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

} // namespace

QString SiriCatalog::fold(const QString& text)
{
    QList<uint> points = text.normalized(QString::NormalizationForm_D).toUcs4();
    points.removeIf([](uint point) {
        const auto category = QChar::category(point);
        return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing;
    });
    QString folded = QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size()).toCaseFolded();
    folded.replace(u'\u2019', u'\'').replace(u'\u2018', u'\'');

    QString joined;
    joined.reserve(folded.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i <= folded.size(); ++i) {
        if (i < folded.size() && !isWordBreak(folded[i]))
            continue;
        if (i > start) {
            if (!joined.isEmpty())
                joined += u' ';
            joined += QStringView(folded).sliced(start, i - start);
        }
        start = i + 1;
    }
    return joined;
}

std::vector<CatalogItem> SiriCatalog::matching(const QString& query, CatalogKind kind) const
{
    const QString q = fold(query);
    const std::vector<CatalogItem> candidates = items(kind);
    if (q.isEmpty())
        return candidates;

    const QStringList words = q.split(u' ');
    const std::function<bool(const QString&)> passes[] {
        [&q](const QString& name) { return name == q; },
        [&q](const QString& name) { return name.startsWith(q); },
        [&q](const QString& name) { return name.contains(q); },
        [&words](const QString& name) {
            return std::all_of(words.begin(), words.end(), [&name](const QString& word) { return name.contains(word); });
        },
    };
    for (const auto& pass : passes) {
        std::vector<CatalogItem> found;
        std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(found),
                     [&pass](const CatalogItem& item) { return pass(fold(item.name())); });
        if (!found.empty())
            return found;
    }
    return {};
}

namespace {

// A non-empty string under a key of an object element.
std::optional<QString> nonEmptyString(const JSONValue& element, const QString& key)
{
    const JSONValue* found = element.find(key);
    if (!found || !found->string() || found->string()->isEmpty())
        return std::nullopt;
    return *found->string();
}

std::optional<QString> stringAt(const JSONValue& element, const QString& key)
{
    const JSONValue* found = element.find(key);
    if (!found || !found->string())
        return std::nullopt;
    return *found->string();
}

// The names of a list answer: string elements, or objects with a "name" string; empty names skipped.
QStringList namesAt(const std::optional<JSONValue>& value, const QString& key)
{
    QStringList names;
    for (const JSONValue& element : SiriCatalog::listIn(value, key)) {
        const std::optional<QString> name = element.string() ? *element.string() : stringAt(element, u"name"_s);
        if (name && !name->isEmpty())
            names.append(*name);
    }
    return names;
}

QString platformWord(DevicePlatform platform)
{
    switch (platform) {
    case DevicePlatform::ios:
        return u"Phone"_s;
    case DevicePlatform::ipados:
        return u"Tablet"_s;
    case DevicePlatform::macos:
        return u"Computer"_s;
    case DevicePlatform::unknown:
        break;
    }
    return u"Device"_s;
}

// Accessories that guard a way in are never offered to Siri.
bool guardsAWayIn(const JSONValue& accessory)
{
    static const QStringList categories { u"lock"_s, u"garageDoorOpener"_s, u"securitySystem"_s, u"door"_s };
    const std::optional<QString> category = stringAt(accessory, u"category"_s);
    return category && categories.contains(*category);
}

// Only accessories that can be switched on and off are offered; one that reports no characteristics
// at all is given the benefit of the doubt.
bool switchable(const JSONValue& accessory)
{
    const JSONValue* characteristics = accessory.find(u"characteristics"_s);
    if (!characteristics || !characteristics->object())
        return true;
    return characteristics->object()->contains(u"powerState"_s);
}

void addHome(std::vector<CatalogItem>& items, const std::optional<JSONValue>& home, const std::optional<QString>& on)
{
    for (const JSONValue& house : SiriCatalog::listIn(home, u"homes"_s)) {
        if (!house.object())
            continue;
        QHash<QString, QString> roomNames;
        for (const JSONValue& room : SiriCatalog::listIn(house, u"rooms"_s)) {
            const auto id = stringAt(room, u"id"_s);
            const auto name = nonEmptyString(room, u"name"_s);
            if (!id || !name)
                continue;
            roomNames.insert(*id, *name);
            items.emplace_back(CatalogKind::room, *id, *name, u"Room"_s, *id, on);
        }
        for (const JSONValue& accessory : SiriCatalog::listIn(house, u"accessories"_s)) {
            const auto id = stringAt(accessory, u"id"_s);
            const auto name = nonEmptyString(accessory, u"name"_s);
            if (!id || !name || guardsAWayIn(accessory) || !switchable(accessory))
                continue;
            std::optional<QString> detail = stringAt(accessory, u"room"_s);
            if (detail)
                detail = roomNames.value(*detail, *detail);
            items.emplace_back(CatalogKind::accessory, *id, *name, detail, *id, on);
        }
        for (const JSONValue& scene : SiriCatalog::listIn(house, u"scenes"_s)) {
            const auto id = stringAt(scene, u"id"_s);
            const auto name = nonEmptyString(scene, u"name"_s);
            if (id && name)
                items.emplace_back(CatalogKind::scene, *id, *name, u"Home scene"_s, *id, on);
        }
    }
}

void addTVApps(std::vector<CatalogItem>& items, const SiriCatalog::TVApps& pair)
{
    for (const JSONValue& app : SiriCatalog::listIn(pair.apps, u"apps"_s)) {
        const auto name = nonEmptyString(app, u"name"_s);
        if (!name)
            continue;
        const QString appId = stringAt(app, u"id"_s).value_or(*name);
        items.emplace_back(CatalogKind::tvApp, pair.tv.toLower() + u'/' + appId, *name, pair.tv, appId, pair.tv);
    }
}

} // namespace

SiriCatalog SiriCatalog::build(const Parts& parts, double at)
{
    std::vector<CatalogItem> items;
    if (parts.devices) {
        for (const PairedDevice& device : parts.devices->devices) {
            const QString detail = platformWord(device.platform) + (device.hub ? u", home hub"_s : QString());
            const std::optional<bool> isThisDevice = device.id == parts.devices->selfID ? std::optional(true) : std::nullopt;
            items.emplace_back(CatalogKind::device, device.id, device.name, detail, device.id, std::nullopt, isThisDevice);
        }
    }
    for (const QString& name : namesAt(parts.speakers, u"speakers"_s))
        items.emplace_back(CatalogKind::speaker, name.toLower(), name, u"Speaker"_s, name, parts.speakersOn);
    addHome(items, parts.home, parts.homeOn);
    for (const QString& name : namesAt(parts.tvs, u"devices"_s))
        items.emplace_back(CatalogKind::tv, name.toLower(), name, u"TV box"_s, name);
    for (const TVApps& pair : parts.tvApps)
        addTVApps(items, pair);
    for (const QString& name : namesAt(parts.scripts, u"scripts"_s))
        items.emplace_back(CatalogKind::script, name.toLower(), name, u"Saved script"_s, name, parts.scriptsOn);
    return SiriCatalog(std::move(items), at);
}

JSONArray SiriCatalog::listIn(const std::optional<JSONValue>& answer, const QString& key)
{
    if (!answer)
        return {};
    if (const JSONArray* elements = answer->array())
        return *elements;
    if (const JSONValue* inner = answer->find(key)) {
        if (const JSONArray* elements = inner->array())
            return *elements;
    }
    return {};
}

SiriCatalog SiriCatalog::fromJSON(const JSONValue& value)
{
    const JSONRecord record(value);
    return SiriCatalog(record.required<std::vector<CatalogItem>>(u"items"_s), record.required<double>(u"updatedAt"_s));
}

JSONValue SiriCatalog::toJSON() const
{
    return JSONObject { { u"items"_s, encodeJSON(m_items) }, { u"updatedAt"_s, m_updatedAt } };
}

} // namespace tandrel
