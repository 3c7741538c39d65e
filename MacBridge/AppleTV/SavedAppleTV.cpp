#include "MacBridge/AppleTV/SavedAppleTV.h"

#include <QJsonDocument>

namespace tandrel {

QJsonObject SavedAppleTV::toJSON() const
{
    return { { "id", id }, { "name", name }, { "credentials", credentials.toJSON() } };
}

std::optional<SavedAppleTV> SavedAppleTV::fromJSON(const QJsonObject& object)
{
    const QJsonValue id = object.value("id");
    const QJsonValue name = object.value("name");
    const QJsonValue credentials = object.value("credentials");
    if (!id.isString() || !name.isString() || !credentials.isObject())
        return std::nullopt;
    auto decoded = CompanionCredentials::fromJSON(credentials.toObject());
    if (!decoded)
        return std::nullopt;
    return SavedAppleTV { id.toString(), name.toString(), *decoded };
}

QByteArray SavedAppleTV::encode(const QList<SavedAppleTV>& list)
{
    QJsonArray array;
    for (const SavedAppleTV& saved : list)
        array.append(saved.toJSON());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<SavedAppleTV>> SavedAppleTV::decode(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<SavedAppleTV> list;
    for (const QJsonValue& entry : document.array()) {
        auto saved = entry.isObject() ? fromJSON(entry.toObject()) : std::nullopt;
        if (!saved)
            return std::nullopt;
        list.append(*saved);
    }
    return list;
}

} // namespace tandrel
