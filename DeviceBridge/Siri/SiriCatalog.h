#pragma once

#include "DeviceBridge/Cloud/DeviceList.h"
#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Model/WireEnum.h"

#include <QString>

#include <optional>
#include <vector>

namespace tandrel {

// What a catalogue entry is; its wire text is also the prefix of the entry's id.
enum class CatalogKind { device, speaker, room, accessory, scene, tv, tvApp, script };

std::span<const WireName<CatalogKind>> wireNames(CatalogKind);

// One thing the person can name to Siri.
class CatalogItem {
public:
    // The id is the kind's wire text, ":" and the key; without a ref the name is the ref.
    CatalogItem(CatalogKind kind, const QString& key, QString name, std::optional<QString> detail = std::nullopt,
                std::optional<QString> ref = std::nullopt, std::optional<QString> on = std::nullopt,
                std::optional<bool> isThisDevice = std::nullopt);

    static QString id(CatalogKind kind, const QString& key);

    const QString& id() const { return m_id; }
    CatalogKind kind() const { return m_kind; }
    // What the person says and Siri shows.
    const QString& name() const { return m_name; }
    const std::optional<QString>& detail() const { return m_detail; }
    // A device id, a Home id, a speaker, TV or script name, or an app id.
    const QString& ref() const { return m_ref; }
    // The paired device that reported the entry, or for a TV app the name of its TV.
    const std::optional<QString>& on() const { return m_on; }
    const std::optional<bool>& isThisDevice() const { return m_isThisDevice; }

    bool operator==(const CatalogItem&) const = default;
    static CatalogItem fromJSON(const JSONValue& value);
    JSONValue toJSON() const;

private:
    CatalogItem() = default;

    QString m_id;
    CatalogKind m_kind = CatalogKind::device;
    QString m_name;
    std::optional<QString> m_detail;
    QString m_ref;
    std::optional<QString> m_on;
    std::optional<bool> m_isThisDevice;
};

// The iPhone's catalogue of nameable things, made in one go from the answers of the other devices.
class SiriCatalog {
public:
    // An Apple TV's name and the answer to its app list.
    struct TVApps {
        QString tv;
        JSONValue apps;
    };

    // The raw answers the catalogue is built from; any of them may be missing.
    struct Parts {
        std::optional<DeviceList> devices;
        std::optional<JSONValue> speakers;
        std::optional<QString> speakersOn;
        std::optional<JSONValue> home;
        std::optional<QString> homeOn;
        std::optional<JSONValue> tvs;
        std::vector<TVApps> tvApps;
        std::optional<JSONValue> scripts;
        std::optional<QString> scriptsOn;
    };

    // Of entries with the same id, only the first is kept.
    SiriCatalog(std::vector<CatalogItem> items, double updatedAt);

    const std::vector<CatalogItem>& items() const { return m_items; }
    double updatedAt() const { return m_updatedAt; }

    // The entries of one kind, in catalogue order.
    std::vector<CatalogItem> items(CatalogKind kind) const;
    // The devices other than the one holding the catalogue.
    std::vector<CatalogItem> otherDevices() const;
    const CatalogItem* item(const QString& id) const;

    // The entries of a kind whose names match a spoken name: the first of four ever looser passes
    // that finds any (equal, starts with, contains, contains every word), all of it, in catalogue
    // order. An empty query gives every entry of the kind.
    std::vector<CatalogItem> matching(const QString& query, CatalogKind kind) const;

    // The form every name comparison uses: case and diacritics folded without a locale, curly single
    // quotes straightened, words joined by one blank (only blanks, tabs and line feeds part words).
    static QString fold(const QString& text);

    static SiriCatalog build(const Parts& parts, double at);
    // The list an answer stands for: the answer itself when it is an array, or the array under `key`
    // when it is an object; empty otherwise.
    static JSONArray listIn(const std::optional<JSONValue>& answer, const QString& key);

    bool operator==(const SiriCatalog&) const = default;
    // A missing key or an unknown kind fails the whole catalogue.
    static SiriCatalog fromJSON(const JSONValue& value);
    JSONValue toJSON() const;

private:
    std::vector<CatalogItem> m_items;
    double m_updatedAt = 0;
};

} // namespace tandrel
