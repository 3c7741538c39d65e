/*
 * Reads settings back by exact type and brings values into the plain form that the readers expect.
 * The four readers fetch through the virtual value() and compare the stored type without
 * converting, so they depend on implementations storing what normalized() returns.
 */
#include "Platform/Defaults.h"

#include <QJsonValue>
#include <QMetaType>

namespace tandrel {

Defaults::~Defaults() = default;

std::optional<bool> Defaults::boolValue(const QString& key) const
{
    const QVariant stored = value(key);
    if (stored.typeId() != QMetaType::Bool)
        return std::nullopt;
    return stored.toBool();
}

std::optional<double> Defaults::doubleValue(const QString& key) const
{
    const QVariant stored = value(key);
    // An integer variant counts as absent here; a stored 3 is found because normalized() made it
    // 3.0.
    if (stored.typeId() != QMetaType::Double)
        return std::nullopt;
    return stored.toDouble();
}

std::optional<QString> Defaults::stringValue(const QString& key) const
{
    const QVariant stored = value(key);
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    return stored.toString();
}

std::optional<QStringList> Defaults::stringList(const QString& key) const
{
    const QVariant stored = value(key);
    // A variant holding a QStringList has another type id and would be refused; normalized() turns
    // it into a QVariantList.
    if (stored.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList texts;
    for (const QVariant& item : stored.toList()) {
        // One member of another type rejects the whole list, while an empty list yields an empty
        // QStringList, not nullopt.
        if (item.typeId() != QMetaType::QString)
            return std::nullopt;
        texts.append(item.toString());
    }
    return texts;
}

namespace {

// QJsonValue hands whole numbers back as qint64; every number is kept as a double.
QVariant numbersAsDoubles(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
        // Beyond 2^53 a double can't hold every whole number, so such values may be rounded.
        return double(value.toLongLong());
    case QMetaType::QVariantList: {
        QVariantList items = value.toList();
        for (QVariant& item : items)
            item = numbersAsDoubles(item);
        return items;
    }
    case QMetaType::QVariantMap: {
        QVariantMap members = value.toMap();
        for (QVariant& member : members)
            member = numbersAsDoubles(member);
        return members;
    }
    default:
        return value;
    }
}

} // namespace

QVariant Defaults::normalized(const QVariant& value)
{
    if (!value.isValid())
        return {};
    // JSON's value model is exactly the plain data kept here; going through it fixes the types.
    const QJsonValue json = QJsonValue::fromVariant(value);
    if (json.isNull() || json.isUndefined())
        return {};
    return numbersAsDoubles(json.toVariant());
}

} // namespace tandrel
