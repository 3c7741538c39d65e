/*
 * Declares the plain values that carry Safari's tabs, page readings and the outcomes of actions
 * and scripts between Safari control and its callers. They own their data, share no state and
 * compare by all fields, the note included. A tab list holds tabs and a page reading holds
 * elements, so those nested types are declared first. The action enumeration goes with them, its
 * JSON texts supplied through wireNames.
 */
#pragma once

#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Model/WireEnum.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace tandrel {

// The values in which Safari control answers. Optional fields that hold nothing are left out of the
// JSON; when reading, such a key may be absent or null, and every other key must be there.

struct SafariTab {
    qint64 window = 0; // Safari's own window identifier, not a position
    qint64 tab = 0;    // from 1
    bool current = false;
    std::optional<QString> url;
    std::optional<QString> title;

    bool operator==(const SafariTab&) const = default;
    static SafariTab fromJSON(const JSONValue& value);
    JSONValue toJSON() const;
};

// A list built in code gets the fixed note without further steps, since the member starts as a
// copy of it.
struct SafariTabList {
    static const QString fixedNote;

    std::vector<SafariTab> tabs;
    QString note = fixedNote;

    bool operator==(const SafariTabList&) const = default;
    static SafariTabList fromJSON(const JSONValue& value);
    JSONValue toJSON() const;
};

struct SafariOpened {
    qint64 window = 0;
    qint64 tab = 0;
    QString url;

    bool operator==(const SafariOpened&) const = default;
    static SafariOpened fromJSON(const JSONValue& value);
    JSONValue toJSON() const;
};

struct SafariElement {
    std::optional<QString> ref; // absent in an inspection's description
    QString kind;
    QString tag;
    QString label;
    std::optional<QString> text;
    std::optional<QString> href;
    std::optional<QString> value;
    std::optional<QStringList> options;
    // These flags have three states: unset, false and true. Equality tells unset from false, so
    // testing only the contained value would lose a difference that the JSON keeps.
    std::optional<bool> submits;
    std::optional<bool> secret;
    std::optional<bool> login;
    std::optional<bool> disabled;
    std::optional<bool> checked;

    bool operator==(const SafariElement&) const = default;
    static SafariElement fromJSON(const JSONValue& value);
    JSONValue toJSON() const;
};

struct SafariPageSnapshot {
    static const QString fixedNote;

    // The identifier that a later inspection or action names together with an element's reference.
    QString snapshot;
    qint64 window = 0;
    qint64 tab = 0;
    QString url;
    QString title;
    QString text;
    // Concerns the text alone; the separate flag below the elements is read and written under its
    // own key, "truncated".
    bool textTruncated = false;
    std::vector<SafariElement> elements;
    bool truncated = false;
    QString note = fixedNote;

    bool operator==(const SafariPageSnapshot&) const = default;
    static SafariPageSnapshot fromJSON(const JSONValue& value);
    JSONValue toJSON() const;
};

struct SafariActResult {
    static const QString fixedNote;

    // Starts as true, so a result built in code reports success unless it is changed.
    bool done = true;
    QString ref;
    QString action;
    std::optional<QString> url;
    QString note = fixedNote;

    bool operator==(const SafariActResult&) const = default;
    static SafariActResult fromJSON(const JSONValue& value);
    JSONValue toJSON() const;
};

struct SafariEvalResult {
    static const QString fixedNote;
    // 256 * 1024 bytes. SafariControl::maxEvalBytes takes its value from here, so changing this
    // moves both. It counts bytes, whereas the size of a QString counts UTF-16 units.
    static constexpr qsizetype maxResultBytes = 262144;

    QString url;
    QString result;
    bool truncated = false;
    QString note = fixedNote;

    bool operator==(const SafariEvalResult&) const = default;
    static SafariEvalResult fromJSON(const JSONValue& value);
    JSONValue toJSON() const;
};

enum class SafariAction { click, fill, select, submit, focus, scrollIntoView };

std::span<const WireName<SafariAction>> wireNames(SafariAction);
// Every action in its wire order.
std::span<const SafariAction> allSafariActions();

} // namespace tandrel
