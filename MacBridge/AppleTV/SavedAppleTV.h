#pragma once

#include "MacKit/Companion/CompanionCredentials.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace tandrel {

// One pairing this Mac holds.
struct SavedAppleTV {
    QString id; // the device's id as discovery reports it
    QString name; // its name when it was paired
    CompanionCredentials credentials;

    bool operator==(const SavedAppleTV&) const = default;

    QJsonObject toJSON() const;
    static std::optional<SavedAppleTV> fromJSON(const QJsonObject& object);

    // The list as compact JSON, and back; nothing when any entry does not decode.
    static QByteArray encode(const QList<SavedAppleTV>& list);
    static std::optional<QList<SavedAppleTV>> decode(const QByteArray& json);
};

} // namespace tandrel
