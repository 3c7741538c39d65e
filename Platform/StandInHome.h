#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

namespace tandrel {

// The Apple Home of this machine: "home.json" in the platform data folder, with its homes, rooms,
// accessories, their services and the characteristics of each with its value and limits.
//
//   {"homes": [{"id": "h1", "name": "Home", "rooms": [{"id": "r1", "name": "Living Room"}],
//     "accessories": [{"id": "a1", "name": "Lamp", "category": "lightbulb", "room": "r1", "camera": false,
//       "services": [{"type": "00000043-0000-1000-8000-0026BB765291", "characteristics": [
//         {"name": "brightness", "value": 50, "limits": {"kind": "integer", "min": 0, "max": 100,
//          "step": 1, "validValues": [..], "maxLength": 64}}]}]}]}]}
//
// A missing file is an empty home; one that does not read is an error and is left as it is.
struct StandInHome {
    static const QString fileName;

    struct Limits {
        QString kind; // "bool", "integer", "float", "string" or "other"
        std::optional<double> min;
        std::optional<double> max;
        std::optional<double> step;
        std::optional<QList<double>> validValues;
        std::optional<qint64> maxLength;
        bool operator==(const Limits&) const = default;
    };
    struct Characteristic {
        QString name;
        QJsonValue value;
        Limits limits;
        bool operator==(const Characteristic&) const = default;
    };
    struct Service {
        std::optional<QString> type;
        std::vector<Characteristic> characteristics;
        bool operator==(const Service&) const = default;
    };
    struct Accessory {
        QString id;
        QString name;
        std::optional<QString> category;
        std::optional<QString> room;
        bool camera = false;
        std::vector<Service> services;
        bool operator==(const Accessory&) const = default;
    };
    struct Room {
        QString id;
        QString name;
        bool operator==(const Room&) const = default;
    };
    struct Home {
        QString id;
        QString name;
        std::vector<Room> rooms;
        std::vector<Accessory> accessories;
        bool operator==(const Home&) const = default;
    };

    // The file's text does not describe a home; the message says where it went wrong.
    class FormatError : public std::runtime_error {
    public:
        explicit FormatError(const QString& message) : std::runtime_error(message.toStdString()) { }
    };

    std::vector<Home> homes;

    // "home.json" in the platform data folder of this process.
    static QString path();
    // Throws FormatError.
    static StandInHome parse(const QByteArray& json);
    QByteArray toJSON() const;

    bool operator==(const StandInHome&) const = default;
};

} // namespace tandrel
