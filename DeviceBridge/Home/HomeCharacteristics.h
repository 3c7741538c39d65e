#pragma once

#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Model/WireEnum.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <variant>
#include <vector>

namespace tandrel {

// What the device knows of Apple Home characteristics and services: which names a job may set, which
// always need the person's approval, which services are never written, and how a requested value is
// checked against a characteristic's limits before it is written.
class HomeCharacteristics {
public:
    // Capitalised: two of the wire names are keywords.
    enum class ValueKind { Bool, Integer, Float, String, Other };

    struct Limits {
        ValueKind kind = ValueKind::Other;
        std::optional<double> min;
        std::optional<double> max;
        std::optional<double> step;
        std::optional<std::vector<double>> validValues;
        std::optional<std::int64_t> maxLength;
        bool operator==(const Limits&) const = default;
    };

    using Value = std::variant<bool, double, QString>;

    // A refused value; the message is one sentence for the person or the AI agent.
    class ValueError : public std::runtime_error {
    public:
        explicit ValueError(const QString& message);
        QString message() const { return m_message; }

    private:
        QString m_message;
    };

    static const QSet<QString>& known();
    static const QSet<QString>& sensitive();
    static const QSet<QString>& cameraOnlyServiceTypes();
    static const QSet<QString>& blockedServiceTypes();
    static const QString speakerServiceType;

    // Names compare exactly; service types after upper-casing.
    static bool asksByDefault(const QString& characteristic);
    static bool isCameraOnlyService(const QString& serviceType);
    static bool isBlockedService(const QString& serviceType, bool onCamera);
    static bool writeBlocked(const QString& characteristic, const std::optional<QString>& serviceType, bool onCamera);
    static bool isTypeID(const QString& text);

    // Throws ValueError.
    static Value check(const std::optional<JSONValue>& value, const Limits& limits);
    // Control characters and line breaks become blanks; trimmed; at most `max` characters.
    static QString clean(const QString& text, qsizetype max);

    // A number as the refusal sentences show it: whole numbers without a decimal point.
    static QString numberText(double number);
};

std::span<const WireName<HomeCharacteristics::ValueKind>> wireNames(HomeCharacteristics::ValueKind);

} // namespace tandrel
