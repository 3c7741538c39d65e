#pragma once

#include "DeviceBridge/Model/JSONValue.h"
#include "Platform/ContactStore.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tandrel {

// The checked arguments of a contact's creation or change. A field that is none was not given (and a
// change leaves it alone); an empty text clears it; a given list replaces every entry.
struct ContactInput {
    struct Labeled {
        std::optional<QString> type; // the agent's own word for the label
        QString value;
        bool operator==(const Labeled&) const = default;
    };
    struct Postal {
        std::optional<QString> type;
        std::optional<QString> street;
        std::optional<QString> city;
        std::optional<QString> region;
        std::optional<QString> postcode;
        std::optional<QString> country;
        // No address text at all; blanks count as text here.
        bool isEmpty() const;
        bool operator==(const Postal&) const = default;
    };

    // Limits in perceived characters.
    static constexpr qsizetype maxName = 200;
    static constexpr qsizetype maxEach = 10;
    // The argument keys that count as a change.
    static const QStringList fields;

    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> fullName;
    std::optional<QString> organization;
    std::optional<QString> title;
    std::optional<QString> url;
    std::optional<QList<Labeled>> emails;
    std::optional<QList<Labeled>> phones;
    std::optional<QList<Postal>> postal;
    std::optional<ContactDay> birthday;

    ContactInput() = default;
    // Reads the arguments in a fixed order and throws an ExecutorError (invalid_input) at the first
    // bad one, so nothing is half-written.
    explicit ContactInput(const JSONObject& args);

    // A name, an organization, a phone or an e-mail address: what a new contact needs.
    bool hasIdentity() const;

    static bool isEmail(const QString& text);
    // "1990-04-21" as a day that exists; none for anything else.
    static std::optional<ContactDay> day(const QString& text);
    // "1990-04-21", "--04-21" without a year, or null.
    static JSONValue dayString(const std::optional<ContactDay>& day);

    bool operator==(const ContactInput&) const = default;
};

} // namespace tandrel
