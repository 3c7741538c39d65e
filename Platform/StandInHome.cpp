/*
 * Reads and writes a JSON description of homes with their rooms, accessories, services and
 * characteristics. parse() walks from the top down, and each level hands on a phrase saying where
 * it is, so that a FormatError can name the place. The readers are strict about types: a wrong one
 * throws, while an absent optional field becomes an empty optional, an empty list or a default.
 * The first error ends the parse without a partial result. toJSON() writes the same keys back.
 */
#include "Platform/StandInHome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

const QString StandInHome::fileName = u"home.json"_s;

namespace {

using FormatError = StandInHome::FormatError;

// Absent, null and wrongly typed values share one message, because none of them is a string; an
// empty text passes.
QString text(const QJsonObject& object, const QString& key, const QString& where)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        throw FormatError(where + u" needs the text \""_s + key + u'"');
    return value.toString();
}

// Null counts as absent, but a value of another type throws instead of being dropped.
std::optional<QString> optionalText(const QJsonObject& object, const QString& key, const QString& where)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw FormatError(where + u": \""_s + key + u"\" is not a text"_s);
    return value.toString();
}

// JSON has one number type, so 5 and 5.5 both pass, while "5" in quotes throws.
std::optional<double> optionalNumber(const QJsonObject& object, const QString& key, const QString& where)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isDouble())
        throw FormatError(where + u": \""_s + key + u"\" is not a number"_s);
    return value.toDouble();
}

// The objects of an array under a key; an absent key is an empty list.
QList<QJsonObject> objects(const QJsonObject& object, const QString& key, const QString& where)
{
    const QJsonValue value = object.value(key);
    QList<QJsonObject> list;
    // An absent key alone gives the empty list: null is not undefined, so it falls through and
    // throws, unlike in optionalText().
    if (value.isUndefined())
        return list;
    if (!value.isArray())
        throw FormatError(where + u": \""_s + key + u"\" is not a list"_s);
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isObject())
            throw FormatError(where + u": \""_s + key + u"\" holds something that is not an object"_s);
        list << element.toObject();
    }
    return list;
}

StandInHome::Limits limitsFrom(const QJsonObject& object, const QString& where)
{
    StandInHome::Limits limits;
    limits.kind = optionalText(object, u"kind"_s, where).value_or(u"other"_s);
    limits.min = optionalNumber(object, u"min"_s, where);
    limits.max = optionalNumber(object, u"max"_s, where);
    limits.step = optionalNumber(object, u"step"_s, where);
    // The fraction is cut off: 64.5 becomes 64.
    if (const auto length = optionalNumber(object, u"maxLength"_s, where))
        limits.maxLength = qint64(*length);
    // An empty list stays apart from an absent one, and limitsJSON() writes it back as [].
    const QJsonValue valid = object.value(u"validValues"_s);
    if (valid.isArray()) {
        QList<double> values;
        for (const QJsonValue& value : valid.toArray()) {
            if (!value.isDouble())
                throw FormatError(where + u": \"validValues\" holds something that is not a number"_s);
            values << value.toDouble();
        }
        limits.validValues = values;
    } else if (!valid.isUndefined() && !valid.isNull()) {
        throw FormatError(where + u": \"validValues\" is not a list"_s);
    }
    return limits;
}

// Unset limits leave their keys out, which limitsFrom() reads as unset again; the kind is written
// in any case.
QJsonObject limitsJSON(const StandInHome::Limits& limits)
{
    QJsonObject object { { u"kind"_s, limits.kind } };
    if (limits.min)
        object.insert(u"min"_s, *limits.min);
    if (limits.max)
        object.insert(u"max"_s, *limits.max);
    if (limits.step)
        object.insert(u"step"_s, *limits.step);
    if (limits.validValues) {
        QJsonArray values;
        for (double value : *limits.validValues)
            values.append(value);
        object.insert(u"validValues"_s, values);
    }
    if (limits.maxLength)
        object.insert(u"maxLength"_s, double(*limits.maxLength));
    return object;
}

StandInHome::Accessory accessoryFrom(const QJsonObject& object, const QString& where)
{
    StandInHome::Accessory accessory;
    // Read first, as later messages quote it: the home “h1”, accessory “a1” needs the text "name".
    // An error in the id itself can name the home but not the accessory.
    accessory.id = text(object, u"id"_s, where);
    const QString here = where + u" “"_s + accessory.id + u'”';
    accessory.name = text(object, u"name"_s, here);
    accessory.category = optionalText(object, u"category"_s, here);
    accessory.room = optionalText(object, u"room"_s, here);
    const QJsonValue camera = object.value(u"camera"_s);
    // Null is refused here, though optionalText() would take it as absent.
    if (!camera.isUndefined() && !camera.isBool())
        throw FormatError(here + u": \"camera\" is not true or false"_s);
    // An absent camera is undefined, which toBool() turns into false.
    accessory.camera = camera.toBool();
    for (const QJsonObject& serviceObject : objects(object, u"services"_s, here)) {
        StandInHome::Service service;
        service.type = optionalText(serviceObject, u"type"_s, here);
        for (const QJsonObject& characteristicObject : objects(serviceObject, u"characteristics"_s, here)) {
            StandInHome::Characteristic characteristic;
            characteristic.name = text(characteristicObject, u"name"_s, here);
            characteristic.value = characteristicObject.value(u"value"_s);
            // Undefined marks a missing key and is no JSON value; an object drops a key that is
            // given it. As null, the value survives toJSON().
            if (characteristic.value.isUndefined())
                characteristic.value = QJsonValue::Null;
            const QJsonValue limits = characteristicObject.value(u"limits"_s);
            if (!limits.isUndefined() && !limits.isObject())
                throw FormatError(here + u": the limits of \""_s + characteristic.name + u"\" are not an object"_s);
            // Without limits, toObject() gives an empty object, and limitsFrom() then answers the
            // kind "other" with nothing else set.
            characteristic.limits = limitsFrom(limits.toObject(), here);
            service.characteristics.push_back(std::move(characteristic));
        }
        accessory.services.push_back(std::move(service));
    }
    return accessory;
}

} // namespace

// The data folder is the one programs share, not the application's own, so the path does not
// change with the application's name.
QString StandInHome::path()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/tandrel-platform/"_s + fileName;
}

StandInHome StandInHome::parse(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        throw FormatError(u"it is not JSON ("_s + error.errorString() + u')');
    // A file such as [] is valid JSON and passes the check above, but has no keys to read.
    if (!document.isObject())
        throw FormatError(u"it is not an object"_s);
    StandInHome home;
    for (const QJsonObject& homeObject : objects(document.object(), u"homes"_s, u"the file"_s)) {
        Home one;
        one.id = text(homeObject, u"id"_s, u"a home"_s);
        const QString where = u"the home “"_s + one.id + u'”';
        one.name = text(homeObject, u"name"_s, where);
        for (const QJsonObject& roomObject : objects(homeObject, u"rooms"_s, where))
            one.rooms.push_back({ text(roomObject, u"id"_s, where), text(roomObject, u"name"_s, where) });
        // An accessory's room is kept as written, not looked up among the rooms read just before.
        for (const QJsonObject& accessoryObject : objects(homeObject, u"accessories"_s, where))
            one.accessories.push_back(accessoryFrom(accessoryObject, where + u", accessory"_s));
        home.homes.push_back(std::move(one));
    }
    return home;
}

// Builds from the inside out, because appending or inserting stores a copy: a list has to be
// complete before it goes into its parent.
QByteArray StandInHome::toJSON() const
{
    QJsonArray homeList;
    for (const Home& one : homes) {
        QJsonArray rooms;
        for (const Room& room : one.rooms)
            rooms.append(QJsonObject { { u"id"_s, room.id }, { u"name"_s, room.name } });
        QJsonArray accessories;
        for (const Accessory& accessory : one.accessories) {
            QJsonArray services;
            for (const Service& service : accessory.services) {
                QJsonArray characteristics;
                for (const Characteristic& characteristic : service.characteristics)
                    characteristics.append(QJsonObject { { u"name"_s, characteristic.name },
                        { u"value"_s, characteristic.value }, { u"limits"_s, limitsJSON(characteristic.limits) } });
                QJsonObject serviceObject { { u"characteristics"_s, characteristics } };
                if (service.type)
                    serviceObject.insert(u"type"_s, *service.type);
                services.append(serviceObject);
            }
            QJsonObject object { { u"id"_s, accessory.id }, { u"name"_s, accessory.name },
                { u"camera"_s, accessory.camera }, { u"services"_s, services } };
            if (accessory.category)
                object.insert(u"category"_s, *accessory.category);
            if (accessory.room)
                object.insert(u"room"_s, *accessory.room);
            accessories.append(object);
        }
        homeList.append(QJsonObject {
            { u"id"_s, one.id }, { u"name"_s, one.name }, { u"rooms"_s, rooms }, { u"accessories"_s, accessories } });
    }
    // QJsonObject keeps its keys sorted, so equal homes give equal text; lists keep their order.
    return QJsonDocument(QJsonObject { { u"homes"_s, homeList } }).toJson();
}

} // namespace tandrel
